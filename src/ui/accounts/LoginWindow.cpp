#include "accounts/LoginWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/AppIcon.h"
#include "common/Prompter.h"
#include "startup/AppContext.h"
#include "startup/Startup.h"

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

}  // namespace

LoginWindow::LoginWindow(AppContext& context, Prompter& prompter, const QString& executablePath,
                         QWidget* parent)
    : QWidget(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Orlwen记账本"));
    setWindowIcon(appIcon());
    resize(479, 314);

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
}

void LoginWindow::buildLoginTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(captionLabel(QStringLiteral("简易的流水账记录软件")));
    auto* form = new QFormLayout;
    m_accountList = new QComboBox;
    m_accountList->setObjectName(QStringLiteral("accountList"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("loginPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("账户名："), m_accountList);
    form->addRow(QStringLiteral("密  码："), m_password);
    layout->addLayout(form);
    auto* row = new QHBoxLayout;
    m_remember = new QCheckBox(QStringLiteral("记住密码"));
    m_remember->setObjectName(QStringLiteral("rememberPassword"));
    m_loginButton = new QPushButton(QStringLiteral("登录账本"));
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setEnabled(false);  // logging in comes with the accounts work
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
    m_newPassword = new QLineEdit;
    m_newPassword->setObjectName(QStringLiteral("newPassword"));
    m_newPassword->setEchoMode(QLineEdit::Password);
    m_confirmPassword = new QLineEdit;
    m_confirmPassword->setObjectName(QStringLiteral("confirmPassword"));
    m_confirmPassword->setEchoMode(QLineEdit::Password);
    m_question = new QComboBox;
    m_question->setObjectName(QStringLiteral("newQuestion"));
    m_question->setEditable(true);
    m_question->addItems({QStringLiteral("Orlwen记账本的作者是谁"),
                          QStringLiteral("Orlwen记账本的官网是多少"),
                          QStringLiteral("我的出生地是哪里"), QStringLiteral("我最喜欢听的歌"),
                          QStringLiteral("我最爱看的书"), QStringLiteral("我的电话")});
    m_question->setCurrentIndex(-1);
    m_answer = new QLineEdit;
    m_answer->setObjectName(QStringLiteral("newAnswer"));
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
    m_addButton->setEnabled(false);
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
    m_recoverButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_recoverButton);
    layout->addLayout(buttons);
    layout->addStretch();
    m_tabs->addTab(page, QStringLiteral("取回密码"));
}

void LoginWindow::loadAccountList() {
    RecordSet rs =
        m_context.ledgerDb().query(QStringLiteral("select * from admin_brov order by name asc"));
    rs.count();
    m_accountList->clear();
    rs.next();
    while (!rs.eof()) {
        m_accountList->addItem(rs.text(QStringLiteral("name")));
        rs.next();
    }
    rs.close();
    if (m_accountList->count() > 0) {
        m_accountList->setCurrentIndex(0);
    } else {
        m_tabs->setCurrentIndex(1);
    }
}
