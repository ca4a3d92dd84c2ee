#include "core/startup/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "core/common/PrivateFiles.h"
#include "core/startup/AppContext.h"
#include "core/store/Schema.h"

namespace Startup {

bool locationAllowed(const QString& executablePath) {
    QString path = executablePath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (path.contains(QStringLiteral("\\\\"))) {
        path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    return !path.contains(QStringLiteral("local\\temp\\")) &&
           !path.contains(QStringLiteral("$exa"));
}

void protectInstalledData(const ProgramFolders& folders) {
    if (!folders.installed()) {
        return;
    }
    PrivateFiles::tighten(folders.dataDir());
    PrivateFiles::tighten(folders.defaultBackupDir());
}

bool openLogDatabase(AppContext& context) {
    const QString path = context.dataDir() + QStringLiteral("log");
    if (!QFileInfo::exists(path)) {
        PrivateFiles::makeFolder(context.dataDir());
        Schema::createLogFile(path);
    }
    Database& log = context.logDb();
    if (log.isOpen()) {
        return true;
    }
    if (!log.open(path, false)) {
        return false;
    }
    // Log entries go only into this program's log table, never into another program's file.
    if (!Schema::isLog(log)) {
        log.close();
        return false;
    }
    return true;
}

Result run(AppContext& context, const QString& executablePath) {
    PrivateFiles::restrictNewFiles();
    if (!locationAllowed(executablePath)) {
        return Result::LocationRefused;
    }
    protectInstalledData(context.folders());
    const QString ledgerPath = context.dataDir() + QStringLiteral("zb.brov");
    if (!QFileInfo::exists(ledgerPath)) {
        PrivateFiles::makeFolder(context.dataDir());
        Schema::createLedgerFile(ledgerPath);
    }
    context.setLogSwitch(
        context.settingsStore().readSetting(QStringLiteral("m6"), QStringLiteral("否")));

    Database& ledger = context.ledgerDb();
    if (!ledger.isOpen() && !ledger.open(ledgerPath, false)) {
        return Result::OpenFailed;
    }
    // A new login reads everything again: a ledger another copy restored is this one's now.
    ledger.acceptReplacement();
    // The upgrade statements add tables and a column: run them only on a file that already is a
    // ledger (the fresh file made above is one), never on an empty file or another program's
    // database, which stay as they are.
    if (!Schema::isLedger(ledger)) {
        ledger.close();
        return Result::OpenFailed;
    }
    for (const QString& statement : Schema::upgradeStatements()) {
        ledger.execute(statement);  // fails harmlessly once applied
    }
    if (context.logEnabled() && !openLogDatabase(context)) {
        return Result::OpenFailed;
    }
    return Result::Ok;
}

Database::Integrity checkLedgerIntegrity(AppContext& context) {
    Database& ledger = context.ledgerDb();
    const Database::Integrity pages = ledger.checkIntegrity();
    if (pages != Database::Integrity::Sound) {
        return pages;
    }
    return Schema::hasLedgerColumns(ledger) ? Database::Integrity::Sound
                                            : Database::Integrity::Damaged;
}

}  // namespace Startup
