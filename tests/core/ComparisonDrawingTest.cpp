#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/charts/ComparisonDrawing.h"
#include "core/records/ChoiceListFiles.h"

using ChartPages::Template;
using ComparisonAggregation::Period;

// A drawing as the comparison chart's window asks for it: the rows come from the filter and,
// for "全部", from the category list file as it is at the time of drawing; the page is the one
// of the chosen kind over the drawing's sums.
TEST(ComparisonDrawing, RowsSumsAndPageOfEachFilterAndKind) {
    TestLedger ledger;
    ledger.add(1, "2024-03-02 08:00:00", "工资", 5000, 0);
    ledger.add(1, "2024-03-05 12:00:00", "餐饮", 0, 25.5);
    const QString dataDir = ledger.dir.path() + u'/';

    const struct {
        const char* listFile;  // nullptr: no category list file
        const char* filter;
        Template kind;
        int year;
        QStringList rows;
        double income;
        double expense;
    } cases[] = {
        {"工资\r\n餐饮\r\n",
         "全部",
         Template::CategoryStack,
         2024,
         {"工资", "餐饮", "", "合计"},
         5000,
         25.5},
        {"工资\r\n餐饮\r\n",
         "全部",
         Template::Line,
         2024,
         {"工资", "餐饮", "", "合计"},
         5000,
         25.5},
        // A category outside the list gets its row after the list's rows.
        {"餐饮\r\n",
         "全部",
         Template::CategoryStack,
         2024,
         {"餐饮", "工资", "", "合计"},
         5000,
         25.5},
        // Without a list the records' categories give the rows; "全部" only without records.
        {nullptr, "全部", Template::SimpleBar, 2024, {"工资", "餐饮", "", "合计"}, 5000, 25.5},
        {nullptr, "全部", Template::SimpleBar, 2023, {"全部"}, 0, 0},
        {"工资\r\n餐饮\r\n", "餐饮", Template::FullBar, 2024, {"餐饮"}, 0, 25.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + std::to_string(int(c.kind)));
        const QString listPath = dataDir + ChoiceListFiles::kCategories + ".zqv";
        QFile::remove(listPath);
        if (c.listFile != nullptr) {
            ASSERT_TRUE(ChoiceListFiles::writeListText(dataDir, ChoiceListFiles::kCategories,
                                                       QString::fromUtf8(c.listFile)));
        }
        ComparisonAggregation::Request request;
        request.userId = 1;
        request.period = Period::Month;
        request.year = c.year;
        request.currentYear = 2024;
        request.filter = QString::fromUtf8(c.filter);
        request.rows = {QStringLiteral("stale")};  // replaced by the filter's rows

        const ComparisonDrawing::Drawing drawing =
            ComparisonDrawing::draw(ledger.db, dataDir, request, c.kind);
        ASSERT_TRUE(drawing.result.completed);
        EXPECT_EQ(drawing.rows, c.rows);
        ASSERT_EQ(drawing.result.income.size(), 12);
        EXPECT_EQ(drawing.result.income[2], c.income);
        EXPECT_EQ(drawing.result.expense[2], c.expense);
        ASSERT_EQ(drawing.result.cells.size(), c.rows.size());
        // Every record of the period is in a category row.
        double cellSum = 0;
        for (qsizetype row = 0; row < c.rows.size() && !c.rows[row].isEmpty(); ++row) {
            for (const std::optional<double>& cell : drawing.result.cells[row]) {
                cellSum += cell.value_or(0.0);
            }
        }
        EXPECT_EQ(cellSum, c.income - c.expense);
        // The stacked page names the category rows, never the totals row; the time charts
        // carry no category names.
        const bool stacked = c.kind == Template::CategoryStack;
        EXPECT_EQ(drawing.page.contains(QStringLiteral("'餐饮'")), stacked && c.expense > 0);
        EXPECT_FALSE(drawing.page.contains(QStringLiteral("'合计'")));
        EXPECT_FALSE(drawing.page.isEmpty());
    }
}
