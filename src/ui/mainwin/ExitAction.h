#pragma once

#include <QAction>

class QWidget;

// "退出程序" with the desktop's key Ctrl+Q: the main window's own way to end the program, as the
// close prompt's 退出程序 ends it (the log entry, the backup, then the end), whatever the close
// mode. Where the close button only hides or minimises (close mode "a", or no system tray), it is
// the way out. The action is added to the window, so its key works while no menu is open, and
// only while the main window is the active one: another window's unsaved input is not ended by
// a key pressed in it.
class ExitAction : public QAction {
    Q_OBJECT
public:
    explicit ExitAction(QWidget* window);
};
