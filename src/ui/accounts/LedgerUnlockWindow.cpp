#include "ui/accounts/LedgerUnlockWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/accounts/AccountService.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"

namespace {

// Password boxes show each typed character as "*".
const QString kStarEcho = QStringLiteral("lineedit-password-character: 42;");

// From this many wrong passwords in one run on, a wrong password also closes the gate.
constexpr int kWrongPasswordsBeforeClosing = 6;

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
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("unlockPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(kStarEcho);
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
    AccountService accounts(m_context.ledgerDb());
    if (!accounts.passwordMatches(m_context.loggedInName(), m_password->text())) {
        m_prompter.remind(this, QStringLiteral("密码输入错误！"));
        ++m_context.failedUnlocks;
        m_password->clear();
        if (m_context.failedUnlocks < kWrongPasswordsBeforeClosing) {
            m_password->setFocus();
        } else {
            m_prompter.remind(this, QStringLiteral("请想好密码后再重新输入！"));
            reject();
        }
        return;
    }
    if (resumesAfterUnlock(m_context.pendingOperation)) {
        emit unlocked();
    }
    accept();
}
