/*
 * Grades spending against a budget and reports a budget only when its grade rises between two
 * states of a month. crossedLines grades both states against the later budget, so changing a
 * budget while the spending stays the same reports nothing. All amounts are whole cents until
 * lineText turns them into yuan.
 */
#include "core/budget/BudgetCrossing.h"

#include "core/budget/BudgetMonth.h"
#include "core/budget/BudgetStatus.h"
#include "core/text/TextFormats.h"

namespace BudgetCrossing {

namespace {

constexpr qint64 kWarnPercent = 90;
constexpr qint64 kFullPercent = 100;

QString lineText(const QString& name, const QString& monthName, qint64 spent, qint64 budget) {
    // A budget of 0 has no percentage, so the line names the amount spent instead.
    const QString used = budget > 0
                             ? QString::number(percentOf(spent, budget)) + QStringLiteral("%")
                             : amountText(double(spent) / 100) + QStringLiteral(" 元");
    return name + QStringLiteral(" ") + monthName + QStringLiteral("已用 ") + used +
           QStringLiteral("（预算 ") + amountText(double(budget) / 100) + QStringLiteral(" 元）");
}

}  // namespace

int level(qint64 spent, qint64 budget) {
    if (budget <= 0) {
        return spent > 0 ? 2 : 0;
    }
    // Exactly 100 % is still level 1: with a budget of 150000 cents, 135000 to 150000 give 1 and
    // 150001 gives 2.
    if (spent > budget) {
        return 2;
    }
    // Compared in whole numbers: spent / budget ≥ 90 % is spent × 100 ≥ budget × 90.
    return spent * kFullPercent >= budget * kWarnPercent ? 1 : 0;
}

int percentOf(qint64 spent, qint64 budget) {
    // Net refunds count as 0 %, and a budget of 0 must not reach the division below.
    if (budget <= 0 || spent <= 0) {
        return 0;
    }
    // Rounding down means 150001 of 150000 shows 100 although level already gives 2.
    return static_cast<int>(spent * kFullPercent / budget);
}

QStringList crossedLines(const BudgetMonth& before, const BudgetMonth& after, bool thisMonth) {
    QStringList lines;
    const QString name =
        BudgetStatus::nameOfMonth(after.month(), thisMonth ? after.month() : QString());
    for (const BudgetMonth::Line& line : after.lines()) {
        if (!line.budget) {
            continue;
        }
        const BudgetMonth::Line* old = before.line(line.category);
        // A category without a line before the save counts as nothing spent, so its first record
        // can already cross a line.
        const qint64 oldSpent = old != nullptr ? old->spent : 0;
        if (level(line.spent, *line.budget) > level(oldSpent, *line.budget)) {
            lines << lineText(line.category, name, line.spent, *line.budget);
        }
    }
    if (after.plan().total) {
        const qint64 total = *after.plan().total;
        if (level(after.expenseSpent(), total) > level(before.expenseSpent(), total)) {
            lines << lineText(QStringLiteral("总预算"), name, after.expenseSpent(), total);
        }
    }
    return lines;
}

}  // namespace BudgetCrossing
