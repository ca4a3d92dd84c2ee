/*
 * Holds the decisions of closing as a few flags, without doing any work itself: whether a copy is
 * running, whether the program should end after it, and whether the session was committed.
 * backupStarted() and backupEnded() must be called as a pair around the copy, or later closes stay
 * ignored.
 */
#include "core/session/ClosePolicy.h"

// Any mode other than "a" or "b", an empty one included, leads to the prompt.
ClosePolicy::Action ClosePolicy::actionFor(const QString& closeMode) {
    return closeMode == QStringLiteral("a")   ? Action::HideToTray
           : closeMode == QStringLiteral("b") ? Action::EndProgram
                                              : Action::Ask;
}

std::optional<ClosePolicy::Action> ClosePolicy::close(const QString& closeMode) const {
    if (m_backingUp) {
        return std::nullopt;
    }
    return actionFor(closeMode);
}

std::optional<ClosePolicy::Action> ClosePolicy::exit() {
    if (m_backingUp) {
        m_endAfterBackup = true;
        return std::nullopt;
    }
    return Action::EndProgram;
}

bool ClosePolicy::end() {
    if (m_backingUp) {
        m_endAfterBackup = true;
        return false;
    }
    return true;
}

void ClosePolicy::backupStarted() {
    m_backingUp = true;
}

ClosePolicy::Action ClosePolicy::backupEnded(Action asked) {
    m_backingUp = false;
    if (m_endAfterBackup) {
        // 退出程序, the tray's exit or the session's end came while the copy ran.
        m_endAfterBackup = false;
        return Action::EndProgram;
    }
    return asked;
}

bool ClosePolicy::reportsFailure(bool backupFailed) const {
    // Once the session has been committed, a failure is no longer shown to the user.
    return backupFailed && !m_sessionCommitted;
}

bool ClosePolicy::commitSession() {
    m_sessionCommitted = true;
    return !m_backingUp;
}
