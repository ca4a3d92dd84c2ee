/*
 * Turns the rows of the entry grid into ledger records. Control runs from saveAndLog() to save(),
 * which sums the amounts and hands the rows to BatchInsert::allOrNothing() with isFilled() as the
 * filter and insertRecord() as the step for one row. The totals land in the BatchOutcome, from
 * which logText() words both the change history's entry and the operation log's.
 */
#include "core/records/RecordBatch.h"

#include "core/oplog/OperationLog.h"
#include "core/records/BatchInsert.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace RecordBatch {

bool isFilled(const EntryRow& row) {
    return !row.category.isEmpty() || !row.income.isEmpty() || !row.expense.isEmpty() ||
           !row.account.isEmpty() || !row.remark.isEmpty();
}

// 0 stands for failure, so callers must test the id before linking anything to it.
qint64 insertRecord(Database& db, int userId, const QString& recordTime, const EntryRow& row) {
    const QString income = row.income.isEmpty() ? QStringLiteral("0") : row.income;
    const QString expense = row.expense.isEmpty() ? QStringLiteral("0") : row.expense;
    qint64 id = 0;
    const bool stored = db.execute(
        QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, "
                       "bs, userid, ljr) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {recordTime, row.category, income, expense, row.account, row.remark, userId, row.handler},
        &id);
    return stored ? id : 0;
}

BatchOutcome save(Database& db, int userId, const QString& recordTime,
                  const QList<EntryRow>& rows) {
    BatchOutcome outcome;
    // The sums must be complete before the transaction below, because the history text is built
    // from them through a captured reference.
    for (const EntryRow& row : rows) {
        outcome.incomeSum += amountValue(row.income);
        outcome.expenseSum += amountValue(row.expense);
    }

    const std::optional<int> inserted = BatchInsert::allOrNothing(
        db, rows, isFilled,
        [&](const EntryRow& row) { return insertRecord(db, userId, recordTime, row) != 0; },
        {userId, QStringLiteral("添加收支"), [&outcome](int stored) {
             return logText(stored, outcome.incomeSum, outcome.expenseSum);
         }});
    // Without a value, committed and inserted keep their defaults, although the sums are already
    // filled in; callers have to look at committed first.
    if (inserted) {
        outcome.committed = true;
        outcome.inserted = *inserted;
    }
    return outcome;
}

QString logText(int inserted, double incomeSum, double expenseSum) {
    return QStringLiteral("共 ") + QString::number(inserted) + QStringLiteral(" 笔，+") +
           amountText(incomeSum) + QStringLiteral("元，-") + amountText(expenseSum) +
           QStringLiteral("元");
}

BatchOutcome saveAndLog(AppContext& context, const QString& recordTime,
                        const QList<EntryRow>& rows) {
    const BatchOutcome outcome = save(context.ledgerDb(), context.loggedInId(), recordTime, rows);
    // A batch that was rolled back leaves no log entry.
    if (outcome.committed) {
        writeLogEntry(context, QStringLiteral("添加收支"),
                      logText(outcome.inserted, outcome.incomeSum, outcome.expenseSum));
    }
    return outcome;
}

}  // namespace RecordBatch
