#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "core/session/ClosePolicy.h"

class AppContext;

// The end of the logged-in session, without the window: the close button, 退出程序 (Ctrl+Q), the
// tray's exit, the close prompt's answer and the desktop session's save and quit requests. It
// writes the log entry "关闭账本", makes the automatic backup (a close's on the context's pool,
// with its progress; the session's at once, since its save request is answered before it
// returns) and decides by ClosePolicy what comes next. The main window only connects its
// signals: it shows the progress, reports a failure, hides itself, asks with the close prompt
// and ends the program. The databases stay open: ending the program closes them after the
// running work has drained.
class CloseController : public QObject {
    Q_OBJECT
public:
    using Action = ClosePolicy::Action;

    explicit CloseController(AppContext& context, QObject* parent = nullptr);

    // The close button (the window itself is never closed by it): the log entry and the backup,
    // then hide, end or ask by the close mode in memory. Ignored while a close's backup is copied.
    void close();
    // "退出程序" and Ctrl+Q: the log entry, the backup and the end, as the close prompt's 退出程序
    // after a close. While a close's backup is copied, the program ends once it is in place.
    void exitProgram();
    // The tray menu's exit and the close prompt's 退出程序: the end without a log entry or a
    // backup (a close has written them already). While a close's backup is copied, the end waits
    // for it.
    void endProgram();
    // The close prompt's "确定" (the prompt has stored its answer): hide, or end the program.
    void promptAnswered(bool toTray);

    // The desktop session is about to end (the session manager's save request): writes the log
    // entry and, when 是否备份 is "是", the backup, whatever the close mode and also while the
    // window is hidden in the tray. Nothing asks: a failed backup is only logged on the error
    // output, so the logout is not held up. The program goes on running, since the session may
    // still cancel the logout.
    void commitSession();
    // The session's quit request: ends the program as 退出程序 does, writing the log entry and
    // the backup first unless commitSession() already did.
    void quitSession();

    // True from the start of a close's backup until it has ended.
    bool isBackingUp() const { return m_policy.isBackingUp(); }

    // The reminder of a close's failed backup.
    static QString backupFailedText();

signals:
    // A close's backup is being copied on a worker; percent is its share done, 0 to 100, written
    // by the worker. The window shows it until backupEnded().
    void backupStarted(std::shared_ptr<const std::atomic<int>> percent);
    // The copy has ended: whether it failed, and the backup made (empty when none).
    void backupEnded(bool failed, const QString& backupPath);
    // A close's backup could not be written: the window reminds the user with the text.
    void backupFailed(const QString& text);
    // The window goes to the tray (minimised where there is none).
    void hideRequested();
    // The window asks with the close prompt, then calls promptAnswered() on its "确定".
    void askRequested();
    // The program ends now: the window leaves the event loop.
    void endRequested();

private:
    // A close: the log entry, then the backup on the pool when 是否备份 is "是", then finish().
    void start(Action action);
    // After a close's log entry and backup: reports a failed backup, then acts.
    void finish(Action action, bool failed);

    AppContext& m_context;
    ClosePolicy m_policy;
};
