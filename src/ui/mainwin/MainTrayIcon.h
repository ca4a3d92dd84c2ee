#pragma once

#include <QSystemTrayIcon>

#include <functional>

class QMenu;
class QWidget;

// The main window's tray icon with the window menu. A click shows the window hidden in the tray
// (or minimised) and puts a shown one away; a double click shows it. Neither does anything while
// busy() says the window shows a backup's progress. trayAvailable says whether the desktop shows
// a system tray.
class MainTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    MainTrayIcon(QWidget* window, QMenu* menu, std::function<bool()> busy,
                 std::function<bool()> trayAvailable);

    // Hides the window to the tray; without a system tray (or without this icon shown) it is
    // minimised instead, since a hidden window without a tray icon could never be shown again.
    void putAway();

private:
    void activate(ActivationReason reason);

    QWidget* m_window;
    std::function<bool()> m_busy;
    std::function<bool()> m_trayAvailable;
};
