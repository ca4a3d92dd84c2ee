/*
 * Cuts a list of ids into consecutive slices and runs the prefix once for each, so 1200 ids become
 * statements of 500, 500 and 200.
 */
#include "core/store/IdBatches.h"

#include <QVariantList>

#include <algorithm>

#include "core/store/Database.h"

namespace IdBatches {

bool execute(Database& db, const QString& prefix, int userId, const QList<qint64>& ids,
             int* changedRows) {
    // An empty list runs no statement and returns true with changedRows untouched.
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        const qsizetype count = std::min<qsizetype>(kIdsPerStatement, ids.size() - start);
        QString sql = prefix + QStringLiteral(" (");
        // The account is bound first, so the prefix must hold exactly one placeholder of its own.
        QVariantList params{userId};
        for (qsizetype i = 0; i < count; ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            params << ids.at(start + i);
        }
        sql += QLatin1Char(')');
        int changed = 0;
        if (!db.execute(sql, params, nullptr, &changed)) {
            return false;
        }
        if (changedRows != nullptr) {
            *changedRows += changed;
        }
    }
    return true;
}

}  // namespace IdBatches
