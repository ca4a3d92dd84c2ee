#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/charts/ComparisonAggregation.h"

using namespace ComparisonAggregation;
using Cells = QList<QList<std::optional<double>>>;

namespace {

// The values of a list at 1-based positions; zero elsewhere.
QList<double> at(int size, const QList<std::pair<int, double>>& values) {
    // Each position must lie between 1 and size, since it is used as an index after subtracting
    // one: at(29, {{3, 5000}, {29, 10}}) fills indexes 2 and 28. A position given twice keeps its
    // last value.
    QList<double> list(size, 0.0);
    for (const auto& [position, value] : values) {
        list[position - 1] = value;
    }
    return list;
}

// Fixes the user at 1 and the current year at 2024, so expected values don't move with the clock.
// The yearCount default of 5 has no effect on day, month or quarter buckets; year tests pass their
// own.
Request request(Period period, int year, int month, const QStringList& rows,
                const QString& filter = kAllCategories, int yearCount = 5) {
    Request r;
    r.userId = 1;
    r.period = period;
    r.year = year;
    r.month = month;
    r.yearCount = yearCount;
    r.currentYear = 2024;
    r.filter = filter;
    r.rows = rows;
    return r;
}

}  // namespace

TEST(ComparisonAggregation, BucketsOfEachPeriod) {
    // A year drawing takes its start from currentYear and yearCount: 2024 with 10 years begins in
    // 2015, and the year field may be 0. The expected year widths equal 700 divided by the count
    // with the fraction dropped, so three years give 233. Months and quarters have fixed widths of
    // 100 and 170.
    const struct {
        Period period;
        int year, month, yearCount;
        int count;
        const char16_t* first;
        const char16_t* last;
        int width;
        const char* from;
        const char* to;
    } cases[] = {
        {Period::Day, 2024, 2, 5, 29, u"1日", u"29日", 60, "2024-02-01 00:00:00",
         "2024-02-29 23:59:59"},
        {Period::Day, 2023, 2, 5, 28, u"1日", u"28日", 60, "2023-02-01 00:00:00",
         "2023-02-28 23:59:59"},
        {Period::Day, 2024, 12, 5, 31, u"1日", u"31日", 60, "2024-12-01 00:00:00",
         "2024-12-31 23:59:59"},
        {Period::Month, 2023, 1, 5, 12, u"1月份", u"12月份", 100, "2023-01-01 00:00:00",
         "2023-12-31 23:59:59"},
        {Period::Quarter, 2023, 1, 5, 4, u"第1季度", u"第4季度", 170, "2023-01-01 00:00:00",
         "2023-12-31 23:59:59"},
        {Period::Year, 0, 1, 1, 1, u"2024年", u"2024年", 700, "2024-01-01 00:00:00",
         "2024-12-31 23:59:59"},
        {Period::Year, 0, 1, 10, 10, u"2015年", u"2024年", 70, "2015-01-01 00:00:00",
         "2024-12-31 23:59:59"},
        {Period::Year, 0, 1, 3, 3, u"2022年", u"2024年", 233, "2022-01-01 00:00:00",
         "2024-12-31 23:59:59"},
    };
    for (const auto& c : cases) {
        const Buckets b = buckets(c.period, c.year, c.month, c.yearCount, 2024);
        SCOPED_TRACE(c.from);
        // A wrong count ends the test here, because first() and last() need a list that isn't
        // empty.
        ASSERT_EQ(b.labels.size(), c.count);
        EXPECT_EQ(b.labels.first(), QString::fromUtf16(c.first));
        EXPECT_EQ(b.labels.last(), QString::fromUtf16(c.last));
        EXPECT_EQ(b.columnWidth, c.width);
        EXPECT_EQ(b.from, QString::fromLatin1(c.from));
        EXPECT_EQ(b.to, QString::fromLatin1(c.to));
    }
}

TEST(ComparisonAggregation, SelectorsOfEachPeriod) {
    // The year list holds six years ending with the current one, which is also preselected.
    const Selectors days = selectors(Period::Day, QDate(2024, 7, 9));
    EXPECT_EQ(days.years, (QStringList{"2019", "2020", "2021", "2022", "2023", "2024"}));
    EXPECT_EQ(days.year, "2024");
    EXPECT_TRUE(days.showMonth);
    EXPECT_EQ(days.months.size(), 12);
    EXPECT_EQ(days.month, "7");
    const Selectors months = selectors(Period::Quarter, QDate(1999, 7, 9));  // a wrong clock
    // With the clock at 1999 the list doesn't follow the date; it ends at 2018 and preselects that
    // year.
    EXPECT_EQ(months.years, (QStringList{"2013", "2014", "2015", "2016", "2017", "2018"}));
    EXPECT_EQ(months.year, "2018");
    EXPECT_FALSE(months.showMonth);
    const Selectors years = selectors(Period::Year, QDate(2024, 7, 9));
    // For Period::Year the same list offers how many years to compare, 1 to 10, with 5
    // preselected, instead of calendar years.
    EXPECT_EQ(years.years.first(), "1");
    EXPECT_EQ(years.years.last(), "10");
    EXPECT_EQ(years.year, "5");
}

TEST(ComparisonAggregation, TableRowsOfAFilter) {
    EXPECT_EQ(tableRows("餐饮", {"工资", "餐饮"}), QStringList{"餐饮"});
    EXPECT_EQ(tableRows("全部", {"工资", "", "餐饮"}), (QStringList{"工资", "餐饮", "", "合计"}));
    EXPECT_EQ(tableRows("全部", {}), QStringList{"全部"});
    EXPECT_EQ(tableRows("全部", {}, {""}), QStringList{"全部"});
    // Stored categories outside the list follow the list's rows, before the blank row; the
    // list's own and empty names give no second row; a one-category filter ignores them.
    EXPECT_EQ(tableRows("全部", {"工资", "餐饮"}, {"", "旅游", "餐饮", "餐饮 "}),
              (QStringList{"工资", "餐饮", "旅游", "餐饮 ", "", "合计"}));
    EXPECT_EQ(tableRows("全部", {}, {"工资", "餐饮"}), (QStringList{"工资", "餐饮", "", "合计"}));
    EXPECT_EQ(tableRows("餐饮", {"工资"}, {"旅游"}), QStringList{"餐饮"});
    EXPECT_EQ(categoryRowCount("全部", 4), 2);
    EXPECT_EQ(categoryRowCount("全部", 1), -1);
    EXPECT_EQ(categoryRowCount("餐饮", 1), 1);
}

TEST(ComparisonAggregation, DaysOfAMonthWithTheRangeEndsExact) {
    TestLedger ledger;
    // The last two arguments of add() are income and expense, in that order.
    ledger.add(1, "2024-01-31 23:59:59", "餐饮", 0, 1000);  // the month before
    ledger.add(1, "2024-02-03 08:00:00", "工资", 5000, 0);
    ledger.add(1, "2024-02-03 12:00:00", "餐饮", 0, 25.5);
    ledger.add(1, "2024-02-10 12:00:00", "餐饮", 0, 30);
    ledger.add(1, "2024-02-10 18:00:00", "旅游", 0, 200);   // in no table row
    ledger.add(1, "2024-02-29 23:59:59", "餐饮", 10, 4);    // the last second counts
    ledger.add(1, "2024-03-01 00:00:00", "餐饮", 0, 1000);  // the next month does not
    ledger.add(2, "2024-02-10 12:00:00", "餐饮", 0, 1000);  // another ledger

    const QStringList rows = tableRows("全部", {"工资", "餐饮"});
    const Result r = aggregate(ledger.db, request(Period::Day, 2024, 2, rows));
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.income, at(29, {{3, 5000}, {29, 10}}));
    // Day 10 is 30 + 200 = 230, as the series include the 旅游 record that has no table row. Its
    // cell below stays at -30.
    EXPECT_EQ(r.expense, at(29, {{3, 25.5}, {10, 230}, {29, 4}}));
    EXPECT_EQ(r.balance, at(29, {{3, 4974.5}, {10, -230}, {29, 6}}));
    ASSERT_EQ(r.cells.size(), 4);
    // A cell without records is expected to be nullopt, not zero. The blank row and the totals row
    // stay empty too: aggregate() doesn't fill in "合计", which is left to totals().
    Cells expected(4, QList<std::optional<double>>(29));
    expected[0][2] = 5000;
    expected[1][2] = -25.5;
    expected[1][9] = -30;
    // A cell holds income minus expense, here 10 - 4 on day 29, at index 28.
    expected[1][28] = 6;
    EXPECT_EQ(r.cells, expected);
}

TEST(ComparisonAggregation, RecordsLandInTheFirstMatchingRow) {
    TestLedger ledger;
    ledger.add(1, "2024-05-01 08:00:00", "", 0, 7);      // the blank row
    ledger.add(1, "2024-05-01 08:00:00", "合计", 0, 9);  // the totals row takes no record
    ledger.add(1, "2024-06-01 08:00:00", "餐饮", 0, 1);
    ledger.add(1, "2024-11-01 08:00:00", "餐饮", 3, 0);

    Result r = aggregate(ledger.db, request(Period::Month, 2024, 1, {"餐饮", "", "合计"}));
    // Comparing an optional with a number also requires that the cell has a value. June is index
    // 5.
    EXPECT_EQ(r.cells[0][5], -1.0);
    EXPECT_EQ(r.cells[0][10], 3.0);
    EXPECT_EQ(r.cells[1][4], -7.0);
    EXPECT_EQ(r.cells[2], QList<std::optional<double>>(12));
    EXPECT_EQ(r.expense[4], 16.0);  // both still count in the series

    // The single row "全部" of an empty category list takes every record, by quarter.
    r = aggregate(ledger.db, request(Period::Quarter, 2024, 1, {"全部"}));
    // Quarter 2 gathers -7, -9 and -1, so even the record named "合计" counts when the only row is
    // "全部".
    EXPECT_EQ(r.cells[0], (QList<std::optional<double>>{std::nullopt, -17.0, std::nullopt, 3.0}));

    // A one-category filter reads that category only.
    r = aggregate(ledger.db, request(Period::Quarter, 2024, 1, {"餐饮"}, "餐饮"));
    EXPECT_EQ(r.expense, (QList<double>{0, 1, 0, 0}));
    EXPECT_EQ(r.cells[0], (QList<std::optional<double>>{std::nullopt, -1.0, std::nullopt, 3.0}));
}

// Every category of the period's records, exactly as stored and once, whatever the list holds;
// other periods and ledgers give none.
TEST(ComparisonAggregation, StoredCategoriesOfThePeriod) {
    TestLedger ledger;
    ledger.add(1, "2024-02-01 00:00:00", "餐饮", 0, 1);
    ledger.add(1, "2024-02-29 23:59:59", "旅游 ", 0, 1);
    ledger.add(1, "2024-02-10 08:00:00", "餐饮", 0, 2);
    ledger.add(1, "2024-02-10 08:00:00", "", 0, 2);
    ledger.add(1, "2024-03-01 00:00:00", "工资", 1, 0);  // the next month
    ledger.add(2, "2024-02-10 08:00:00", "房租", 0, 1);  // another ledger

    const auto names = storedCategories(ledger.db, request(Period::Day, 2024, 2, {}));
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (QStringList{"", "旅游 ", "餐饮"}));
    EXPECT_EQ(storedCategories(ledger.db, request(Period::Day, 2024, 4, {})), QStringList());
}

// A category named "全部" among other rows is a category like any other: only the single row
// "全部" takes every record.
TEST(ComparisonAggregation, ACategoryNamedAllTakesOnlyItsOwnRecords) {
    TestLedger ledger;
    ledger.add(1, "2024-05-01 08:00:00", "全部", 0, 2);
    ledger.add(1, "2024-05-01 09:00:00", "餐饮", 0, 5);
    const Result r =
        aggregate(ledger.db, request(Period::Month, 2024, 1, {"全部", "餐饮", "", "合计"}));
    EXPECT_EQ(r.cells[0][4], -2.0);
    EXPECT_EQ(r.cells[1][4], -5.0);
}

TEST(ComparisonAggregation, YearsEndWithTheCurrentYear) {
    TestLedger ledger;
    ledger.add(1, "2014-12-31 23:59:59", "工资", 1, 0);  // eleven years back
    ledger.add(1, "2015-01-01 00:00:00", "工资", 2, 0);
    ledger.add(1, "2024-12-31 23:59:59", "工资", 4, 0);
    ledger.add(1, "2025-01-01 00:00:00", "工资", 8, 0);

    Result r = aggregate(ledger.db, request(Period::Year, 0, 1, {"工资"}, "工资", 10));
    EXPECT_EQ(r.buckets.columnWidth, 70);
    // The records one second outside either end, worth 1 and 8, must not show up in any bucket.
    EXPECT_EQ(r.income, at(10, {{1, 2}, {10, 4}}));
    r = aggregate(ledger.db, request(Period::Year, 0, 1, {"工资"}, "工资", 1));
    EXPECT_EQ(r.income, QList<double>{4});
    EXPECT_EQ(r.cells[0], QList<std::optional<double>>{4.0});
}

TEST(ComparisonAggregation, ANewerDrawingStopsAnOlderOne) {
    TestLedger ledger;
    // One transaction around the inserts spares a commit for each of the 10000 records.
    Transaction tx(ledger.db);
    for (int i = 0; i < 10000; ++i) {
        ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
    }
    tx.commit();
    std::stop_source stop;
    // The stop is requested before aggregate() starts, so the result doesn't depend on timing.
    stop.request_stop();
    EXPECT_FALSE(aggregate(ledger.db, request(Period::Month, 2024, 1, {"全部"}), stop.get_token())
                     .completed);
}

TEST(ComparisonAggregation, StackedSeriesStopAtTheFirstRowWithoutAName) {
    const QList<ChartPages::CategorySeries> series = stackSeries(
        {"工资", "餐饮", "", "合计"},
        {{5000.0, std::nullopt}, {-30.0, -20.0}, {-7.0, std::nullopt}, {4970.0, std::nullopt}});
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0].name, "工资");
    // A missing cell becomes 0, which keeps each series as long as the number of buckets.
    EXPECT_EQ(series[0].values, (QList<double>{5000, 0}));
    EXPECT_EQ(series[1].values, (QList<double>{-30, -20}));
    EXPECT_EQ(stackSeries({"全部"}, {{1.0}}).size(), 1);
}

TEST(ComparisonAggregation, TotalsShowOnlySumsAboveZero) {
    // Rows: 工资, 餐饮, 交通 (category rows), the blank row, 合计; three buckets.
    const Cells cells{
        {5000.0, std::nullopt, 100.0},
        {-30.0, -20.0, std::nullopt},
        {std::nullopt, 0.0000001, std::nullopt},
        {-7.0, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // Bucket 1 is 5000 - 30 = 4970, and the 5100 under "合计" comes from the row totals. Adding the
    // bucket totals would give 5070, because the negative ones are left out at different places.
    const Totals t = totals(cells, 3, 5);
    // A negative category total, and one of 0.0000001, leave the cell empty.
    EXPECT_EQ(t.rowTotals, (QList<std::optional<double>>{5100.0, std::nullopt, std::nullopt}));
    // Bucket 2 sums to a negative amount: empty. The blank column never shows; "合计" sums the
    // shown row totals. The blank row's -7 is no category's.
    EXPECT_EQ(t.columnTotals,
              (QList<std::optional<double>>{4970.0, std::nullopt, 100.0, std::nullopt, 5100.0}));

    // One category: its row total, and no totals row.
    const Totals one = totals({{2.0, 3.0}}, 1, 1);
    EXPECT_EQ(one.rowTotals, QList<std::optional<double>>{5.0});
    EXPECT_TRUE(one.columnTotals.isEmpty());
    // The single row "全部": no totals at all.
    const Totals all = totals({{2.0}}, -1, 1);
    EXPECT_TRUE(all.rowTotals.isEmpty());
    EXPECT_TRUE(all.columnTotals.isEmpty());
}

TEST(ComparisonAggregation, EmptyColumnsAreThoseWhoseLastRowTruncatesToZero) {
    const struct {
        // Truncation goes towards zero, so 0.6 and -0.9 both count as empty while -1.2 becomes -1
        // and stays.
        std::optional<double> value;
        bool empty;
    } cases[] = {{std::nullopt, true}, {0.0, true},   {0.6, true},  {-0.9, true},
                 {1.0, false},         {-1.2, false}, {99.5, false}};
    for (const auto& c : cases) {
        // The -99 only labels the case without a value in a failure message; no case uses that
        // number.
        EXPECT_EQ(isEmptyColumn(c.value), c.empty) << c.value.value_or(-99);
    }
}
