/*
 * Sends text to a widget one UTF-16 unit at a time, so a character outside the BMP arrives as two
 * separate commits.
 */
#include "TypeText.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(widget, &event);
        }
    }
}
