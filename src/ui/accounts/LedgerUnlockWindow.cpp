/*
 * Checks one password against the logged-in account and lets a pending operation continue. A click
 * goes to unlock(), which runs the lookup on a worker, and the result comes back to checked(),
 * which warns, counts a failure or closes the dialog. The failure count and the pending code live
 * in the context, so they outlast this window.
 */
#include "ui/accounts/LedgerUnlockWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/common/AsyncTask.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/PasswordEdit.h"
#include "ui/common/Prompter.h"

namespace {

// From this many wrong passwords in one run on, a wrong password also closes the gate.
constexpr int kWrongPasswordsBeforeClosing = 6;

// Codes 1, 11 and 20 resume, while 0, 10 and 21 do not.
bool resumesAfterUnlock(int code) {
    return code == 1 || (code > 10 && code <= 20);
}

}  // namespace

LedgerUnlockWindow::LedgerUnlockWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("账本身份验证"));
    setWindowIcon(appIcon());
    setModal(true);
    resize(463, 91);

    auto* label = new QLabel(QStringLiteral("请输入账本密码："));
    m_password = new PasswordEdit(QStringLiteral("unlockPassword"));
    m_unlockButton = new QPushButton(QStringLiteral("解 锁"));
    m_unlockButton->setObjectName(QStringLiteral("unlockButton"));
    m_unlockButton->setDefault(true);
    connect(m_unlockButton, &QPushButton::clicked, this, &LedgerUnlockWindow::unlock);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label);
    layout->addWidget(m_password, 1);
    layout->addWidget(m_unlockButton);
    m_password->setFocus();
}

void LedgerUnlockWindow::unlock() {
    if (m_checkRunning) {
        return;
    }
    m_checkRunning = true;
    m_unlockButton->setEnabled(false);
    // The worker gets copies of the texts and a pointer to the context, so it touches no widget.
    // The context must outlive the task.
    AppContext* context = &m_context;
    const QString name = m_context.loggedInName();
    const QString password = m_password->text();
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, name, password] {
            return AccountService(context->ledgerDb()).loginCheck(name, password).lookup;
        },
        [this](AccountService::Lookup lookup) {
            m_checkRunning = false;
            m_unlockButton->setEnabled(true);
            checked(lookup);
        });
}

void LedgerUnlockWindow::checked(AccountService::Lookup lookup) {
    if (!isVisible()) {
        return;  // closed while the check ran: nothing runs
    }
    switch (lookup) {
        case AccountService::Lookup::Busy:
            m_prompter.remind(this, AccountService::kLedgerBusy);
            m_password->setFocus();
            return;
        case AccountService::Lookup::NotFound:
            m_prompter.remind(this, QStringLiteral("密码输入错误！"));
            // The count is raised before it is compared. The fifth wrong password gives 5 < 6 and
            // returns the focus to the box; the sixth gives 6 < 6, which is false, so a second
            // message follows and the dialog is rejected.
            ++m_context.failedUnlocks;
            m_password->clear();
            if (m_context.failedUnlocks < kWrongPasswordsBeforeClosing) {
                m_password->setFocus();
            } else {
                m_prompter.remind(this, QStringLiteral("请想好密码后再重新输入！"));
                reject();
            }
            return;
        case AccountService::Lookup::Found:
            break;
    }
    // With another pending code a right password still closes the window as accepted, but without
    // the signal. The signal goes out before accept(), so directly connected receivers run while
    // the window is still open.
    if (resumesAfterUnlock(m_context.pendingOperation)) {
        emit unlocked();
    }
    accept();
}
