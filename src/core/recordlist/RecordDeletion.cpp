#include "core/recordlist/RecordDeletion.h"

#include <QVariantList>

#include <algorithm>

#include "core/import/ImportLedger.h"
#include "core/store/Database.h"

namespace {

// Ids per DELETE statement; well below SQLite's limit of bound values.
constexpr int kIdsPerStatement = 500;

}  // namespace

namespace RecordDeletion {

bool deleteRecords(Database& db, int userId, const QList<qint64>& ids) {
    Transaction tx(db);
    if (!tx.isActive()) {
        return false;
    }
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        const qsizetype count = std::min<qsizetype>(kIdsPerStatement, ids.size() - start);
        QString sql = QStringLiteral("DELETE FROM main_brov WHERE userid = ? AND id IN (");
        QVariantList params{userId};
        for (qsizetype i = 0; i < count; ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            params << ids.at(start + i);
        }
        sql += QLatin1Char(')');
        if (!db.execute(sql, params)) {
            return false;  // the transaction rolls back: nothing of the batch is deleted
        }
    }
    // An imported record takes its row of the import's side table with it: a later record given
    // the freed id is never undone as the import's, and the bill row can be imported again.
    if (!ImportLedger::forgetRecords(db, userId, ids)) {
        return false;
    }
    return tx.commit();
}

QString logDetails(int count) {
    return QStringLiteral("共删除了") + QString::number(count) + QStringLiteral("个记录");
}

}  // namespace RecordDeletion
