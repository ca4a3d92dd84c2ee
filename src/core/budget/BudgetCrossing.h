#pragma once

#include <QString>
#include <QStringList>

class BudgetMonth;

// Which budgets a save pushed over a line: a category (or the total) that reached 90 % of its
// budget or went over 100 % with the save. A budget that was already at that level before the
// save is not told again, so a save that stays above says nothing.
namespace BudgetCrossing {

// 0: below 90 %; 1: 90 % to 100 %; 2: over 100 % (a budget of 0 is over at any spending).
int level(qint64 spent, qint64 budget);

// "餐饮 本月已用 92%（预算 1500 元）" for each budget whose level rose from before to after, the
// categories in the order of after's lines, the total last ("总预算 …"). thisMonth says whether
// the month is the present one ("本月"); another month is named ("2024年04月").
QStringList crossedLines(const BudgetMonth& before, const BudgetMonth& after, bool thisMonth);

// The percentage a line shows: rounded down.
int percentOf(qint64 spent, qint64 budget);

}  // namespace BudgetCrossing
