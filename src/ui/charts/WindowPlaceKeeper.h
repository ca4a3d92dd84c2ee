#pragma once

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;
class SettingsStore;

// Keeps where a top-level window was: restore() opens it at the place and size it had when it
// was last closed (set.ini, see WindowPlace), brought back inside the screen's free area; each
// close writes its place (the unmaximized one) again.
class WindowPlaceKeeper : public QObject {
    Q_OBJECT
public:
    WindowPlaceKeeper(QWidget& window, const SettingsStore& settings, QString key);

    // Puts the window at its saved place; leaves it as it is without one.
    void restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    const SettingsStore& m_settings;
    QString m_key;
};
