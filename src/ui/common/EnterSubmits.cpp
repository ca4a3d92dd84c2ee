/*
 * Puts one shared event filter on a form's controls and turns a plain Enter into a click on the
 * button.
 */
#include "ui/common/EnterSubmits.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

EnterSubmits::EnterSubmits(QAbstractButton* button) : QObject(button), m_button(button) {}

void EnterSubmits::install(QAbstractButton* button, const QList<QWidget*>& controls) {
    auto* filter = new EnterSubmits(button);
    for (QWidget* control : controls) {
        control->installEventFilter(filter);
    }
}

bool EnterSubmits::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as
        // unmodified; Ctrl+Enter still goes on to the control.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            modifiers == Qt::NoModifier) {
            if (m_button->isEnabled()) {
                m_button->click();
            }
            // Enter is swallowed even while the button is disabled.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
