/*
 * Answers a modal unlock window from inside its own event loop.
 */
#include "GateAnswer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ui/accounts/LedgerUnlockWindow.h"

void answerGate(const QString& password, bool* opened) {
    // The step that opens the gate blocks its caller, so the answer is queued beforehand and runs
    // once an event loop turns. The opened pointer must stay valid until then.
    QTimer::singleShot(0, [password, opened] {
        auto* gate = qobject_cast<LedgerUnlockWindow*>(QApplication::activeModalWidget());
        *opened = gate != nullptr;
        if (gate == nullptr) {
            return;
        }
        if (password.isNull()) {
            gate->close();
            return;
        }
        gate->passwordBox()->setText(password);
        gate->unlockButton()->click();
        // The password is checked on a worker; "解 锁" is enabled again when it has ended.
        QVERIFY(QTest::qWaitFor(
            [gate] { return !gate->isVisible() || gate->unlockButton()->isEnabled(); }));
        if (gate->isVisible()) {
            gate->reject();
        }
    });
}
