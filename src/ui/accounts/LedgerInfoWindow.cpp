/*
 * Shows a modal form for changing the ledger's name, password and security question, and saves it
 * through AccountService. The account row is read on a worker as the window opens and kept in
 * m_accountRow, which serves both the filling of the stored question and the save. m_working marks
 * a running read or save and holds back a new save; m_saving marks a save alone and keeps the
 * window from being dismissed.
 */
#include "ui/accounts/LedgerInfoWindow.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/AsyncTask.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/PasswordEdit.h"
#include "ui/common/Prompter.h"

LedgerInfoWindow::LedgerInfoWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("修改账本信息"));
    setWindowIcon(appIcon());
    setModal(true);
    resize(278, 321);

    m_name = new QLineEdit(m_context.loggedInName());
    m_name->setObjectName(QStringLiteral("infoName"));
    m_oldPassword = new PasswordEdit(QStringLiteral("infoOldPassword"));
    // Lets eventFilter() see the focus leave this field, the moment the old password is compared.
    m_oldPassword->installEventFilter(this);
    m_newPassword = new PasswordEdit(QStringLiteral("infoNewPassword"));
    m_confirmPassword = new PasswordEdit(QStringLiteral("infoConfirmPassword"));
    m_question = new QComboBox;
    m_question->setObjectName(QStringLiteral("infoQuestion"));
    m_question->setEditable(true);
    m_question->addItems(AccountService::securityQuestions());
    // Opens with no question chosen, rather than the first of the list, which addItems() would
    // select.
    m_question->setCurrentIndex(-1);
    m_answer = new QLineEdit;
    m_answer->setObjectName(QStringLiteral("infoAnswer"));
    m_saveButton = new QPushButton(QStringLiteral("确定修改"));
    m_saveButton->setObjectName(QStringLiteral("infoSaveButton"));
    // Push buttons in a QDialog are auto-default, so Enter in a text field would otherwise press
    // this one and start a save.
    m_saveButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, &LedgerInfoWindow::save);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    const struct {
        const char16_t* label;
        QWidget* field;
    } rows[] = {
        {u"账 户 名：", m_name},        {u"原 密 码：", m_oldPassword},
        {u"新的密码：", m_newPassword}, {u"确认密码：", m_confirmPassword},
        {u"密保问题：", m_question},    {u"密保答案：", m_answer},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf16(row.label)), r, 0);
        grid->addWidget(row.field, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    buttons->addStretch();
    // The fields and labels were made without a parent; adding the grid and the button row to the
    // window's layout gives them to the dialog, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    // Comes last because it disables m_saveButton, which has to exist by then.
    readAccountRow();
}

void LedgerInfoWindow::readAccountRow() {
    // Read on a worker, so another program holding the ledger does not freeze the window;
    // "确定修改" waits for it.
    m_working = true;
    m_saveButton->setEnabled(false);
    // The worker gets the context pointer and the id by value and does not touch the window, whose
    // widgets belong to the GUI thread.
    AppContext* context = &m_context;
    const int accountId = m_context.loggedInId();
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, accountId] { return AccountService(context->ledgerDb()).accountRow(accountId); },
        [this](const AccountService::AccountRow& row) {
            m_accountRow = row;
            m_working = false;
            m_saveButton->setEnabled(true);
            emit accountRowRead();
        });
}

// Escape and the window's close button both end here, so ignoring the call keeps the dialog open
// during a save. The first read does not set m_saving, and the window can be closed while it runs.
void LedgerInfoWindow::reject() {
    if (!m_saving) {
        QDialog::reject();
    }
}

bool LedgerInfoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_oldPassword && event->type() == QEvent::FocusOut) {
        fillStoredQuestion();
    }
    // The event is passed on in any case, so the field still handles its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// Works from the row in memory without reading the ledger. A match replaces whatever stands in the
// question and answer fields; otherwise they are left as they are.
void LedgerInfoWindow::fillStoredQuestion() {
    if (AccountService::oldPasswordMatches(m_accountRow, m_oldPassword->text())) {
        m_question->setCurrentText(m_accountRow.question);
        m_answer->setText(m_accountRow.answer);
    }
}

void LedgerInfoWindow::save() {
    if (m_working) {
        return;
    }
    // The texts are copied here, on the GUI thread, because the worker may not read widgets.
    const AccountService::LedgerInfoChange change{m_name->text(),
                                                  m_oldPassword->text(),
                                                  m_newPassword->text(),
                                                  m_confirmPassword->text(),
                                                  m_question->currentText(),
                                                  m_answer->text()};
    // What the worker hands back: the row it used, possibly read anew, and the message to show. An
    // empty problem means the change was made.
    struct Outcome {
        AccountService::AccountRow row;
        QString problem;
    };
    // The checks and the change read and write the ledger: on a worker, the button waiting and
    // the window staying open until the change is told and logged.
    m_working = true;
    m_saving = true;
    m_saveButton->setEnabled(false);
    AppContext* context = &m_context;
    const int accountId = m_context.loggedInId();
    const AccountService::AccountRow row = m_accountRow;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, accountId, row, change] {
            AccountService accounts(context->ledgerDb());
            Outcome outcome{row, QString()};
            // The row could not be read when the window opened (a busy ledger): try again now.
            if (outcome.row.readFailed) {
                outcome.row = accounts.accountRow(accountId);
            }
            outcome.problem = accounts.changeLedgerInfo(accountId, outcome.row, change);
            // A refused change leaves no entry in the operation log.
            if (outcome.problem.isEmpty()) {
                writeLogEntry(*context, QStringLiteral("修改设置"), QStringLiteral("修改账本信息"));
            }
            return outcome;
        },
        [this, change](const Outcome& outcome) {
            // Keeps a row that was read anew, so the next attempt and fillStoredQuestion() can use
            // it.
            m_accountRow = outcome.row;
            m_working = false;
            m_saving = false;
            m_saveButton->setEnabled(true);
            // After a refusal the window stays open with its fields untouched, and the button is
            // enabled again for another try.
            if (!outcome.problem.isEmpty()) {
                m_prompter.remind(this, outcome.problem);
                emit saveFinished();
                return;
            }
            // The name held in the context changes after the ledger has accepted it, so a refused
            // save leaves the old name in use.
            m_context.setLoggedInName(change.name);
            m_prompter.congratulate(this, QStringLiteral("修改信息成功！"));
            // accept() does not pass through reject(), so the guard on closing plays no part here.
            // saveFinished() follows it, as it also ends the refused path.
            accept();
            emit saveFinished();
        });
}
