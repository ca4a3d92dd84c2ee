#pragma once

#include <QString>

#include <optional>

// The rules of ending the main window's session, without any work of its own: what the close
// button, 退出程序, an end of the program and the desktop session's two requests do, given what
// is under way. A close writes the log entry "关闭账本" and, when 是否备份 is "是", a backup that
// is copied on a worker; while that copy runs the program takes no second close and never ends
// before the copy has ended. CloseController does the work these rules decide.
class ClosePolicy {
public:
    // What a close goes on with once its log entry and backup are written.
    enum class Action {
        HideToTray,  // close mode "a"
        EndProgram,  // close mode "b", 退出程序, the close prompt's 退出程序
        Ask,         // any other close mode: the close prompt
    };

    // The action of the close button by the close mode.
    static Action actionFor(const QString& closeMode);

    // The close button: the action of the close it starts; nullopt while a close's backup is
    // copied (the close clicked before is still backing up).
    std::optional<Action> close(const QString& closeMode) const;
    // 退出程序 (Ctrl+Q): a close that ends the program; nullopt while a close's backup is copied,
    // since the log entry is written and the backup of this state is being made: the program
    // ends once it is in place.
    std::optional<Action> exit();
    // An end of the program (the tray's exit, the close prompt's 退出程序, the session's quit
    // request): true when it ends now; while a backup is copied the end waits for it, and false.
    bool end();

    // A close's backup has started on a worker.
    void backupStarted();
    // That backup has ended: the action its close goes on with, which is EndProgram when an end
    // was asked for while the copy ran.
    Action backupEnded(Action asked);
    // Whether a failed backup is reported to the user: not once the desktop session has been
    // saved, since nobody may be there to answer and the logout must not be held up.
    bool reportsFailure(bool backupFailed) const;

    // The session's save request: true when it makes the backup itself; false while a close's
    // backup is copied, which is the backup of this state already (the window has taken no
    // command since) and a second copy would find its part file held. The log entry is written
    // either way.
    bool commitSession();
    // The session's quit request: true when no save request came before it, so the quit writes
    // the log entry and the backup first.
    bool quitNeedsCommit() const { return !m_sessionCommitted; }

    // True from the start of a close's backup until it has ended.
    bool isBackingUp() const { return m_backingUp; }

private:
    bool m_backingUp = false;         // a close's backup is being copied
    bool m_endAfterBackup = false;    // the program was asked to end while the copy ran
    bool m_sessionCommitted = false;  // the session's save request wrote its log entry and backup
};
