#pragma once

#include <QWidget>

class AppContext;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The first window: start-up runs inside its creation, then it lists the ledger accounts.
// Tabs: "登录账本", "添加账户", "取回密码".
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    LoginWindow(AppContext& context, Prompter& prompter, const QString& executablePath,
                QWidget* parent = nullptr);

    // False when start-up ended the program (its message was shown); the caller then exits.
    bool startupSucceeded() const { return m_startupOk; }

    void loadAccountList();

    QTabWidget* tabs() const { return m_tabs; }

private:
    void buildLoginTab();
    void buildAddTab();
    void buildRecoverTab();

    AppContext& m_context;
    Prompter& m_prompter;
    bool m_startupOk = false;

    QTabWidget* m_tabs = nullptr;
    // 登录账本
    QComboBox* m_accountList = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QPushButton* m_loginButton = nullptr;
    // 添加账户
    QLineEdit* m_newName = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    QComboBox* m_question = nullptr;
    QLineEdit* m_answer = nullptr;
    QPushButton* m_addButton = nullptr;
    // 取回密码
    QLineEdit* m_recoverName = nullptr;
    QLineEdit* m_recoverQuestion = nullptr;
    QLineEdit* m_recoverAnswer = nullptr;
    QPushButton* m_recoverButton = nullptr;
};
