/*
 * Turns a month's overall budget and spending into one line of status text. read() loads the
 * month's plan and its sums, joins them in a BudgetMonth and hands that to textOf(), which
 * compares whole cents and goes over to yuan just for display. A failed read comes back as nullopt
 * and a month without a budget as an empty Text, so the two stay distinct for the caller.
 */
#include "core/budget/BudgetStatus.h"

#include "core/budget/BudgetMonth.h"
#include "core/budget/BudgetStore.h"
#include "core/budget/MonthSpending.h"
#include "core/text/TextFormats.h"

namespace BudgetStatus {

namespace {

QString yuan(qint64 cents) {
    return formattedAmount(double(cents) / 100) + QStringLiteral(" 元");
}

}  // namespace

QString nameOfMonth(const QString& month, const QString& currentMonth) {
    if (month == currentMonth) {
        return QStringLiteral("本月");
    }
    return month.left(4) + QStringLiteral("年") + month.mid(5, 2) + QStringLiteral("月");
}

Text textOf(const BudgetMonth& month, const QString& monthName) {
    Text result;
    const std::optional<qint64> budget = month.overallBudget();
    if (!budget) {
        return result;
    }
    const qint64 spent = month.overallSpent();
    // Spending exactly the budget does not exceed it: 300000 of 300000 cents takes the "剩余" branch
    // with 0 left.
    result.exceeded = spent > *budget;
    result.text = monthName + QStringLiteral("预算 ") + yuan(*budget) + QStringLiteral("，已用 ") +
                  yuan(spent) +
                  (result.exceeded ? QStringLiteral("，超支 ") + yuan(spent - *budget)
                                   : QStringLiteral("，剩余 ") + yuan(*budget - spent));
    return result;
}

std::optional<Text> read(Database& db, int userId, const QString& month) {
    const std::optional<BudgetStore::MonthPlan> plan = BudgetStore::monthPlan(db, userId, month);
    if (!plan) {
        return std::nullopt;
    }
    // A plan holding just an income target ends here too, which spares the query over the month's
    // records.
    if (plan->categories.isEmpty() && !plan->total) {
        return Text{};
    }
    const std::optional<MonthSpending::Sums> sums = MonthSpending::read(db, userId, month);
    if (!sums) {
        return std::nullopt;
    }
    return textOf(BudgetMonth(month, *plan, *sums, {}));
}

}  // namespace BudgetStatus
