#pragma once

#include <QDialog>

#include "core/accounts/AccountService.h"

class AppContext;
class Prompter;
class QLineEdit;
class QPushButton;

// The password gate in front of protected operations. The asking window sets the context's
// pendingOperation and opens this window modally. A correct password for the logged-in account
// emits unlocked() and closes the window when the pending code is 1 (super management, resumed
// by the advanced-settings window) or 11 to 20 (resumed by the main window's pending-operation
// timer, which the main window starts from unlocked()). Wrong passwords are counted in the
// context's failedUnlocks for the whole run; from the sixth on, each one also closes the gate.
// Closing the window any other way runs nothing. The password is checked on a worker: while a
// check runs, "解 锁" is disabled and further clicks are ignored. A check that cannot read the
// ledger (another program holds it) says so and counts nothing.
class LedgerUnlockWindow : public QDialog {
    Q_OBJECT
public:
    LedgerUnlockWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* passwordBox() const { return m_password; }
    QPushButton* unlockButton() const { return m_unlockButton; }

signals:
    // The password was right and the pending operation may run now (exactly once per entry).
    void unlocked();

private:
    void unlock();
    void checked(AccountService::Lookup lookup);

    AppContext& m_context;
    Prompter& m_prompter;
    bool m_checkRunning = false;
    QLineEdit* m_password = nullptr;
    QPushButton* m_unlockButton = nullptr;
};
