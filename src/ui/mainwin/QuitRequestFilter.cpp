#include "ui/mainwin/QuitRequestFilter.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

QuitRequestFilter::QuitRequestFilter(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), m_onQuit(std::move(onQuit)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitRequestFilter::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of every object: only the
    // application's own quit request is taken, and it goes no further.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        m_onQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
