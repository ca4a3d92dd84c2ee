#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The budgets of a ledger's accounts, kept in the side table budget_brov of zb.brov: made by the
// first budget set (not at start-up), so a ledger that never set one keeps its five tables and
// budgets go with the ledger file into backups and restores. Amounts are whole cents.
//
// Each row is one amount of one account: a category's monthly expense budget, the monthly total
// budget or the monthly income target; with month empty it applies to every month, with a month
// ("2024-05") only to that month, over the monthly amount.
namespace BudgetStore {

// The side table's name.
inline const QString kTable = QStringLiteral("budget_brov");

enum class Kind { Category = 0, Total = 1, IncomeTarget = 2 };

// The amounts that apply to one month of an account.
struct MonthPlan {
    QHash<QString, qint64> categories;  // category → budget in cents
    // The categories whose amount is the month's own (not the monthly one).
    QStringList monthOwn;
    std::optional<qint64> total;
    std::optional<qint64> incomeTarget;

    bool isEmpty() const { return categories.isEmpty() && !total && !incomeTarget; }
};

// True when the side table exists (a budget was set once in this ledger file).
bool exists(Database& db);

// The amounts of an account for month ("yyyy-MM"). Empty when no budget was ever set; nullopt
// when the ledger cannot be read.
std::optional<MonthPlan> monthPlan(Database& db, int userId, const QString& month);

// Sets (or with cents nullopt removes) one amount: month empty for the monthly amount, a month
// for that month's own. The side table is made when missing. False when nothing was written.
bool setAmount(Database& db, int userId, Kind kind, const QString& category, const QString& month,
               std::optional<qint64> cents);

// An amount edited in the month view of month: it is the month's own amount when onlyThisMonth
// is set or the month already has its own for it; otherwise the monthly amount. Removing (cents
// nullopt) removes the month's own when there is one, otherwise the monthly amount.
bool setForMonth(Database& db, int userId, Kind kind, const QString& category, const QString& month,
                 std::optional<qint64> cents, bool onlyThisMonth);

// The budgets of the month before month, as that month had them, become month's own amounts
// (categories, total and income target), in one transaction. Amounts month had of its own for
// other categories stay. False when the ledger could not be read or written; *copied counts the
// amounts copied (0, with nothing written, when the month before has none).
bool copyPreviousMonth(Database& db, int userId, const QString& month, int* copied = nullptr);

// An amount text as the entry grid reads it (arithmetic accepted, "12元" is 12) in whole cents,
// halves away from zero. Blank gives nullopt with *blank set; a text that is not an amount, a
// negative amount or one of 10^13 yuan or more gives nullopt.
std::optional<qint64> centsFromText(const QString& text, bool* blank = nullptr);

// "yyyy-MM" of a date or of a stored date-time text; the month before and after one.
QString monthOf(const QString& dateTimeText);
QString previousMonth(const QString& month);
QString nextMonth(const QString& month);

}  // namespace BudgetStore
