#include "core/backup/MainWindowClose.h"

#include "core/backup/LedgerBackup.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"

namespace {

// The log entry and, when 是否备份 is "是", the backup: what every close writes.
MainWindowClose::Outcome logAndBackUp(AppContext& context) {
    writeLogEntry(context, QStringLiteral("关闭账本"));

    MainWindowClose::Outcome outcome;
    if (isYes(context.settings().backupOnClose)) {
        const QString defaultFolder = context.folders().defaultBackupDir();
        const QString configured =
            context.settingsStore().readSetting(QStringLiteral("备份位置"), defaultFolder);
        const LedgerBackup::Outcome backup = LedgerBackup::make(
            context.ledgerDb(), LedgerBackup::folderFor(configured, defaultFolder), context.now(),
            context.folders());
        outcome.backupFailed = !backup.ok;
        outcome.backupPath = backup.backupPath;
    }
    return outcome;
}

}  // namespace

MainWindowClose::Outcome MainWindowClose::onClick(AppContext& context) {
    Outcome outcome = logAndBackUp(context);
    const QString& mode = context.settings().closeMode;
    outcome.action = mode == QStringLiteral("a")   ? Action::HideToTray
                     : mode == QStringLiteral("b") ? Action::EndProgram
                                                   : Action::Ask;
    return outcome;
}

MainWindowClose::Outcome MainWindowClose::onSessionEnd(AppContext& context) {
    Outcome outcome = logAndBackUp(context);
    outcome.action = Action::EndProgram;
    return outcome;
}

QString MainWindowClose::rememberAnswer(AppContext& context, bool toTray, bool dontAskAgain) {
    const QString mode = !dontAskAgain ? QString()
                         : toTray      ? QStringLiteral("a")
                                       : QStringLiteral("b");
    context.settings().closeMode = mode;
    context.settingsStore().writeSetting(QStringLiteral("关闭方式"), mode);
    return mode;
}
