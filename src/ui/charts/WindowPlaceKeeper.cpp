#include "ui/charts/WindowPlaceKeeper.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <utility>

#include "core/charts/WindowPlace.h"
#include "core/store/SettingsStore.h"

namespace {

// What a window frame adds to the window's size, taken before the frame exists.
constexpr QSize kFrameExtra(8, 38);

}  // namespace

WindowPlaceKeeper::WindowPlaceKeeper(QWidget& window, const SettingsStore& settings, QString key)
    : QObject(&window), m_window(window), m_settings(settings), m_key(std::move(key)) {
    window.installEventFilter(this);
}

void WindowPlaceKeeper::restore() {
    const std::optional<QRect> saved = WindowPlace::parse(m_settings.readSetting(m_key, QString()));
    const QScreen* screen = m_window.screen();
    if (screen == nullptr) {
        return;
    }
    if (const auto place = WindowPlace::restored(saved, screen->availableGeometry(), kFrameExtra)) {
        m_window.setGeometry(*place);
    }
}

bool WindowPlaceKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Close) {
        // The next window opens where this one was, at its size.
        const QRect place = m_window.isMaximized() || m_window.isFullScreen()
                                ? m_window.normalGeometry()
                                : m_window.geometry();
        m_settings.writeSetting(m_key, WindowPlace::text(place));
    }
    return QObject::eventFilter(watched, event);
}
