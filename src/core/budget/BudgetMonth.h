#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/budget/BudgetStore.h"
#include "core/budget/MonthSpending.h"

class Database;

// One month of an account's budgets beside what its records hold, all in whole cents.
//
// A category's spending is its expenses less its income (a refund in 餐饮 lowers 餐饮's spending).
// A category counts as an income category in the month when it has no budget and only income
// (工资); every other one is an expense category. The total budget is compared with the spending of
// every expense category, the income target with the income of the others.
class BudgetMonth {
public:
    struct Line {
        QString category;
        std::optional<qint64> budget;  // nullopt: no budget for the category
        bool monthOwn = false;         // the budget is the month's own, not the monthly one
        qint64 spent = 0;              // may be negative (refunds only)
        bool expense = true;           // an expense category this month
    };

    BudgetMonth() = default;
    // listCategories: the 收支类别 list in its order. The lines are those categories, then the
    // categories with records or a budget that the list does not hold (in text order).
    BudgetMonth(QString month, const BudgetStore::MonthPlan& plan, const MonthSpending::Sums& sums,
                const QStringList& listCategories);

    // The account's month ("yyyy-MM") as stored: its budgets and one aggregate of its records;
    // nullopt when the ledger cannot be read.
    static std::optional<BudgetMonth> read(Database& db, int userId, const QString& month,
                                           const QStringList& listCategories);

    const QString& month() const { return m_month; }
    const QList<Line>& lines() const { return m_lines; }
    const BudgetStore::MonthPlan& plan() const { return m_plan; }

    // Nothing set for the month: no total, no category budget, no income target.
    bool hasBudget() const { return !m_plan.isEmpty(); }

    // The budget the status bar compares: the total budget when set, otherwise the sum of the
    // category budgets; nullopt when neither is set. Its spending: every expense category's with
    // a total budget, the budgeted categories' otherwise.
    std::optional<qint64> overallBudget() const;
    qint64 overallSpent() const;
    // The spending of every expense category; the income of the other categories.
    qint64 expenseSpent() const { return m_expenseSpent; }
    qint64 income() const { return m_income; }

    // The line of a category; nullptr when there is none.
    const Line* line(const QString& category) const;

    // Cents of a sum of yuan as SQL added it, halves away from zero.
    static qint64 centsOf(double yuan);

private:
    QString m_month;
    BudgetStore::MonthPlan m_plan;
    QList<Line> m_lines;
    qint64 m_expenseSpent = 0;
    qint64 m_income = 0;
};
