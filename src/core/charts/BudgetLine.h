#pragma once

#include <QList>
#include <QString>

#include <optional>

class Database;

// The budget line of the comparison chart's monthly view of one category: the category's budget
// of each month of the year (its own or the monthly amount), drawn as a dashed step line "预算"
// over the chart's series.
namespace BudgetLine {

// The name of the line's series and legend entry.
inline const QString kSeriesName = QStringLiteral("预算");

// The account's budget of category in each month of year, in yuan; nullopt for a month without
// one. Empty when the ledger has no budgets (or cannot be read).
QList<std::optional<double>> monthlyBudgets(Database& db, int userId, const QString& category,
                                            int year);

// The chart page with the line added after its own series (by a script after the page's own
// drawing, so the templates stay as they are). The page unchanged when no month has a budget.
QString withBudgetLine(const QString& page, const QList<std::optional<double>>& budgets);

}  // namespace BudgetLine
