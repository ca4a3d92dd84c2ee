/*
 * Turns activations of the tray icon into showing or putting away the window. activate() asks the
 * busy callback first, then hides a shown window through putAway(), the same method that outside
 * callers use.
 */
#include "ui/mainwin/MainTrayIcon.h"

#include <QWidget>

#include <utility>

#include "ui/common/AppIcon.h"

MainTrayIcon::MainTrayIcon(QWidget* window, QMenu* menu, std::function<bool()> busy,
                           std::function<bool()> trayAvailable)
    : QSystemTrayIcon(appIcon(), window),
      m_window(window),
      m_busy(std::move(busy)),
      m_trayAvailable(std::move(trayAvailable)) {
    setObjectName(QStringLiteral("trayIcon"));
    // The tray icon does not take ownership of the menu, so the menu's owner has to keep it alive.
    setContextMenu(menu);
    connect(this, &QSystemTrayIcon::activated, this, &MainTrayIcon::activate);
}

void MainTrayIcon::putAway() {
    if (m_trayAvailable() && isVisible()) {
        m_window->hide();
    } else {
        m_window->showMinimized();
    }
}

void MainTrayIcon::activate(ActivationReason reason) {
    if (m_busy()) {
        return;  // the window shows the backup's progress until it ends
    }
    if (reason == Trigger) {
        if (m_window->isVisible() && !m_window->isMinimized()) {
            putAway();
        } else {
            m_window->showNormal();
            m_window->activateWindow();
        }
    } else if (reason == DoubleClick) {
        if (m_window->isMinimized()) {
            m_window->showNormal();
        } else {
            // show() keeps a maximised window maximised, where showNormal() would shrink it.
            m_window->show();
        }
        m_window->activateWindow();
    }
}
