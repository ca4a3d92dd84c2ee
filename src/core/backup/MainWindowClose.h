#pragma once

#include <QDateTime>
#include <QString>

#include "core/backup/LedgerBackup.h"

class AppContext;
class Database;
class ProgramFolders;

// The steps of a close of the main window and of the end of the desktop session, apart from
// the windows and from the order they run in (core/session/CloseController puts them together):
// the log entry, the automatic backup and the close prompt's answer.
namespace MainWindowClose {

// What a backup made.
struct Outcome {
    // 是否备份 was "是" and the backup (or its help file) could not be written.
    bool backupFailed = false;
    QString backupPath;  // the backup made; empty when none
};

// The backup a close makes, decided on the window thread from the settings as they are at the
// click, so the copy itself can run on a worker.
struct BackupRequest {
    bool wanted = false;  // 是否备份 is "是"
    QString folder;       // 备份位置 as set.ini holds it (empty: the program's default folder)
    QDateTime now;        // the time of the backup's name
    int kept = 0;         // backups the folder keeps (保留备份份数); 0 keeps every backup
};

// The log entry "关闭账本" (when the log is on) that every close writes.
void logClose(AppContext& context);
// The backup of the close as the settings ask for it now.
BackupRequest backupRequest(AppContext& context);
// Makes the requested backup (nothing when it is not wanted), then removes the backups beyond
// the kept number. Runs on any thread: it uses only the ledger connection and the files; progress
// is called on that thread. Fills backupFailed and backupPath of the outcome.
void backUp(Database& ledgerDb, const ProgramFolders& folders, const BackupRequest& request,
            Outcome& outcome, const LedgerBackup::Progress& progress = {});
// The close prompt's "确定": the new close mode ("a" to the tray, "b" end, when "不再提醒" is
// ticked; empty otherwise), stored in memory and in set.ini. Returns it.
QString rememberAnswer(AppContext& context, bool toTray, bool dontAskAgain);

}  // namespace MainWindowClose
