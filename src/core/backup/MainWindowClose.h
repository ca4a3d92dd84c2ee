#pragma once

#include <QDateTime>
#include <QString>

#include "core/backup/LedgerBackup.h"

class AppContext;
class Database;
class ProgramFolders;

// What a click on the main window's close button (and the end of the desktop session) does,
// apart from the windows: the log entry, the automatic backup and the choice by the close mode.
// The window itself is never closed by the click; it acts on the returned action.
namespace MainWindowClose {

enum class Action {
    HideToTray,  // close mode "a"
    EndProgram,  // close mode "b"
    Ask,         // any other close mode: the close prompt
};

struct Outcome {
    Action action = Action::Ask;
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
// What the window does by the close mode.
Action actionFor(const QString& closeMode);

// The click: writes the log entry "关闭账本" (when the log is on), then backs the ledger up when
// 是否备份 is "是" into 备份位置 as set.ini holds it now (empty: the program's default folder),
// and returns what the window does by the close mode in memory. The databases stay open: ending
// the program closes them after the running work has drained.
Outcome onClick(AppContext& context);

// The end of the desktop session (logging out, shutting down): the log entry and the backup as
// onClick writes them, and EndProgram whatever the close mode is, since nobody is there to
// answer a prompt and a window hidden in the tray would be ended without its backup.
Outcome onSessionEnd(AppContext& context);

// The close prompt's "确定": the new close mode ("a" to the tray, "b" end, when "不再提醒" is
// ticked; empty otherwise), stored in memory and in set.ini. Returns it.
QString rememberAnswer(AppContext& context, bool toTray, bool dontAskAgain);

}  // namespace MainWindowClose
