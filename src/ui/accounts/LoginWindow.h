#pragma once

#include <QFuture>
#include <QWidget>

#include "core/accounts/RememberedPassword.h"
#include "core/common/LatestRun.h"
#include "core/store/Database.h"

class AppContext;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

// The first window: start-up runs inside its creation, then it lists the ledger accounts.
// Tabs: "登录账本", "添加账户", "取回密码". Database work of the three buttons runs on workers;
// their results and messages are applied here on the window thread. Enter in a tab's boxes
// presses the tab's button.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    LoginWindow(AppContext& context, Prompter& prompter, const QString& executablePath,
                QWidget* parent = nullptr);

    // False when start-up ended the program (its message was shown); the caller then exits.
    bool startupSucceeded() const { return m_startupOk; }

    // Reads the account names on a worker, then fills the account list (sorted by name),
    // selects the account just created or the first one, and shows its remembered password;
    // without accounts opens the "添加账户" tab. accountListLoaded follows; the login form waits.
    void loadAccountList();
    // True while the account list is being read.
    bool isLoadingAccounts() const { return m_accountLoad.isRunning(); }
    // Puts the remembered password of the listed account into the password box and ticks
    // "记住密码", or empties and unticks both when it has none.
    void loadRememberedPassword();

    QTabWidget* tabs() const { return m_tabs; }

signals:
    // A login succeeded and the logged-in account is set in the context. Emitted once, on the
    // window thread, 10 ms after the check, so the receiver may open the main window and
    // delete this window.
    void loginSucceeded();
    // A load of the account list has been shown.
    void accountListLoaded();

private:
    void buildLoginTab();
    // The load, then the password box set to password unless it is empty.
    void loadAccountList(const QString& password);
    void showAccountList(const QStringList& names);
    void setLoginFormEnabled(bool enabled);
    void buildAddTab();
    void buildRecoverTab();

    // Runs the ledger's integrity check on a worker; a damaged ledger is reported and the
    // window closes without logging in.
    void checkLedgerIntegrity();
    void logIn();
    void addAccount();
    void recoverPassword();
    void handOver();
    // Puts the focus where the user types next: the password box, or "登录账本" when the box
    // is filled; the name box of "添加账户" when that tab is open.
    void focusWhereTheUserTypes();

    AppContext& m_context;
    Prompter& m_prompter;
    RememberedPassword m_remembered;
    bool m_startupOk = false;
    // Set once an account was created here: later list loads select it.
    bool m_justAdded = false;
    QString m_addedName;
    bool m_loginRunning = false;
    // A recovery is between its click and its result: further clicks are ignored, so one
    // request hands out one temporary password and the login box gets the one that works.
    bool m_recoveryRunning = false;
    bool m_handedOver = false;
    QTimer* m_handOverTimer = nullptr;
    QFuture<Database::Integrity> m_integrity;
    LatestRun m_accountLoad;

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
