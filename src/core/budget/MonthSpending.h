#pragma once

#include <QHash>
#include <QString>

#include <optional>

class Database;

// What an account's records of one month hold per category, read with one aggregate over the
// stored rows (a range of the record time, which the index on the time serves whole), never kept
// as running totals.
namespace MonthSpending {

// The sums of a category's records in one month, in yuan as SQL adds them.
struct CategorySums {
    double income = 0;
    double expense = 0;
};
using Sums = QHash<QString, CategorySums>;

// The statement, for the benchmark's floor and the query plan test.
QString statementText();
// The first and the last record time of month "yyyy-MM" as bound to the statement.
QString monthStart(const QString& month);
QString monthEnd(const QString& month);

// The sums per category of the account's records in month; nullopt when the ledger cannot be
// read.
std::optional<Sums> read(Database& db, int userId, const QString& month);

}  // namespace MonthSpending
