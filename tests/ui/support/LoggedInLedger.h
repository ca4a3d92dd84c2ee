#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "ScriptedPrompter.h"
#include "core/startup/AppContext.h"
#include "support/TempProgramDir.h"

// A started program folder with the ledger account 3 "家庭" logged in: the common ground of the
// record-window tests.
struct LoggedInLedger {
    TempProgramDir dir;
    AppContext context{dir.path()};
    ScriptedPrompter prompter;

    LoggedInLedger();

    // Switches the operation log on (making and opening the log database).
    void enableLog();
    // Writes a choice-list file: text as GB18030, or the bytes as they are.
    void writeList(const QString& kind, const QString& text) const;
    void writeListBytes(const QString& kind, const QByteArray& bytes) const;
    QString listPath(const QString& kind) const;
    // The log entries as "name|details", oldest first.
    QStringList logTexts();
};
