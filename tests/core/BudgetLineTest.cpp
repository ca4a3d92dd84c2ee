#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/budget/BudgetStore.h"
#include "core/charts/BudgetLine.h"
#include "core/charts/ComparisonDrawing.h"

using ChartPages::Template;
using ComparisonAggregation::Period;

// The comparison chart's monthly view of one category carries that category's budget of each
// month (its own over the monthly amount); every other view, and a ledger without budgets for it,
// draws the page as before.
TEST(BudgetLine, OnlyTheMonthlyViewOfABudgetedCategory) {
    TestLedger ledger;
    ledger.add(1, "2024-03-05 12:00:00", "餐饮", 0, 25.5);
    const QString dataDir = ledger.dir.path() + u'/';
    const auto draw = [&](Period period, const char* filter, Template kind) {
        ComparisonAggregation::Request request;
        request.userId = 1;
        request.period = period;
        request.year = 2024;
        request.month = 3;
        request.currentYear = 2024;
        request.filter = QString::fromUtf8(filter);
        return ComparisonDrawing::draw(ledger.db, dataDir, request, kind).page;
    };
    const QString before = draw(Period::Month, "餐饮", Template::Line);
    EXPECT_FALSE(before.contains(BudgetLine::kSeriesName));

    ASSERT_TRUE(BudgetStore::setAmount(ledger.db, 1, BudgetStore::Kind::Category,
                                       QStringLiteral("餐饮"), QString(), 150000));
    ASSERT_TRUE(BudgetStore::setAmount(ledger.db, 1, BudgetStore::Kind::Category,
                                       QStringLiteral("餐饮"), QStringLiteral("2024-03"), 200050));
    ASSERT_TRUE(BudgetStore::setAmount(ledger.db, 2, BudgetStore::Kind::Category,
                                       QStringLiteral("工资"), QString(), 100));
    const QString line = QStringLiteral(
        "data: [1500, 1500, 2000.5, 1500, 1500, 1500, 1500, 1500, 1500, 1500, "
        "1500, 1500]");
    for (Template kind : {Template::Line, Template::SimpleBar, Template::FullBar}) {
        const QString page = draw(Period::Month, "餐饮", kind);
        EXPECT_TRUE(page.contains(line)) << int(kind);
        EXPECT_TRUE(page.contains(QStringLiteral("name: '预算'")));
    }
    EXPECT_FALSE(draw(Period::Day, "餐饮", Template::Line).contains(BudgetLine::kSeriesName));
    EXPECT_FALSE(draw(Period::Quarter, "餐饮", Template::Line).contains(BudgetLine::kSeriesName));
    EXPECT_FALSE(draw(Period::Month, "全部", Template::Line).contains(BudgetLine::kSeriesName));
    // Another account's budget for 工资 is not this account's.
    EXPECT_FALSE(draw(Period::Month, "工资", Template::Line).contains(BudgetLine::kSeriesName));

    // Months without a budget leave gaps.
    EXPECT_TRUE(BudgetLine::withBudgetLine(before, {std::nullopt, 12.5})
                    .contains(QStringLiteral("data: ['-', 12.5]")));
    EXPECT_EQ(BudgetLine::withBudgetLine(before, {std::nullopt, std::nullopt}), before);
}
