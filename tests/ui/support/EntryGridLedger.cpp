/*
 * Gives grid tests a small table size and a movable clock, and reads tables back as text.
 */
#include "EntryGridLedger.h"

#include "core/store/Database.h"
#include "core/store/RecordSet.h"

EntryGridLedger::EntryGridLedger() {
    context.settings().tableRows = 5;
    // Captures this, so each call reads the current clock and the ledger must stay where it was
    // built.
    context.now = [this] { return clock; };
}

QStringList EntryGridLedger::tableRows(const QString& table, const QStringList& columns) {
    QStringList rows;
    RecordSet rs =
        context.ledgerDb().query(QStringLiteral("select ") + columns.join(u',') +
                                 QStringLiteral(" from ") + table + QStringLiteral(" order by id"));
    while (rs.next()) {
        QStringList texts;
        for (const QString& column : columns) {
            texts << rs.text(column);
        }
        rows << texts.join(u'|');
    }
    return rows;
}
