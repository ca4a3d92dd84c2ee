/*
 * Runs start-up while the window is being built, then starts two jobs on the context's thread
 * pool: one lists the account names, the other checks the ledger's integrity. Each button handler
 * copies what its boxes hold into a further job, and a second function applies the result to the
 * widgets, so the jobs touch no widget. Adding an account and recovering a password both end on
 * the login tab with the password box filled. A login waits for the integrity result, sets the
 * account in the context and then leaves the hand-over to a short timer.
 */
#include "ui/accounts/LoginWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/accounts/AccountService.h"
#include "core/common/AsyncTask.h"
#include "core/common/LatestRun.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "ui/common/AppIcon.h"
#include "ui/common/EnterSubmits.h"
#include "ui/common/PasswordEdit.h"
#include "ui/common/Prompter.h"

namespace {

QLabel* noteLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #808080;"));
    return label;
}

QLabel* captionLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
    return label;
}

// A login as its worker saw it: a damaged ledger is not looked into.
struct LoginOutcome {
    // When true, check keeps its default value and says nothing about the account, so the result
    // handler must test this first.
    bool ledgerDamaged = false;
    AccountService::LoginCheck check;
};

}  // namespace

// Builds the tabs before start-up runs, because the steps after it fill and focus their boxes.
// When start-up is refused the constructor returns early with m_startupOk still false: no account
// list is loaded and no integrity check starts, so m_integrity stays an invalid future.
LoginWindow::LoginWindow(AppContext& context, Prompter& prompter, const QString& executablePath,
                         QWidget* parent)
    : QWidget(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Orlwen记账本"));
    setWindowIcon(appIcon());
    resize(479, 314);

    // The timeout comes from the event loop, after the login's result handler has returned. A
    // receiver that deletes this window on loginSucceeded therefore does not destroy it while that
    // handler is still running. Single shot, so one start gives one timeout.
    m_handOverTimer = new QTimer(this);
    m_handOverTimer->setObjectName(QStringLiteral("handOverTimer"));
    m_handOverTimer->setSingleShot(true);
    m_handOverTimer->setInterval(10);
    connect(m_handOverTimer, &QTimer::timeout, this, &LoginWindow::handOver);

    m_tabs = new QTabWidget(this);
    buildLoginTab();
    buildAddTab();
    buildRecoverTab();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    switch (Startup::run(m_context, executablePath)) {
        case Startup::Result::LocationRefused:
            m_prompter.prompt(this, Prompter::Icon::None, Prompter::kRemindTitle,
                              QStringLiteral("为了避免数据丢失，请解压后再使用本软件！\r\n"
                                             "如果软件已解压，请更换一个位置再使用。"),
                              QMessageBox::Ok);
            return;
        case Startup::Result::OpenFailed:
            m_prompter.prompt(this, Prompter::Icon::Error, Prompter::kFailureTitle,
                              QStringLiteral("数据库打开失败！请检查是否已被杀毒软件误杀了？"),
                              QMessageBox::Ok);
            return;
        case Startup::Result::Ok:
            break;
    }
    m_startupOk = true;
    loadAccountList();
    focusWhereTheUserTypes();
    checkLedgerIntegrity();
}

// The indexes follow the order in which the constructor builds the tabs: 0 is the login, 1 adds an
// account, 2 recovers a password. Reordering the build calls would break the numbers here and in
// the setCurrentIndex calls. On tab 2 the focus stays where it is.
void LoginWindow::focusWhereTheUserTypes() {
    if (m_tabs->currentIndex() == 1) {
        m_newName->setFocus();
    } else if (m_tabs->currentIndex() == 0) {
        // A filled password box (remembered, just created or recovered) leaves only the login.
        if (m_password->text().isEmpty()) {
            m_password->setFocus();
        } else {
            m_loginButton->setFocus();
        }
    }
}

void LoginWindow::checkLedgerIntegrity() {
    // Reading every page takes tenths of a second for a large ledger (seconds when the file is
    // not cached), so it runs while the user types the password; a login waits for its result.
    AppContext* context = &m_context;
    // Kept in a member so that logIn can give its worker a copy to wait on. The watcher below only
    // serves the message to the user.
    m_integrity = QtConcurrent::run(&m_context.threadPool(),
                                    [context] { return Startup::checkLedgerIntegrity(*context); });
    auto* watcher = new QFutureWatcher<Database::Integrity>(this);
    // Connected before setFuture, so that even a check which is already finished by then gets its
    // result handled.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // The deletion waits for the event loop, so the watcher's result can still be read below.
        watcher->deleteLater();
        // Only Damaged stops the user; any other result passes without a message.
        if (watcher->result() != Database::Integrity::Damaged) {
            return;
        }
        // Nothing of a damaged ledger is opened: a login would show wrong records and totals.
        m_prompter.prompt(this, Prompter::Icon::Error, Prompter::kFailureTitle,
                          Startup::kDamagedLedgerText, QMessageBox::Ok);
        close();
    });
    watcher->setFuture(m_integrity);
}

void LoginWindow::buildLoginTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(captionLabel(QStringLiteral("简易的流水账记录软件")));
    auto* form = new QFormLayout;
    m_accountList = new QComboBox;
    m_accountList->setObjectName(QStringLiteral("accountList"));
    m_password = new PasswordEdit(QStringLiteral("loginPassword"));
    form->addRow(QStringLiteral("账户名："), m_accountList);
    form->addRow(QStringLiteral("密  码："), m_password);
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    m_remember = new QCheckBox(QStringLiteral("记住密码"));
    m_remember->setObjectName(QStringLiteral("rememberPassword"));
    m_loginButton = new QPushButton(QStringLiteral("登录账本"));
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    // activated is sent when the user picks an entry, not when code calls setCurrentIndex. Code
    // that selects an account must therefore load the remembered password itself, as
    // showAccountList does, or set another one, as recoverPassword does.
    connect(m_accountList, &QComboBox::activated, this, &LoginWindow::loadRememberedPassword);
    EnterSubmits::install(m_loginButton, {m_accountList, m_password, m_remember, m_loginButton});
    row->addWidget(m_remember);
    row->addStretch();
    row->addWidget(m_loginButton);
    layout->addLayout(row);
    layout->addStretch();
    m_tabs->addTab(page, QStringLiteral("登录账本"));
}

void LoginWindow::buildAddTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(captionLabel(QStringLiteral("可以添加无限个账户（账本）")));
    auto* grid = new QGridLayout;
    m_newName = new QLineEdit;
    m_newName->setObjectName(QStringLiteral("newName"));
    m_newPassword = new PasswordEdit(QStringLiteral("newPassword"));
    m_confirmPassword = new PasswordEdit(QStringLiteral("confirmPassword"));
    m_question = new QComboBox;
    m_question->setObjectName(QStringLiteral("newQuestion"));
    // Editable, so that a question of the user's own can be typed instead of one from the list.
    m_question->setEditable(true);
    // Enter submits the form; it does not add the typed question to the list.
    m_question->setInsertPolicy(QComboBox::NoInsert);
    m_question->addItems(AccountService::securityQuestions());
    // Index -1 selects nothing and empties the text. Without it the first listed question would
    // stand there as if the user had chosen it.
    m_question->setCurrentIndex(-1);
    m_answer = new QLineEdit;
    m_answer->setObjectName(QStringLiteral("newAnswer"));
    // One entry for each form row, in the order shown. The loop puts label, field and note into
    // columns 0, 1 and 2, so a new field needs only a new entry here and a place in the Enter list
    // below.
    const struct {
        const char16_t* label;
        QWidget* field;
        const char16_t* note;
    } rows[] = {
        {u"账 户 名：", m_newName, u"20个字符以内"},
        {u"登录密码：", m_newPassword, u"不超过16个字符"},
        {u"确认密码：", m_confirmPassword, u""},
        {u"密保问题：", m_question, u"不超过30个字符"},
        {u"密保答案：", m_answer, u"不超过30个字符"},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf16(row.label)), r, 0);
        grid->addWidget(row.field, r, 1);
        grid->addWidget(noteLabel(QString::fromUtf16(row.note)), r, 2);
        ++r;
    }
    layout->addLayout(grid);
    m_addButton = new QPushButton(QStringLiteral("确定添加"));
    m_addButton->setObjectName(QStringLiteral("addButton"));
    connect(m_addButton, &QPushButton::clicked, this, &LoginWindow::addAccount);
    // The question box's inner line edit is a widget of its own, so it is listed beside the combo
    // box.
    EnterSubmits::install(m_addButton, {m_newName, m_newPassword, m_confirmPassword, m_question,
                                        m_question->lineEdit(), m_answer, m_addButton});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_addButton);
    layout->addLayout(buttons);
    layout->addStretch();
    m_tabs->addTab(page, QStringLiteral("添加账户"));
}

void LoginWindow::buildRecoverTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(captionLabel(QStringLiteral("Orlwen官网：") +
                                   QStringLiteral(ORLWEN_SITE_URL) +
                                   QStringLiteral(" （Tesmor）")));
    auto* form = new QFormLayout;
    m_recoverName = new QLineEdit;
    m_recoverName->setObjectName(QStringLiteral("recoverName"));
    // The question is typed, not picked from the list of the add tab. It is passed on exactly as
    // typed: recoverPassword runs withoutSpaces over the name and the answer only.
    m_recoverQuestion = new QLineEdit;
    m_recoverQuestion->setObjectName(QStringLiteral("recoverQuestion"));
    m_recoverAnswer = new QLineEdit;
    m_recoverAnswer->setObjectName(QStringLiteral("recoverAnswer"));
    form->addRow(QStringLiteral("账 户 名："), m_recoverName);
    form->addRow(QStringLiteral("密保问题："), m_recoverQuestion);
    form->addRow(QStringLiteral("密保答案："), m_recoverAnswer);
    layout->addLayout(form);
    m_recoverButton = new QPushButton(QStringLiteral("确定取回"));
    m_recoverButton->setObjectName(QStringLiteral("recoverButton"));
    connect(m_recoverButton, &QPushButton::clicked, this, &LoginWindow::recoverPassword);
    EnterSubmits::install(m_recoverButton,
                          {m_recoverName, m_recoverQuestion, m_recoverAnswer, m_recoverButton});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_recoverButton);
    layout->addLayout(buttons);
    layout->addStretch();
    m_tabs->addTab(page, QStringLiteral("取回密码"));
}

void LoginWindow::loadAccountList() {
    // The empty text means that no password is imposed: the box keeps the remembered one that
    // showAccountList puts there.
    loadAccountList(QString());
}

void LoginWindow::loadAccountList(const QString& password) {
    // Read on a worker, so another program holding the ledger does not freeze the window; the
    // newest load wins, and the login form waits for it (nothing typed meanwhile is replaced).
    setLoginFormEnabled(false);
    AppContext* context = &m_context;
    m_accountLoad.start(
        m_context.threadPool(), this,
        [context](std::stop_token) { return AccountService(context->ledgerDb()).accountNames(); },
        [this, password](const QStringList& names) {
            // The order of these steps matters. showAccountList overwrites the password box with
            // the remembered password, so a password given by addAccount goes in after it. The
            // form is enabled before the focus is set, because a disabled widget cannot take the
            // focus. The signal comes last, when the form is ready for use.
            showAccountList(names);
            if (!password.isEmpty()) {
                m_password->setText(password);
            }
            setLoginFormEnabled(true);
            focusWhereTheUserTypes();
            emit accountListLoaded();
        });
}

// Covers the login tab's fields only. The other two tabs stay usable while the account list is
// read.
void LoginWindow::setLoginFormEnabled(bool enabled) {
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_accountList, m_password, m_remember, m_loginButton}) {
        field->setEnabled(enabled);
    }
}

// Rebuilds the list and selects an account by name, because a new account can stand anywhere in
// it. With the names A, B and C and B just added, findText gives 1 and B is selected. Were B not
// in the list, findText would give -1 and qMax would turn that into 0, the first account.
void LoginWindow::showAccountList(const QStringList& names) {
    m_accountList->clear();
    m_accountList->addItems(names);
    int index = 0;
    if (m_justAdded) {
        index = qMax(0, m_accountList->findText(m_addedName));
    }
    // With no accounts there is no row 0 to select, so the index is -1 and the current text is
    // empty. The test below then leads to the add tab.
    m_accountList->setCurrentIndex(m_accountList->count() > 0 ? index : -1);
    if (!m_accountList->currentText().isEmpty()) {
        loadRememberedPassword();
    } else {
        m_tabs->setCurrentIndex(1);
    }
}

void LoginWindow::loadRememberedPassword() {
    const QString password =
        m_remembered.load(m_context.settingsStore(), m_accountList->currentText());
    m_password->setText(password);
    // load gives an empty text when nothing is remembered, so the tick follows from the text and
    // needs no second lookup.
    m_remember->setChecked(!password.isEmpty());
}

// Checks the password on a worker and, when it is right, sets the account in the context and
// starts the hand-over timer. A click is ignored without a message when the name or the password
// is empty, while a check or a list load runs, and once the window has handed over.
void LoginWindow::logIn() {
    const QString name = m_accountList->currentText();
    const QString password = m_password->text();
    // One check at a time: a second click while one runs would only race it for login.ini.
    if (name.isEmpty() || password.isEmpty() || m_loginRunning || m_handedOver ||
        m_accountLoad.isRunning()) {
        return;
    }
    m_loginRunning = true;
    const bool remember = m_remember->isChecked();
    AppContext* context = &m_context;
    // The worker gets its own copies of this object and of the future, so it reads no member of
    // the window while the window thread goes on using them.
    const RememberedPassword remembered = m_remembered;
    const QFuture<Database::Integrity> integrity = m_integrity;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, remembered, name, password, remember, integrity]() mutable {
            // An invalid future means that no integrity check was started, and there is nothing to
            // wait for. On a valid one, result() blocks until the check has ended; that holds up
            // this worker and not the window.
            if (integrity.isValid() && integrity.result() == Database::Integrity::Damaged) {
                // The integrity check's own result tells the user; nothing is logged in.
                return LoginOutcome{true, {}};
            }
            const AccountService::LoginCheck check =
                AccountService(context->ledgerDb()).loginCheck(name, password);
            // Saved only once the password is proved, so a mistyped one does not replace what is
            // remembered. The state of the tick box goes along even when it is off, so that save
            // learns of that too.
            if (check.lookup == AccountService::Lookup::Found) {
                remembered.save(context->settingsStore(), name, password, remember);
            }
            return LoginOutcome{false, check};
        },
        [this, name](const LoginOutcome& outcome) {
            // Cleared first, because the paths below return early and each of them must leave the
            // button usable for another try.
            m_loginRunning = false;
            if (outcome.ledgerDamaged) {
                return;
            }
            const AccountService::LoginCheck& check = outcome.check;
            switch (check.lookup) {
                case AccountService::Lookup::Busy:
                    m_prompter.remind(this, AccountService::kLedgerBusy);
                    return;
                case AccountService::Lookup::NotFound:
                    m_prompter.remind(this, QStringLiteral("登录账本失败，请检查密码是否正确！？"));
                    return;
                case AccountService::Lookup::Found:
                    break;
            }
            // The name is the one captured at the click, not the one the list shows now, so name
            // and id belong to the same account even if the selection changed during the check.
            // The context is set before the timer starts, since handOver passes no account along.
            m_context.setLoggedIn(name, check.id);
            m_handOverTimer->start();
        });
}

void LoginWindow::handOver() {
    if (m_handedOver) {
        return;
    }
    // Set before the signal, because a receiver may delete this window: after the emit no member
    // may be touched. From here on logIn ignores clicks as well.
    m_handedOver = true;
    emit loginSucceeded();
}

// Checks the form on the window thread, creates the account on a worker and then returns to the
// login tab with the new account selected. The texts from withoutSpaces are written back into the
// boxes, so the user sees the name, password and answer that are submitted.
void LoginWindow::addAccount() {
    m_newName->setText(AccountService::withoutSpaces(m_newName->text()));
    m_newPassword->setText(AccountService::withoutSpaces(m_newPassword->text()));
    m_answer->setText(AccountService::withoutSpaces(m_answer->text()));
    // The values go in by position and are all strings, so a swapped pair would still compile. The
    // copy also serves the result handler, which must use what was submitted and not what the
    // boxes hold by then.
    const AccountService::NewAccount form{m_newName->text(), m_newPassword->text(),
                                          m_confirmPassword->text(), m_question->currentText(),
                                          m_answer->text()};
    const QString problem = AccountService::newAccountProblem(form);
    // A non-empty text is the message itself. Nothing has been sent to a worker yet, and the boxes
    // keep their contents for correction.
    if (!problem.isEmpty()) {
        m_prompter.remind(this, problem);
        return;
    }
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, form] { return AccountService(context->ledgerDb()).createAccount(form); },
        [this, form](AccountService::CreateResult result) {
            // The failure cases return with the tab and its boxes unchanged, so the user can
            // correct an entry and submit again.
            switch (result) {
                case AccountService::CreateResult::NameTaken:
                    m_prompter.remind(this, QStringLiteral("该账户名已存在，请换个名称重新添加。"));
                    return;
                case AccountService::CreateResult::InsertFailed:
                    m_prompter.remind(
                        this, QStringLiteral("添加账户失败，请检查是否被杀毒软件误拦截了？"));
                    return;
                case AccountService::CreateResult::Busy:
                    m_prompter.remind(this, AccountService::kLedgerBusy);
                    return;
                case AccountService::CreateResult::Created:
                    break;
            }
            m_prompter.congratulate(this, QStringLiteral("添加账户成功！"));
            // Both members are set before the reload, because showAccountList reads them when the
            // names arrive. The tab is switched before it too, so that the focus goes to the login
            // form and not back to the name box.
            m_justAdded = true;
            m_addedName = form.name;
            m_tabs->setCurrentIndex(0);
            loadAccountList(form.password);
        });
}

// Has a worker check the answer and replace the password, then shows the temporary one and puts it
// into the login box. A click with an empty box is ignored without a message.
void LoginWindow::recoverPassword() {
    m_recoverName->setText(AccountService::withoutSpaces(m_recoverName->text()));
    m_recoverAnswer->setText(AccountService::withoutSpaces(m_recoverAnswer->text()));
    const QString name = m_recoverName->text();
    const QString question = m_recoverQuestion->text();
    const QString answer = m_recoverAnswer->text();
    if (name.isEmpty() || question.isEmpty() || answer.isEmpty() || m_recoveryRunning) {
        return;
    }
    // Each recovery replaces the password. Two running at once (a double click) would show
    // two temporary passwords, and the box could end up holding the one that was overwritten.
    m_recoveryRunning = true;
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, name, question, answer] {
            return AccountService(context->ledgerDb())
                .recoverPassword(name, question, answer, AccountService::uptimeMilliseconds());
        },
        [this, name](const AccountService::Recovery& recovery) {
            // Released before the result is looked at, so a failed recovery can be tried again.
            m_recoveryRunning = false;
            switch (recovery.result) {
                case AccountService::Recovery::NoMatch:
                    m_prompter.remind(this, QStringLiteral("您输入的账户名不存在或者密保问答不正确"
                                                           "！请想好后重新输入。"));
                    return;
                case AccountService::Recovery::UpdateFailed:
                    m_prompter.remind(
                        this, QStringLiteral("修改密码失败！请检查是否被杀毒软件误拦截了？"));
                    return;
                case AccountService::Recovery::Busy:
                    m_prompter.remind(this, AccountService::kLedgerBusy);
                    return;
                case AccountService::Recovery::Reset:
                    break;
            }
            m_prompter.remind(
                this, QStringLiteral("输入正确！给您随机密码：") + recovery.temporaryPassword +
                          QStringLiteral("\r\n\r\n请登录账本后及时修改个易记的新密码！"));
            m_tabs->setCurrentIndex(0);
            const int index = m_accountList->findText(name);
            // findText gives -1 for a name that is not in the list. Passing that on would clear
            // the selection, so it is skipped.
            if (index >= 0) {
                m_accountList->setCurrentIndex(index);
            }
            // Set after the selection. setCurrentIndex does not send activated, so no remembered
            // password is loaded over the temporary one.
            m_password->setText(recovery.temporaryPassword);
            focusWhereTheUserTypes();
        });
}
