#include "ui/mainwin/ExitAction.h"

#include <QKeySequence>
#include <QWidget>

ExitAction::ExitAction(QWidget* window) : QAction(QStringLiteral("退出程序"), window) {
    setObjectName(QStringLiteral("exitAction"));
    // Ctrl+Q on every desktop (QKeySequence::Quit has no key on some platforms).
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setShortcutContext(Qt::WindowShortcut);
    window->addAction(this);
}
