/*
 * Splits the backup at close into two halves. backupRequest reads the settings and the clock
 * through the context into a plain value; backUp then works from that value without the context,
 * letting LedgerBackup write the copy before BackupRetention thins the folder. The log entry and
 * the remembered prompt answer are separate steps that share no state with the backup.
 */
#include "core/backup/MainWindowClose.h"

#include <QFileInfo>

#include "core/backup/BackupRetention.h"
#include "core/backup/LedgerBackup.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"

void MainWindowClose::logClose(AppContext& context) {
    writeLogEntry(context, QStringLiteral("关闭账本"));
}

MainWindowClose::BackupRequest MainWindowClose::backupRequest(AppContext& context) {
    BackupRequest request;
    request.wanted = isYes(context.settings().backupOnClose);
    if (request.wanted) {
        const QString defaultFolder = context.folders().defaultBackupDir();
        // A stored but empty setting still ends as the default folder, because folderFor replaces
        // an empty result of the read.
        request.folder = LedgerBackup::folderFor(
            context.settingsStore().readSetting(QStringLiteral("备份位置"), defaultFolder),
            defaultFolder);
        request.now = context.now();
        request.kept = BackupRetention::keptFromSettings(context.settingsStore());
    }
    return request;
}

void MainWindowClose::backUp(Database& ledgerDb, const ProgramFolders& folders,
                             const BackupRequest& request, Outcome& outcome,
                             const LedgerBackup::Progress& progress) {
    if (!request.wanted) {
        return;
    }
    const LedgerBackup::Outcome backup =
        LedgerBackup::make(ledgerDb, request.folder, request.now, folders, progress);
    // A failed help file sets backupFailed while backupPath is still filled, so pruning below
    // depends on the path and not on ok.
    outcome.backupFailed = !backup.ok;
    outcome.backupPath = backup.backupPath;
    // Old backups go only once the new one is in place.
    if (!backup.backupPath.isEmpty()) {
        BackupRetention::prune(request.folder, request.kept,
                               QFileInfo(backup.backupPath).fileName());
    }
}

QString MainWindowClose::rememberAnswer(AppContext& context, bool toTray, bool dontAskAgain) {
    // Without the tick the mode is empty whatever toTray says, and storing it overwrites an
    // earlier "a" or "b".
    const QString mode = !dontAskAgain ? QString()
                         : toTray      ? QStringLiteral("a")
                                       : QStringLiteral("b");
    context.settings().closeMode = mode;
    context.settingsStore().writeSetting(QStringLiteral("关闭方式"), mode);
    return mode;
}
