#include "core/backup/MainWindowClose.h"

#include "core/backup/LedgerBackup.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"

MainWindowClose::Outcome MainWindowClose::onClick(AppContext& context) {
    writeLogEntry(context, QStringLiteral("关闭账本"));

    Outcome outcome;
    if (isYes(context.settings().backupOnClose)) {
        const QString configured = context.settingsStore().readSetting(
            QStringLiteral("备份位置"), SettingDefaults::backupDir(context.programDir()));
        const LedgerBackup::Outcome backup = LedgerBackup::make(
            context.ledgerDb(), LedgerBackup::folderFor(configured, context.programDir()),
            context.now());
        outcome.backupFailed = !backup.ok;
        outcome.backupPath = backup.backupPath;
    }

    const QString& mode = context.settings().closeMode;
    outcome.action = mode == QStringLiteral("a")   ? Action::HideToTray
                     : mode == QStringLiteral("b") ? Action::EndProgram
                                                   : Action::Ask;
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
