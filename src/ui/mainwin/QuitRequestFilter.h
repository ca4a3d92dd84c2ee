#pragma once

#include <QObject>

#include <functional>

// Hands the application's quit request to a function instead of Qt's default handling. A desktop
// session that ends (logging out, shutting down) asks the program to quit: on X11 the session
// manager's "die" message reaches the application as QEvent::Quit. Qt's default then asks every
// visible window to close and ends only when all agree, while a window hidden in the tray is not
// asked at all; the main window's close handling (which refuses the close, and may ask the user)
// is not what the end of the session wants. The filter watches the application object only and
// lives as long as its parent.
class QuitRequestFilter : public QObject {
    Q_OBJECT
public:
    QuitRequestFilter(std::function<void()> onQuit, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onQuit;
};
