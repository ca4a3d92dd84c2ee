#pragma once

#include <QString>

#include <optional>

class BudgetMonth;
class Database;

// The budget part of the main window's status bar: the month's overall budget, what is spent of
// it and what is left ("本月预算 3000.00 元，已用 2150.50 元，剩余 849.50 元"), or what it is
// exceeded by ("…，超支 150.00 元").
namespace BudgetStatus {

struct Text {
    QString text;  // empty: no budget is set for the month, the status bar shows nothing of it
    bool exceeded = false;
};

// monthName: how the month is called, "本月" for the present one (see nameOfMonth).
Text textOf(const BudgetMonth& month, const QString& monthName = QStringLiteral("本月"));

// "本月" when month is currentMonth, otherwise the month named ("2024年04月").
QString nameOfMonth(const QString& month, const QString& currentMonth);

// The text for the account's month ("yyyy-MM"): the budgets and one aggregate of the month's
// records, none when the ledger has no budget. nullopt when the ledger cannot be read.
std::optional<Text> read(Database& db, int userId, const QString& month);

}  // namespace BudgetStatus
