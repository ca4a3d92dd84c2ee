/*
 * Supports editing one stored record: it prepares the time and amount texts to start from, then
 * writes the changed values back. shownAmounts() and update() both take the record id as text and
 * look the record up together with the account's user id, so another account's record counts as
 * not found. update() keeps the changed row and its history entry in one transaction.
 */
#include "core/records/RecordEdit.h"

#include "core/history/ChangeJournal.h"
#include "core/store/Database.h"

namespace RecordEdit {

QString startingRecordTime(const QString& shownTime, const QTime& timeOfDay) {
    const QString clock = timeOfDay.toString(QStringLiteral("HH:mm:ss"));
    // The weekday test comes first: "2024-05-01 星期三" with 08:30:00 is cut at the blank and becomes
    // "2024-05-01 08:30:00".
    if (shownTime.contains(QStringLiteral("星期"))) {
        const qsizetype blank = shownTime.indexOf(u' ');
        return (blank < 0 ? shownTime : shownTime.left(blank)) + QLatin1Char(' ') + clock;
    }
    if (!shownTime.contains(u':')) {
        return shownTime + QLatin1Char(' ') + clock;
    }
    return shownTime;
}

AmountTexts shownAmounts(Database& db, int userId, const QString& recordId,
                         const AmountTexts& listed) {
    bool idOk = false;
    const qint64 id = recordId.trimmed().toLongLong(&idOk);
    if (!idOk) {
        return listed;
    }
    // typeof() is asked for beside each value because the storage type, not the value, decides
    // which text is shown.
    RecordSet rs = db.query(QStringLiteral("select q1, typeof(q1) as t1, q2, typeof(q2) as t2 "
                                           "from main_brov where id = ? and userid = ?"),
                            {id, userId});
    if (!rs.next()) {
        return listed;
    }
    // Numbers are stored as REAL ("12" reads back as 12.0): the list's text is the one to show.
    auto shown = [&rs](const QString& value, const QString& type, const QString& listedText) {
        const QString storedType = rs.text(type);
        if (storedType == QStringLiteral("text") || storedType == QStringLiteral("null")) {
            return rs.text(value);
        }
        return listedText;
    };
    return {shown(QStringLiteral("q1"), QStringLiteral("t1"), listed.income),
            shown(QStringLiteral("q2"), QStringLiteral("t2"), listed.expense)};
}

bool update(Database& db, int userId, const QString& recordId, const RecordChange& change,
            const QString& logText) {
    bool idOk = false;
    const qint64 id = recordId.trimmed().toLongLong(&idOk);
    if (!idOk) {
        return false;
    }
    Transaction transaction(db);
    ChangeJournal journal(db, userId);
    // The row is given to the journal before the update changes it, and journal.write() follows
    // once the update has succeeded.
    if (!transaction.isActive() || !journal.touch(RowImage::Table::Records, {id})) {
        return false;
    }
    int changed = 0;
    const bool ok = db.execute(
        QStringLiteral("update main_brov set addtime = ?, lb = ?, q1 = ?, q2 = ?, fl = ?, "
                       "bs = ?, ljr = ? where id = ? and userid = ?"),
        {change.recordTime, change.category, change.income, change.expense, change.account,
         change.remark, change.handler, id, userId},
        nullptr, &changed);
    // An update that matches no row is still a successful statement, hence the test of changed.
    // commit() stands last in the chain, so a failure before it returns without committing.
    return ok && changed > 0 && journal.write(QStringLiteral("修改收支"), logText) &&
           transaction.commit();
}

QString logText(const QString& oldIncome, const QString& newIncome, const QString& oldExpense,
                const QString& newExpense) {
    return QStringLiteral("原收入：") + oldIncome + QStringLiteral("元，改成收入：") + newIncome +
           QStringLiteral("元；原支出：") + oldExpense + QStringLiteral("元，改成支出：") +
           newExpense;
}

}  // namespace RecordEdit
