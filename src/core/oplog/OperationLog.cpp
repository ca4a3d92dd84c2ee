/*
 * Adds one log row per call with all values bound, or does nothing while the log is off.
 */
#include "core/oplog/OperationLog.h"

#include "core/startup/AppContext.h"

void writeLogEntry(AppContext& context, const QString& name, const QString& details) {
    if (!context.logEnabled()) {
        return;
    }
    context.logDb().execute(
        QStringLiteral("insert into log_orlwen (name, nl, userid) values (?, ?, ?)"),
        {name, details, context.loggedInId()});
}
