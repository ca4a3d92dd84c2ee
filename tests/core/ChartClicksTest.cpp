#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/charts/ChartClicks.h"
#include "core/charts/ComparisonTableModel.h"

using namespace ChartClicks;
using ComparisonAggregation::Period;
using Field = RecordsAsk::Field;

TEST(ChartClicks, OnlyAClickReportParses) {
    EXPECT_EQ(parse(QStringLiteral(
                  "orlwen-chart-click:{\"series\":\"O'Brien的店\",\"name\":\"3日\",\"index\":2}")),
              (Click{QStringLiteral("O'Brien的店"), QStringLiteral("3日"), 2}));
    for (const char* other : {"", "orlwen-chart-click:", "orlwen-chart-click:[1]",
                              "orlwen-chart-click:{\"series\":\"收入\"}", "click:{\"index\":1}",
                              "Uncaught ReferenceError"}) {
        EXPECT_EQ(parse(QString::fromUtf8(other)), std::nullopt) << other;
    }
}

// A bucket of each period gives its days; the stacked chart's series is the category, the bars'
// series is the amount kind and the category is the filter's.
TEST(ChartClicks, AComparisonClickAsksForItsBucketsRecords) {
    auto request = [](Period period, const char* filter) {
        ComparisonAggregation::Request r;
        r.period = period;
        r.year = 2024;
        r.month = 2;
        r.yearCount = 3;
        r.currentYear = 2024;
        r.filter = QString::fromUtf8(filter);
        return r;
    };
    const struct {
        Period period;
        const char* filter;
        bool stacked;
        Click click;
        std::optional<RecordsAsk> expected;
    } cases[] = {
        {Period::Day,
         "全部",
         false,
         {"收入", "29日", 28},
         RecordsAsk{Field::AnyCategory, {}, "2024-02-29 00:00:00", "2024-02-29 23:59:59"}},
        {Period::Day,
         "全部",
         true,
         {"餐饮", "1日", 0},
         RecordsAsk{Field::Category, "餐饮", "2024-02-01 00:00:00", "2024-02-01 23:59:59"}},
        {Period::Day, "全部", false, {"收入", "30日", 29}, std::nullopt},
        {Period::Month,
         "餐饮",
         false,
         {"支出", "2月份", 1},
         RecordsAsk{Field::Category, "餐饮", "2024-02-01 00:00:00", "2024-02-29 23:59:59"}},
        {Period::Quarter,
         "全部",
         false,
         {"结余", "第4季度", 3},
         RecordsAsk{Field::AnyCategory, {}, "2024-10-01 00:00:00", "2024-12-31 23:59:59"}},
        {Period::Year,
         "全部",
         true,
         {"工资", "2022年", 0},
         RecordsAsk{Field::Category, "工资", "2022-01-01 00:00:00", "2022-12-31 23:59:59"}},
        {Period::Year, "全部", false, {"收入", "", -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(comparisonAsk(request(c.period, c.filter), c.stacked, c.click), c.expected)
            << c.click.name.toStdString();
    }
    // The stacked series of the single row "全部" (no record has a category name) is every
    // record of the bucket, not a category named 全部.
    ComparisonAggregation::Request onlyAll = request(Period::Day, "全部");
    onlyAll.rows = QStringList{"全部"};
    EXPECT_EQ(comparisonAsk(onlyAll, true, {"全部", "2日", 1}),
              (RecordsAsk{Field::AnyCategory, {}, "2024-02-02 00:00:00", "2024-02-02 23:59:59"}));
    onlyAll.rows = QStringList{"餐饮", "全部", "", "合计"};
    EXPECT_EQ(comparisonAsk(onlyAll, true, {"全部", "2日", 1}),
              (RecordsAsk{Field::Category, "全部", "2024-02-02 00:00:00", "2024-02-02 23:59:59"}));
}

namespace {

ComparisonAggregation::Request tableRequest(Period period, const QStringList& rows,
                                            const char* filter = "全部") {
    ComparisonAggregation::Request r;
    r.userId = 1;
    r.period = period;
    r.year = 2024;
    r.month = 2;
    r.yearCount = 3;
    r.currentYear = 2024;
    r.filter = QString::fromUtf8(filter);
    r.rows = rows;
    return r;
}

}  // namespace

// A value table cell: the row's category over the column's days; the single row "全部" and the
// totals row for any category; a row's name and its "合计" over the whole period; nothing for the
// blank column, a repeated row or a place outside the table.
TEST(ChartClicks, ATableCellAsksForTheRecordsOfItsRowAndColumn) {
    // The month table of a list with 餐饮 twice and a stored category 宠物 the list lacks:
    // columns 0 names, 1 … 12 months, 13 blank, 14 合计.
    const QStringList months = ComparisonAggregation::tableRows(
        ComparisonAggregation::kAllCategories, {"餐饮", "工资", "餐饮"}, {"宠物"});
    ASSERT_EQ(months, (QStringList{"餐饮", "工资", "餐饮", "宠物", "", "合计"}));
    const QString year = "2024-01-01 00:00:00";
    const QString yearEnd = "2024-12-31 23:59:59";
    const struct {
        ComparisonAggregation::Request request;
        int row;
        int column;
        std::optional<RecordsAsk> expected;
    } cases[] = {
        {tableRequest(Period::Month, months), 0, 2,
         RecordsAsk{Field::Category, "餐饮", "2024-02-01 00:00:00", "2024-02-29 23:59:59"}},
        {tableRequest(Period::Month, months), 3, 12,
         RecordsAsk{Field::Category, "宠物", "2024-12-01 00:00:00", yearEnd}},
        {tableRequest(Period::Month, months), 1, 0,
         RecordsAsk{Field::Category, "工资", year, yearEnd}},
        {tableRequest(Period::Month, months), 1, 14,
         RecordsAsk{Field::Category, "工资", year, yearEnd}},
        {tableRequest(Period::Month, months), 4, 1,
         RecordsAsk{Field::Category, "", year, "2024-01-31 23:59:59"}},
        {tableRequest(Period::Month, months), 5, 3,
         RecordsAsk{Field::AnyCategory, {}, "2024-03-01 00:00:00", "2024-03-31 23:59:59"}},
        {tableRequest(Period::Month, months), 5, 14,
         RecordsAsk{Field::AnyCategory, {}, year, yearEnd}},
        {tableRequest(Period::Month, months), 2, 2, std::nullopt},  // 餐饮's records are above
        {tableRequest(Period::Month, months), 0, 13, std::nullopt},
        {tableRequest(Period::Month, months), 0, 15, std::nullopt},
        {tableRequest(Period::Month, months), 6, 1, std::nullopt},
        {tableRequest(Period::Month, months), -1, 1, std::nullopt},
        {tableRequest(Period::Month, months), 0, -1, std::nullopt},
        // The days of February 2024: 29 buckets, 30 blank, 31 合计.
        {tableRequest(Period::Day, {"全部"}), 0, 29,
         RecordsAsk{Field::AnyCategory, {}, "2024-02-29 00:00:00", "2024-02-29 23:59:59"}},
        {tableRequest(Period::Day, {"全部"}), 0, 30, std::nullopt},
        {tableRequest(Period::Day, {"全部"}), 0, 31,
         RecordsAsk{Field::AnyCategory, {}, "2024-02-01 00:00:00", "2024-02-29 23:59:59"}},
        // Stored categories named "全部" and "合计" are categories like any other.
        {tableRequest(Period::Day, {"餐饮", "全部", "", "合计"}), 1, 1,
         RecordsAsk{Field::Category, "全部", "2024-02-01 00:00:00", "2024-02-01 23:59:59"}},
        {tableRequest(Period::Day, {"合计", "", "合计"}), 0, 1,
         RecordsAsk{Field::Category, "合计", "2024-02-01 00:00:00", "2024-02-01 23:59:59"}},
        {tableRequest(Period::Day, {"合计", "", "合计"}), 2, 1,
         RecordsAsk{Field::AnyCategory, {}, "2024-02-01 00:00:00", "2024-02-01 23:59:59"}},
        // One category's table: its single row, whatever the category's name.
        {tableRequest(Period::Quarter, {"餐饮"}, "餐饮"), 0, 4,
         RecordsAsk{Field::Category, "餐饮", "2024-10-01 00:00:00", yearEnd}},
        {tableRequest(Period::Quarter, {"合计"}, "合计"), 0, 1,
         RecordsAsk{Field::Category, "合计", year, "2024-03-31 23:59:59"}},
        // Three years ending with this one.
        {tableRequest(Period::Year, {"全部"}), 0, 1,
         RecordsAsk{Field::AnyCategory, {}, "2022-01-01 00:00:00", "2022-12-31 23:59:59"}},
        {tableRequest(Period::Year, {"全部"}), 0, 5,
         RecordsAsk{Field::AnyCategory, {}, "2022-01-01 00:00:00", yearEnd}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cellAsk(c.request, c.row, c.column), c.expected)
            << c.request.rows.join('|').toStdString() << " " << c.row << "," << c.column;
    }
}

// The columns the table model shows: every one but the blank column asks, and the blank column
// is where the table has it.
TEST(ChartClicks, TheTableColumnsAreThoseOfTheModel) {
    const ComparisonAggregation::Request request =
        tableRequest(Period::Month, {"餐饮", "", "合计"});
    const ComparisonAggregation::Buckets buckets = ComparisonAggregation::buckets(
        request.period, request.year, request.month, request.yearCount, request.currentYear);
    ComparisonTableModel model;
    model.setRows(request.rows);
    model.setBuckets(buckets.labels, buckets.columnWidth,
                     QList<QList<std::optional<double>>>(3, QList<std::optional<double>>(12)));
    model.setTotals(ComparisonAggregation::totals(model.cells(), 1, 3));
    ASSERT_EQ(model.columnCount(), 15);
    for (int column = 0; column < model.columnCount(); ++column) {
        const bool blank = model.columnKind(column) == ComparisonTableModel::ColumnKind::Blank;
        EXPECT_EQ(cellAsk(request, 0, column).has_value(), !blank) << column;
    }
}

// Every cell's ask takes exactly the records the sums put in that cell: the list's net amount
// and count of the ask's records are the cell's, in a ledger with a similar category, records
// just outside the buckets, another ledger, empty and missing categories, and a repeated row.
TEST(ChartClicks, EachCellAsksForExactlyTheRecordsSummedInIt) {
    TestLedger ledger;
    ledger.add(1, "2024-02-01 00:00:00", "餐饮", 0, 12.5);
    ledger.add(1, "2024-02-01 23:59:59", "餐饮", 3, 7);
    ledger.add(1, "2024-02-02 00:00:00", "餐饮", 0, 30.25);
    ledger.add(1, "2024-02-02 10:00:00", "餐饮其他", 0, 99);
    ledger.add(1, "2024-01-31 23:59:59", "餐饮", 0, 1000);
    ledger.add(1, "2024-03-01 00:00:00", "餐饮", 0, 500);
    ledger.add(2, "2024-02-01 10:00:00", "餐饮", 0, 444);
    ledger.add(1, "2024-02-01 10:00:00", "", 0, 8);
    ledger.add(1, "2024-02-29 10:00:00", "工资", 12000, 0);
    ledger.add(1, "2024-02-29 11:00:00", "全部", 0, 2);
    ledger.db.execute(
        QStringLiteral("INSERT INTO main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                       "VALUES ('2024-02-01 11:00:00', NULL, 0, 4, '现金', '', 1, '')"));

    for (const ComparisonAggregation::Request& request :
         {tableRequest(Period::Day, ComparisonAggregation::tableRows(
                                        ComparisonAggregation::kAllCategories,
                                        {"工资", "餐饮", "工资"}, {"全部", "餐饮其他"})),
          tableRequest(Period::Day, {"全部"}), tableRequest(Period::Month, {"餐饮"}, "餐饮")}) {
        const ComparisonAggregation::Result sums =
            ComparisonAggregation::aggregate(ledger.db, request);
        ASSERT_TRUE(sums.completed);
        const qsizetype rows = request.rows.size();
        // The totals row sums other rows; its cells are not the aggregation's.
        const qsizetype summedRows = request.rows.last() == "合计" ? rows - 1 : rows;
        for (int row = 0; row < summedRows; ++row) {
            for (int bucket = 0; bucket < sums.buckets.labels.size(); ++bucket) {
                const std::optional<double> cell = sums.cells[row][bucket];
                const std::optional<RecordsAsk> ask = cellAsk(request, row, bucket + 1);
                SCOPED_TRACE(request.rows.value(row).toStdString() + " " +
                             sums.buckets.labels[bucket].toStdString());
                if (!ask) {
                    EXPECT_EQ(cell, std::nullopt);
                    continue;
                }
                RecordSet found = ledger.db.query(
                    QStringLiteral("SELECT count(*) AS n, total(q1) - total(q2) AS net "
                                   "FROM main_brov WHERE userid = 1 AND (? OR ifnull(lb, '') = ?) "
                                   "AND addtime BETWEEN ? AND ?"),
                    {ask->field == Field::AnyCategory, ask->name, ask->from, ask->to});
                ASSERT_TRUE(found.next());
                if (cell) {
                    EXPECT_GT(found.integer(QStringLiteral("n")), 0);
                    EXPECT_DOUBLE_EQ(found.real(QStringLiteral("net")), *cell);
                } else {
                    EXPECT_EQ(found.integer(QStringLiteral("n")), 0);
                }
            }
        }
    }
}

TEST(ChartClicks, ASliceClickAsksForItsCategoryAccountOrHandler) {
    ItemSlices::Request request;
    request.from = QStringLiteral("2024-06-01 00:00:00");
    request.to = QStringLiteral("2024-06-20 23:59:59");
    EXPECT_EQ(itemAsk(request, {"支出", "餐饮", 1}),
              (RecordsAsk{Field::Category, "餐饮", request.from, request.to}));
    EXPECT_EQ(itemAsk(request, {"支出", ItemSlices::kUnknownName, 0}),
              (RecordsAsk{Field::Category, {}, request.from, request.to}));
    request.grouping = ItemSlices::Grouping::Account;
    EXPECT_EQ(itemAsk(request, {"收入", "微信", 0}),
              (RecordsAsk{Field::Account, "微信", request.from, request.to}));
    EXPECT_EQ(itemAsk(request, {"收入", "", 0}), std::nullopt);
    request.grouping = ItemSlices::Grouping::Handler;
    EXPECT_EQ(itemAsk(request, {"支出", "妈妈", 2}),
              (RecordsAsk{Field::Handler, "妈妈", request.from, request.to}));
    EXPECT_EQ(itemAsk(request, {"支出", ItemSlices::kUnknownName, 0}),
              (RecordsAsk{Field::Handler, {}, request.from, request.to}));
}
