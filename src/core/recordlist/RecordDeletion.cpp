#include "core/recordlist/RecordDeletion.h"

#include "core/history/ChangeJournal.h"
#include "core/import/ImportLedger.h"
#include "core/store/Database.h"

namespace RecordDeletion {

bool deleteRecords(Database& db, int userId, const QList<qint64>& ids) {
    Transaction tx(db);
    ChangeJournal journal(db, userId);
    if (!tx.isActive() || !journal.remove(RowImage::Table::Records, ids)) {
        return false;  // the transaction rolls back: nothing of the batch is deleted
    }
    // An imported record takes its row of the import's side table with it: a later record given
    // the freed id is never undone as the import's, and the bill row can be imported again.
    if (!ImportLedger::forgetRecords(db, userId, ids) ||
        !journal.write(QStringLiteral("删除记录"), logDetails(static_cast<int>(ids.size())))) {
        return false;
    }
    return tx.commit();
}

QString logDetails(int count) {
    return QStringLiteral("共删除了") + QString::number(count) + QStringLiteral("个记录");
}

}  // namespace RecordDeletion
