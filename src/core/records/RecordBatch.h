#pragma once

#include <QList>
#include <QString>

class AppContext;
class Database;

// One row of the entry grid, as typed (amounts already evaluated).
struct EntryRow {
    QString category;
    QString income;
    QString expense;
    QString account;
    QString handler;
    QString remark;
};

// What saving a batch did.
struct BatchOutcome {
    bool committed = false;  // false: nothing of the batch is stored
    int inserted = 0;        // rows stored (0 when not committed)
    double incomeSum = 0;    // income cells of every row, read as numbers
    double expenseSum = 0;
};

// Saving the rows of the entry grid: all filled rows in one transaction, one record time.
namespace RecordBatch {

// A row counts as filled when it has a category, an amount, an account or a remark; a
// handler alone does not make a record.
bool isFilled(const EntryRow& row);

// Inserts one row as a record of the account at recordTime (an empty amount is stored as "0"),
// inside the caller's transaction: the one insert of a record that every batch of records goes
// through. Gives the new record's id, or 0 when the insert was refused.
qint64 insertRecord(Database& db, int userId, const QString& recordTime, const EntryRow& row);

// Inserts every filled row for the account (an empty amount is stored as "0") in one
// transaction, all or nothing: when the transaction cannot be started (the ledger stays busy
// past the busy timeout), any insert fails (a full disk, a refused row) or the commit fails,
// nothing is stored and committed is false.
BatchOutcome save(Database& db, int userId, const QString& recordTime, const QList<EntryRow>& rows);

// "共 3 笔，+30元，-5.5元".
QString logText(int inserted, double incomeSum, double expenseSum);

// save() on the ledger database for the logged-in account, then, when it was committed, the
// operation-log entry "添加收支". Runs on a worker thread.
BatchOutcome saveAndLog(AppContext& context, const QString& recordTime,
                        const QList<EntryRow>& rows);

}  // namespace RecordBatch
