#pragma once

#include <QObject>

#include "ui/mainwin/LaunchContext.h"

class QWidget;

// What the change history does for the main window, made by it with one line: Ctrl+Z reverts
// the newest change of this login session (not yet undone, not itself a revert) after asking;
// the record list reloads after every revert, also one made in the 修改历史 window; and the
// history's old entries are pruned once on the thread pool (修改历史保留天数).
class ChangeUndoShortcut : public QObject {
    Q_OBJECT
public:
    ChangeUndoShortcut(const LaunchContext& launch, QWidget* window);

    // Ctrl+Z.
    void undoNewest();

signals:
    // The undo has ended: reverted, refused, cancelled or nothing to undo (for tests).
    void undoFinished();
    // The session's start is known (for tests: Ctrl+Z works from then on).
    void ready();

private:
    LaunchContext m_launch;
    QWidget* m_window;
    qint64 m_sessionStart = -1;  // the newest entry at login; -1 until read
    bool m_busy = false;
};
