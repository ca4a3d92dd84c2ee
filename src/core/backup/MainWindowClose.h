#pragma once

#include <QString>

class AppContext;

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
