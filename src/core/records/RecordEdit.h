#pragma once

#include <QString>
#include <QTime>

class Database;

// The new values of one edited record, as the edit window saves them.
struct RecordChange {
    QString recordTime;  // YYYY-MM-DD HH:MM:SS
    QString category;
    QString income;  // evaluated amount text ("" when the expression was invalid)
    QString expense;
    QString account;
    QString handler;
    QString remark;
};

namespace RecordEdit {

// The record time to put into the date box, from the time text as the list shows it: a text
// with a weekday ("2024-05-01 星期三") or a bare date keeps its date and takes the given time
// of day; a full date-time stays as it is.
QString startingRecordTime(const QString& shownTime, const QTime& timeOfDay);

// The amount texts the edit window shows for a record: an amount stored as text is shown as it
// is stored (an amount left empty is stored as "" and stays ""), while a stored number keeps the
// text the list shows for it (listed). listed itself when the account has no such record.
struct AmountTexts {
    QString income;
    QString expense;
};
AmountTexts shownAmounts(Database& db, int userId, const QString& recordId,
                         const AmountTexts& listed);

// Updates the account's record with that id, with the change history's entry "修改收支" (its
// details logText) in the same transaction. False when a statement fails or no record of the
// account has that id (for example it was deleted meanwhile).
bool update(Database& db, int userId, const QString& recordId, const RecordChange& change,
            const QString& logText = QString());

// The details of the operation-log entry "修改收支".
QString logText(const QString& oldIncome, const QString& newIncome, const QString& oldExpense,
                const QString& newExpense);

}  // namespace RecordEdit
