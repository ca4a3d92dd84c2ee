/*
 * Merges a month's plan with the sums of its records into one ordered list of lines. read fetches
 * both parts and gives up when either fails; the constructor settles the order, then nets each
 * category, books it as expense or income and adds it to the running totals. The result is a
 * snapshot: the later queries look only at those lines and the plan, not at the ledger.
 */
#include "core/budget/BudgetMonth.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

BudgetMonth::BudgetMonth(QString month, const BudgetStore::MonthPlan& plan,
                         const MonthSpending::Sums& sums, const QStringList& listCategories)
    : m_month(std::move(month)), m_plan(plan) {
    QStringList order;
    QSet<QString> seen;
    for (const QString& category : listCategories) {
        // Repeated and empty names in the list are dropped here. Records with an empty category
        // still get a line, because seen never holds the empty name.
        if (!category.isEmpty() && !seen.contains(category)) {
            seen.insert(category);
            order.append(category);
        }
    }
    QStringList others;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        if (!seen.contains(it.key())) {
            others.append(it.key());
        }
    }
    for (auto it = plan.categories.cbegin(); it != plan.categories.cend(); ++it) {
        // Categories with records were added by the loop above; skipping them here keeps each
        // category to one line.
        if (!seen.contains(it.key()) && !sums.contains(it.key())) {
            others.append(it.key());
        }
    }
    std::sort(others.begin(), others.end());
    order += others;

    for (const QString& category : std::as_const(order)) {
        Line line;
        line.category = category;
        if (auto it = plan.categories.constFind(category); it != plan.categories.cend()) {
            line.budget = it.value();
            line.monthOwn = plan.monthOwn.contains(category);
        }
        const MonthSpending::CategorySums s = sums.value(category);
        // Netted in yuan and rounded once: expenses of 120.5 less income of 20 give 10050 cents.
        line.spent = centsOf(s.expense - s.income);
        // Income of 8000 with no expense and no budget makes an income category with spent at
        // -800000. A budget or any expense makes it an expense category, and its income then
        // lowers m_expenseSpent.
        line.expense = line.budget.has_value() || s.expense > 0 || s.income <= 0;
        if (line.expense) {
            m_expenseSpent += line.spent;
        } else {
            // spent is negative for an income category, so subtracting it adds to the income.
            m_income -= line.spent;
        }
        m_lines.append(line);
    }
}

std::optional<BudgetMonth> BudgetMonth::read(Database& db, int userId, const QString& month,
                                             const QStringList& listCategories) {
    const std::optional<BudgetStore::MonthPlan> plan = BudgetStore::monthPlan(db, userId, month);
    if (!plan) {
        return std::nullopt;
    }
    const std::optional<MonthSpending::Sums> sums = MonthSpending::read(db, userId, month);
    if (!sums) {
        return std::nullopt;
    }
    return BudgetMonth(month, *plan, *sums, listCategories);
}

std::optional<qint64> BudgetMonth::overallBudget() const {
    if (m_plan.total) {
        return m_plan.total;
    }
    // Category budgets that are all 0 still count as set and give 0, not nullopt.
    if (m_plan.categories.isEmpty()) {
        return std::nullopt;
    }
    qint64 sum = 0;
    for (qint64 cents : m_plan.categories) {
        sum += cents;
    }
    return sum;
}

qint64 BudgetMonth::overallSpent() const {
    // Must branch on the same test as overallBudget, or the budget and the spending would cover
    // different categories.
    if (m_plan.total) {
        return m_expenseSpent;
    }
    qint64 sum = 0;
    for (const Line& line : m_lines) {
        if (line.budget) {
            sum += line.spent;
        }
    }
    return sum;
}

const BudgetMonth::Line* BudgetMonth::line(const QString& category) const {
    for (const Line& l : m_lines) {
        if (l.category == category) {
            // Points into m_lines, so it is valid only while this object lives and is not assigned
            // to.
            return &l;
        }
    }
    return nullptr;
}

qint64 BudgetMonth::centsOf(double yuan) {
    // llround has no defined result for NaN or infinity, so those become 0.
    return std::isfinite(yuan) ? static_cast<qint64>(std::llround(yuan * 100)) : 0;
}
