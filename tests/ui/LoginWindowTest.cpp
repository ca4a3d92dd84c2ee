/*
 * Drives the login window through simulated mouse and key events and checks what the user sees
 * against what reaches the ledger database and login.ini. A Program seeds a temporary folder with
 * accounts; its start() opens a window on that folder as a Run, which records messages in a
 * scripted prompter and hand-overs in a signal spy. Several runs on one Program show what survives
 * a restart. Ledger work happens on worker threads, so its results are awaited with QTRY_COMPARE,
 * the spy or workDone(), while form checks are compared straight after the click. XDG_CONFIG_HOME
 * is shared by the whole process and has to be set before a run starts.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "ScriptedPrompter.h"
#include "TypeText.h"
#include "core/accounts/AccountService.h"
#include "core/accounts/RememberedPassword.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"
#include "support/ForeignLock.h"
#include "support/SampleLedger.h"
#include "support/TempProgramDir.h"
#include "ui/accounts/LoginWindow.h"

namespace {

const QString kRemind = QStringLiteral("Orlwen提醒您：");
const QString kCongrats = QStringLiteral("Orlwen恭喜您：");
const QString kLoginFailed = QStringLiteral("登录账本失败，请检查密码是否正确！？");
const QString kBusy = QStringLiteral("账本数据库正忙，请稍后再试。");

// Brace-initialised by position in the tests, so the order name, password, question, answer is
// part of how it is used.
struct Account {
    QString name, password, question, answer;
};

// A program folder whose per-user key lives inside it (the configuration folder follows
// XDG_CONFIG_HOME), with the given accounts already in the ledger database.
class Program {
public:
    // Runs start-up once to prepare the ledger and then adds the accounts through the service.
    // Failures use qFatal because a QCOMPARE in a constructor would only return from it and let
    // the test go on with a half-made folder.
    explicit Program(const QList<Account>& accounts = {}) {
        // The variable belongs to the process, not to this object: it stays set until the next
        // Program, or a test, overwrites it. It is set before the context is created so that
        // start-up already sees the temporary folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        AppContext seed(dir.path());
        if (Startup::run(seed, dir.executable()) != Startup::Result::Ok) {
            qFatal("start-up failed");
        }
        // This context ends with the constructor, so each later run opens the ledger anew and sees
        // only what was stored in the folder.
        AccountService service(seed.ledgerDb());
        for (const Account& a : accounts) {
            // The password is passed twice because the second one is its confirmation. A duplicate
            // name or a field outside the form's limits gives another result than Created and
            // stops the whole test program.
            if (service.createAccount({a.name, a.password, a.password, a.question, a.answer}) !=
                AccountService::CreateResult::Created) {
                qFatal("seeding failed");
            }
        }
    }

    // One run of the login window on a fresh context, as after a program start.
    struct Run {
        // Member order matters. Members are destroyed in reverse, so the spy and the window go
        // before the prompter and the context that the window was constructed with.
        std::unique_ptr<AppContext> context;
        ScriptedPrompter prompter;
        std::unique_ptr<LoginWindow> window;
        std::unique_ptr<QSignalSpy> handedOver;

        template <typename T>
        T* find(const char* name) const {
            // Looks a child up by object name and type together, and gives null when either does
            // not match. Renaming a widget in the window or changing its class therefore has to be
            // followed in these tests.
            return window->findChild<T*>(QString::fromLatin1(name));
        }
        QComboBox* list() const { return find<QComboBox>("accountList"); }
        QLineEdit* password() const { return find<QLineEdit>("loginPassword"); }
        QCheckBox* remember() const { return find<QCheckBox>("rememberPassword"); }
        QString currentTab() const {
            return window->tabs()->tabText(window->tabs()->currentIndex());
        }
        // Clicks the middle of the tab as a user would, instead of setting the index. Index 0 is
        // the login tab, 1 adds an account and 2 recovers a password.
        void openTab(int index) const {
            QTabBar* bar = window->tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
            // A failing QCOMPARE in a helper returns from the helper only: the failure is
            // recorded, but the calling test carries on.
            QCOMPARE(window->tabs()->currentIndex(), index);
        }
        // Replaces the whole content through key events. Unlike setText, this goes through the
        // editing path that emits textEdited. With an empty text the box simply ends up empty.
        static void type(QLineEdit* box, const QString& text) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            typeText(box, text);
        }
        // The click is delivered synchronously, so a form check has already shown its message on
        // return. Work handed to a worker has not necessarily ended by then.
        void click(const char* button) const {
            QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        }
        // Waits until the work started on the workers has ended and its result is applied,
        // including a hand-over it scheduled.
        void workDone() const {
            // A result may start more work (a created account reloads the account list).
            QVERIFY(QTest::qWaitFor([this] {
                // Blocks until the pool is idle, then delivers the events the workers posted. If
                // applying them starts another account reload, the condition is false and the
                // round is repeated. The time limit of qWaitFor is only looked at between rounds,
                // not inside waitForDone.
                context->threadPool().waitForDone();
                QCoreApplication::processEvents();
                return !window->isLoadingAccounts();
            }));
            // The hand-over is delayed by a timer, so an idle pool does not yet prove that no
            // loginSucceeded will follow. Checks on the number of hand-overs rely on this second
            // wait.
            auto* handOver = find<QTimer>("handOverTimer");
            QVERIFY(QTest::qWaitFor([handOver] { return !handOver->isActive(); }));
        }
    };

    // Opens the window on a context of its own and returns once the account list is in, so tests
    // can compare the list, the filled password and the focus at once.
    std::unique_ptr<Run> start() const {
        auto run = std::make_unique<Run>();
        run->context = std::make_unique<AppContext>(dir.path());
        run->window = std::make_unique<LoginWindow>(*run->context, run->prompter, dir.executable());
        run->handedOver =
            std::make_unique<QSignalSpy>(run->window.get(), &LoginWindow::loginSucceeded);
        // Connected before show(), so a list that finishes loading while the window is being
        // exposed is still noticed.
        QSignalSpy listLoaded(run->window.get(), &LoginWindow::accountListLoaded);
        run->window->show();
        // A damaged ledger may close the window before it is ever exposed.
        if (!QTest::qWaitForWindowExposed(run->window.get()) && run->window->isVisible()) {
            qFatal("window not shown");
        }
        // The account list is read on a worker.
        if (run->window->isLoadingAccounts() && !listLoaded.wait()) {
            qFatal("account list not loaded");
        }
        return run;
    }

    // Reads through a separate SettingsStore instead of the run's context, so the result comes
    // from the data folder. The tests take an empty string to mean that nothing is remembered.
    QString storedLogin(const QString& name) const {
        return SettingsStore(dir.dataDir()).readLogin(name);
    }
    // Gives the raw bytes, so a test can search them for a password in plain form. A file that is
    // absent or cannot be opened also gives an empty array.
    QByteArray loginIni() const {
        QFile file(dir.dataDir() + QStringLiteral("login.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Counts the rows in the database itself through a second context, independent of what the
    // window lists. It runs start-up again, so the busy-ledger test calls it only after releasing
    // its lock.
    int accountCount() const {
        AppContext context(dir.path());
        Startup::run(context, dir.executable());
        return context.ledgerDb().query(QStringLiteral("select id from admin_brov")).count();
    }

    // Public because tests also work on the folder directly, to plant a stored login, take a lock
    // or damage the ledger before or during a run.
    TempProgramDir dir;
};

}  // namespace

// Each test slot builds its own Program, so accounts and settings do not carry over between tests.
// That also points XDG_CONFIG_HOME at a fresh folder again after a test that redirected it.
class LoginWindowTest : public QObject {
    Q_OBJECT
private slots:
    void creatingAnAccountChecksTheFormThenSwitchesToLogin() {
        Program program;
        auto run = program.start();
        QCOMPARE(run->currentTab(), QStringLiteral("添加账户"));
        QCOMPARE(run->list()->count(), 0);

        auto* name = run->find<QLineEdit>("newName");
        auto* password = run->find<QLineEdit>("newPassword");
        auto* confirmation = run->find<QLineEdit>("confirmPassword");
        auto* question = run->find<QComboBox>("newQuestion");
        auto* answer = run->find<QLineEdit>("newAnswer");
        QCOMPARE(question->currentText(), QString());
        QCOMPARE(question->count(), 6);

        // The limit of 20 counts two for a Chinese character. These ten make exactly 20 and are
        // accepted further down; one more character makes 22 and is refused in the first row.
        const QString tenChinese = QStringLiteral("我的家庭日常开支账本");
        // Each row has one reason to be refused. In the second, the password loses its space and
        // becomes ab while the confirmation stays a b; in the last, an answer of three spaces
        // becomes empty.
        struct Step {
            QString name, password, confirmation, question, answer;
            QString expected;
        } refused[] = {
            {tenChinese + QStringLiteral("册"), "pw", "pw", "q", "a",
             QStringLiteral("账户名长度要求1到20个字符！")},
            {QStringLiteral(" 张 三 "), QStringLiteral("a b"), QStringLiteral("a b"), "q", "a",
             QStringLiteral("两次输入的密码不一样！")},
            {"a=b", "pw", "pw", "q", "a",
             QStringLiteral("账户名不能包含“=”，也不能以“[”或“;”开头！")},
            {"x", "pw", "pw", QString(), "a", QStringLiteral("密保问题的长度要求1到30个字符！")},
            {"x", "pw", "pw", "q", QStringLiteral("   "),
             QStringLiteral("密保答案的长度要求1到30个字符！")},
        };
        for (const Step& step : refused) {
            Program::Run::type(name, step.name);
            Program::Run::type(password, step.password);
            Program::Run::type(confirmation, step.confirmation);
            Program::Run::type(question->lineEdit(), step.question);
            Program::Run::type(answer, step.answer);
            // Comparing with the count before the click proves that this click showed exactly one
            // message. No wait is needed because the form is checked before any work goes to a
            // worker.
            const qsizetype before = run->prompter.shown.size();
            run->click("addButton");
            QCOMPARE(run->prompter.shown.size(), before + 1);
            QCOMPARE(run->prompter.shown.last().title, kRemind);
            QCOMPARE(run->prompter.lastText(), step.expected);
        }
        // The spaces case: name, password and answer lose their spaces, the confirmation not.
        Program::Run::type(name, QStringLiteral(" 张 三 "));
        Program::Run::type(password, QStringLiteral("a b"));
        Program::Run::type(confirmation, QStringLiteral("a b"));
        // The question is not typed here: its box still holds the q of the last row, which leaves
        // the mismatched confirmation as the only reason to refuse.
        Program::Run::type(answer, QStringLiteral(" 答 案 "));
        run->click("addButton");
        // The boxes themselves are rewritten without spaces, even though the form is then refused.
        QCOMPARE(name->text(), QStringLiteral("张三"));
        QCOMPARE(password->text(), QStringLiteral("ab"));
        QCOMPARE(confirmation->text(), QStringLiteral("a b"));
        QCOMPARE(answer->text(), QStringLiteral("答案"));
        QCOMPARE(run->prompter.lastText(), QStringLiteral("两次输入的密码不一样！"));
        QCOMPARE(program.accountCount(), 0);

        // Ten Chinese characters, a Chinese password, a question picked from the list.
        Program::Run::type(name, tenChinese);
        // The space is dropped from the password, so it equals the confirmation typed without one.
        // The quote and the percent sign have a meaning in SQL and must come back unchanged from
        // the ledger.
        Program::Run::type(password, QStringLiteral("密码 1'%"));
        Program::Run::type(confirmation, QStringLiteral("密码1'%"));
        question->setFocus();
        question->lineEdit()->clear();
        QTest::keyClick(question, Qt::Key_Down);
        QCOMPARE(question->currentText(), QStringLiteral("Orlwen记账本的作者是谁"));
        Program::Run::type(answer, QStringLiteral("Tes mor"));
        const qsizetype before = run->prompter.shown.size();
        run->click("addButton");
        QTRY_COMPARE(run->prompter.shown.size(), before + 1);
        QCOMPARE(run->prompter.shown.last().title, kCongrats);
        QCOMPARE(run->prompter.lastText(), QStringLiteral("添加账户成功！"));
        QCOMPARE(run->currentTab(), QStringLiteral("登录账本"));
        // The account list is read again on a worker; the new account is chosen when it is in.
        QTRY_COMPARE(run->list()->currentText(), tenChinese);
        QCOMPARE(run->password()->text(), QStringLiteral("密码1'%"));
        QCOMPARE(program.accountCount(), 1);
        {
            // Asks the service directly, so the check covers the stored row and not just the
            // window. A positive id means that name and password match, and the answer was stored
            // without its space.
            AccountService check(run->context->ledgerDb());
            const int id = check.loginCheck(tenChinese, QStringLiteral("密码1'%")).id;
            QVERIFY(id > 0);
            const auto row = check.accountRow(id);
            QCOMPARE(row.question, QStringLiteral("Orlwen记账本的作者是谁"));
            QCOMPARE(row.answer, QStringLiteral("Tesmor"));
        }

        // The same name again is refused; a second account with a typed 30-byte question is
        // added and selected, even though it sorts before the first.
        run->openTab(1);
        // Nothing is retyped: the form keeps its content after an account is added, so a second
        // press sends the same name again.
        run->click("addButton");
        QTRY_COMPARE(run->prompter.lastText(),
                     QStringLiteral("该账户名已存在，请换个名称重新添加。"));
        QCOMPARE(run->prompter.shown.last().title, kRemind);
        QCOMPARE(program.accountCount(), 1);
        QCOMPARE(run->currentTab(), QStringLiteral("添加账户"));

        // Only the name and the question change; the other boxes keep their accepted values. The
        // question's fifteen characters count two each and reach exactly the limit of 30.
        Program::Run::type(name, QStringLiteral("A"));
        Program::Run::type(question->lineEdit(), QStringLiteral("十五个汉字的问题要凑够三十字节"));
        run->click("addButton");
        QTRY_COMPARE(run->prompter.lastText(), QStringLiteral("添加账户成功！"));
        QCOMPARE(run->list()->count(), 2);
        QCOMPARE(run->list()->itemText(0), QStringLiteral("A"));
        QCOMPARE(run->list()->currentText(), QStringLiteral("A"));
        // Adding an account fills in the login tab but does not log in by itself.
        QCOMPARE(run->handedOver->count(), 0);
    }

    // Three runs on one folder: the first stores the password, the second finds it filled in and
    // then logs in with the box unticked, and the third finds nothing.
    void loginRemembersAndForgetsThePasswordAcrossRuns() {
        const QString password = QStringLiteral("中文密码'%_");
        Program program({{QStringLiteral("家庭"), password, "q", "a"},
                         {QStringLiteral("工作"), QStringLiteral("work"), "q", "a"}});
        {
            auto run = program.start();
            QCOMPARE(run->currentTab(), QStringLiteral("登录账本"));
            QCOMPARE(run->list()->currentText(), QStringLiteral("家庭"));  // sorts first
            QCOMPARE(run->password()->text(), QString());
            QVERIFY(!run->remember()->isChecked());

            // Empty password: nothing happens.
            run->click("loginButton");
            // That nothing happened cannot be polled for. The workers and the timer have to be
            // finished first, or the empty message list could just mean that the answer is still
            // on its way.
            run->workDone();
            QVERIFY(run->prompter.shown.isEmpty());

            // This is only the beginning of the real password, so a comparison that ignored the
            // rest would be caught here.
            Program::Run::type(run->password(), QStringLiteral("中文密码"));
            run->click("loginButton");
            QTRY_COMPARE(run->prompter.shown.size(), 1);
            QCOMPARE(run->prompter.shown.last().title, kRemind);
            QCOMPARE(run->prompter.lastText(), kLoginFailed);
            QCOMPARE(run->context->loggedInId(), 0);
            QVERIFY(program.loginIni().isEmpty());

            Program::Run::type(run->password(), password);
            QTest::mouseClick(run->remember(), Qt::LeftButton);
            QVERIFY(run->remember()->isChecked());
            run->click("loginButton");
            run->click("loginButton");  // a quick second click hands over only once
            QVERIFY(run->handedOver->wait());
            // The first signal ends the wait above. Finishing all remaining work gives a second
            // hand-over the chance to appear before the count is compared.
            run->workDone();
            QCOMPARE(run->handedOver->count(), 1);
            QCOMPARE(run->prompter.shown.size(), 1);
            QCOMPARE(run->context->loggedInName(), QStringLiteral("家庭"));
            QVERIFY(run->context->loggedInId() > 0);
            QVERIFY(!program.storedLogin(QStringLiteral("家庭")).isEmpty());
            // Both encodings are searched, since a password written in plain form as GB18030 would
            // be missed by a search for UTF-8, and the other way round.
            QVERIFY(!program.loginIni().contains(toGb18030(password)));
            QVERIFY(!program.loginIni().contains(password.toUtf8()));
        }
        {
            auto run = program.start();
            QCOMPARE(run->password()->text(), password);
            QVERIFY(run->remember()->isChecked());
            // Picking the other account empties the box; picking this one fills it again.
            run->list()->setFocus();
            QTest::keyClick(run->list(), Qt::Key_Down);
            QCOMPARE(run->list()->currentText(), QStringLiteral("工作"));
            QCOMPARE(run->password()->text(), QString());
            QVERIFY(!run->remember()->isChecked());
            QTest::keyClick(run->list(), Qt::Key_Up);
            QCOMPARE(run->password()->text(), password);

            QTest::mouseClick(run->remember(), Qt::LeftButton);
            QVERIFY(!run->remember()->isChecked());
            run->click("loginButton");
            QVERIFY(run->handedOver->wait());
            // Read without a further wait: the stored value has to be gone by the time the
            // hand-over is seen.
            QCOMPARE(program.storedLogin(QStringLiteral("家庭")), QString());
        }
        {
            auto run = program.start();
            QCOMPARE(run->password()->text(), QString());
            QVERIFY(!run->remember()->isChecked());
        }
    }

    // Enter presses the button of the tab it is typed in; each start puts the focus where the
    // user types next.
    void enterSubmitsEveryTabAndFocusStartsWhereTheUserTypes() {
        {
            // The scope ends this empty program before the next one sets XDG_CONFIG_HOME to its
            // own folder.
            Program empty;
            auto run = empty.start();
            QCOMPARE(run->currentTab(), QStringLiteral("添加账户"));
            // Asks the window for its focus widget, not the application, so the result does not
            // depend on the window being the active one on the desktop.
            QCOMPARE(run->window->focusWidget(), run->find<QLineEdit>("newName"));
        }
        const QString question = QStringLiteral("我的出生地是哪里");
        Program program(
            {{QStringLiteral("张三"), QStringLiteral("pw"), question, QStringLiteral("北京")}});
        {
            auto run = program.start();
            QCOMPARE(run->window->focusWidget(), run->password());
            Program::Run::type(run->password(), QStringLiteral("wrong"));
            QTest::keyClick(run->password(), Qt::Key_Return);
            QTRY_COMPARE(run->prompter.shown.size(), 1);
            QCOMPARE(run->prompter.lastText(), kLoginFailed);

            // 添加账户: Enter in the question box submits without adding to its list.
            run->openTab(1);
            Program::Run::type(run->find<QLineEdit>("newName"), QStringLiteral("李四"));
            Program::Run::type(run->find<QLineEdit>("newPassword"), QStringLiteral("new"));
            Program::Run::type(run->find<QLineEdit>("confirmPassword"), QStringLiteral("new"));
            auto* questionBox = run->find<QComboBox>("newQuestion");
            Program::Run::type(questionBox->lineEdit(), QStringLiteral("自己的问题"));
            Program::Run::type(run->find<QLineEdit>("newAnswer"), QStringLiteral("答"));
            QTest::keyClick(questionBox, Qt::Key_Return);
            QTRY_COMPARE(run->prompter.shown.size(), 2);
            QCOMPARE(run->prompter.lastText(), QStringLiteral("添加账户成功！"));
            // By default an editable QComboBox appends typed text to its list on Return, which
            // would make this 7.
            QCOMPARE(questionBox->count(), 6);
            QCOMPARE(run->currentTab(), QStringLiteral("登录账本"));
            // The new account's password is already filled in, so the button is next. The focus
            // moves only when the reloaded list is applied, hence the polling.
            QTRY_COMPARE(run->window->focusWidget(), run->find<QPushButton>("loginButton"));

            // 取回密码: Enter in the answer box.
            run->openTab(2);
            Program::Run::type(run->find<QLineEdit>("recoverName"), QStringLiteral("张三"));
            Program::Run::type(run->find<QLineEdit>("recoverQuestion"), question);
            Program::Run::type(run->find<QLineEdit>("recoverAnswer"), QStringLiteral("北京"));
            // The keypad Enter has a key code of its own, different from Return, and has to submit
            // as well.
            QTest::keyClick(run->find<QLineEdit>("recoverAnswer"), Qt::Key_Enter,
                            Qt::KeypadModifier);
            QTRY_COMPARE(run->prompter.shown.size(), 3);
            QVERIFY(run->prompter.lastText().startsWith(QStringLiteral("输入正确！")));
            QTRY_COMPARE(run->list()->currentText(), QStringLiteral("张三"));

            // The temporary password logs in with Enter, and is remembered.
            QTest::mouseClick(run->remember(), Qt::LeftButton);
            // Neither name nor password is typed, as recovery has put both into the login tab.
            QTest::keyClick(run->find<QPushButton>("loginButton"), Qt::Key_Return);
            QVERIFY(run->handedOver->wait());
            QCOMPARE(run->context->loggedInName(), QStringLiteral("张三"));
        }
        {
            // A remembered password: the focus is on 登录账本, and Enter logs in.
            auto run = program.start();
            QVERIFY(!run->password()->text().isEmpty());
            auto* login = run->find<QPushButton>("loginButton");
            QCOMPARE(run->window->focusWidget(), login);
            QTest::keyClick(login, Qt::Key_Return);
            QVERIFY(run->handedOver->wait());
            QVERIFY(run->prompter.shown.isEmpty());
        }
    }

    void rememberedValuesThatDoNotOpenLeaveTheBoxEmpty() {
        Program program({{QStringLiteral("a"), QStringLiteral("pw"), "q", "a"}});
        // Protected with a key file at another path than the one the window uses, so the value is
        // properly made but does not belong to this key. The list below also tries it cut to 20
        // characters.
        const QString sealed =
            RememberedPassword(program.dir.path() + QStringLiteral("/elsewhere/login.key"))
                .protect(QStringLiteral("pw"));
        for (const QString& value :
             {QStringLiteral("junk!"), QStringLiteral("QUJDREVG"), sealed, sealed.left(20)}) {
            // Written before start(), because the window fills the password box while it loads.
            // Each round overwrites the entry of the same account.
            SettingsStore(program.dir.dataDir()).writeLogin(QStringLiteral("a"), value);
            auto run = program.start();
            QCOMPARE(run->password()->text(), QString());
            QVERIFY(!run->remember()->isChecked());
        }
    }

    void keyThatCannotBeWrittenStillLogsIn() {
        Program program({{QStringLiteral("a"), QStringLiteral("pw"), "q", "a"}});
        // The configuration folder would have to be made under a plain file.
        const QString blocker = program.dir.path() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Has to come after the Program, whose constructor sets the variable itself, and before
        // start(), so that the run meets the unusable folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        // An older entry makes the last check meaningful: it ends up empty only if the login
        // removes what it could not replace. Without this entry the check would pass even if
        // login.ini was left alone.
        SettingsStore(program.dir.dataDir()).writeLogin(QStringLiteral("a"), QStringLiteral("old"));

        auto run = program.start();
        Program::Run::type(run->password(), QStringLiteral("pw"));
        QTest::mouseClick(run->remember(), Qt::LeftButton);
        run->click("loginButton");
        QVERIFY(run->handedOver->wait());
        QCOMPARE(run->context->loggedInName(), QStringLiteral("a"));
        QVERIFY(run->prompter.shown.isEmpty());
        QCOMPARE(program.storedLogin(QStringLiteral("a")), QString());
    }

    void recoveryGivesATemporaryPasswordThatLogsIn() {
        const QString question = QStringLiteral("我的出生地是哪里");
        Program program({{QStringLiteral("张三"), QStringLiteral("旧密码"), question,
                          QStringLiteral("Beijing")},
                         {QStringLiteral("b"), QStringLiteral("x"), "q", "a"}});
        auto run = program.start();
        // The account recovered below is not the one selected at the start, so its selection
        // afterwards must come from the recovery.
        QCOMPARE(run->list()->currentText(), QStringLiteral("b"));
        run->openTab(2);
        auto* name = run->find<QLineEdit>("recoverName");
        auto* questionBox = run->find<QLineEdit>("recoverQuestion");
        auto* answer = run->find<QLineEdit>("recoverAnswer");

        // An empty box: nothing happens.
        Program::Run::type(name, QStringLiteral("张三"));
        run->click("recoverButton");
        run->workDone();
        QVERIFY(run->prompter.shown.isEmpty());

        Program::Run::type(name, QStringLiteral(" 张 三"));
        Program::Run::type(questionBox, question);
        // Differs from the stored Beijing only in its first letter: answers are compared with
        // regard to case.
        Program::Run::type(answer, QStringLiteral("beijing"));
        run->click("recoverButton");
        QCOMPARE(name->text(), QStringLiteral("张三"));
        QTRY_COMPARE(run->prompter.shown.size(), 1);
        QCOMPARE(run->prompter.shown.last().title, kRemind);
        QCOMPARE(run->prompter.lastText(),
                 QStringLiteral("您输入的账户名不存在或者密保问答不正确！请想好后重新输入。"));
        QCOMPARE(run->currentTab(), QStringLiteral("取回密码"));

        // A double click asks once: one temporary password, and it is the one that works.
        Program::Run::type(answer, QStringLiteral("Bei jing"));
        // The space typed in the answer is dropped before the comparison, so it matches the stored
        // one.
        run->click("recoverButton");
        run->click("recoverButton");
        QTRY_COMPARE(run->prompter.shown.size(), 2);
        run->workDone();
        QCOMPARE(run->prompter.shown.size(), 2);
        QCOMPARE(run->prompter.shown.last().title, kRemind);
        // The password is random, so the pattern fixes the whole message and captures only orlwen
        // with three digits, for example orlwen042. The captured text is then compared with the
        // filled password box.
        const QRegularExpression message(
            QStringLiteral("^输入正确！给您随机密码：(orlwen[0-9]{3})"
                           "\r\n\r\n请登录账本后及时修改个易记的新密码！$"));
        const auto match = message.match(run->prompter.lastText());
        QVERIFY2(match.hasMatch(), qPrintable(run->prompter.lastText()));
        const QString temporary = match.captured(1);
        QCOMPARE(run->currentTab(), QStringLiteral("登录账本"));
        QCOMPARE(run->list()->currentText(), QStringLiteral("张三"));
        QCOMPARE(run->password()->text(), temporary);

        AccountService check(run->context->ledgerDb());
        // An id of 0 means no match: the temporary password has replaced the old one and does not
        // work beside it.
        QCOMPARE(check.loginCheck(QStringLiteral("张三"), QStringLiteral("旧密码")).id, 0);
        run->click("loginButton");
        QVERIFY(run->handedOver->wait());
        QCOMPARE(run->context->loggedInName(), QStringLiteral("张三"));
        QCOMPARE(run->prompter.shown.size(), 2);
    }

    // A ledger with damaged pages is reported and nothing of it is opened, also when the user
    // logs in before the check has ended.
    void aDamagedLedgerIsReportedAndNotLoggedInto() {
        Program program({{QStringLiteral("家庭"), QStringLiteral("pw"), "q", "a"}});
        QVERIFY(fillSampleLedger(program.dir));
        // The damage comes after the Program's own start-up and seeding, which abort unless they
        // succeed. The run below is the first to meet it.
        QVERIFY(corruptMiddlePages(program.dir));
        auto run = program.start();
        Program::Run::type(run->password(), QStringLiteral("pw"));
        run->click("loginButton");
        run->workDone();
        // Exactly one message: the early login attempt must not add a wrong-password message to
        // the report of the damage.
        QCOMPARE(run->prompter.shown.size(), 1);
        QCOMPARE(run->prompter.shown[0].icon, Prompter::Icon::Error);
        // This title has no colon at the end, unlike kRemind, so the constant cannot be used here.
        QCOMPARE(run->prompter.shown[0].title, QStringLiteral("Orlwen提醒您"));
        QCOMPARE(
            run->prompter.shown[0].text,
            QStringLiteral("账本数据库已损坏，请用备份还原（见数据备份文件夹中的还原数据说明）。"));
        QVERIFY(!run->window->isVisible());
        QCOMPARE(run->handedOver->count(), 0);
        QCOMPARE(run->context->loggedInId(), 0);
    }

    void aBusyLedgerIsNotAWrongPasswordAndStoresNothing() {
        Program program({{QStringLiteral("家庭"), QStringLiteral("pw"), "q", "a"}});
        auto run = program.start();
        // Shortens the wait for a locked database to 100 milliseconds, so the three refused
        // attempts below end quickly.
        run->context->ledgerDb().setBusyTimeout(100);
        // Taken only after start(), which needs to read the account list from the same ledger.
        ForeignLock other(program.dir.dataDir() + QStringLiteral("zb.brov"),
                          ForeignLock::Kind::Exclusive);
        // Without the lock the login below would succeed and the test would say nothing about a
        // busy ledger.
        QVERIFY(other.holding());

        Program::Run::type(run->password(), QStringLiteral("pw"));
        QTest::mouseClick(run->remember(), Qt::LeftButton);
        run->click("loginButton");
        run->workDone();
        QCOMPARE(run->prompter.shown.size(), 1);
        QCOMPARE(run->prompter.shown.last().title, kRemind);
        QCOMPARE(run->prompter.lastText(), kBusy);
        QCOMPARE(run->context->loggedInId(), 0);
        QCOMPARE(run->handedOver->count(), 0);
        // The remember box is ticked, but a password is stored only with a login that succeeds.
        QVERIFY(program.loginIni().isEmpty());

        // Adding an account and recovering a password say the same.
        run->openTab(1);
        // This name already exists, so the test also shows that a busy ledger is not reported as a
        // duplicate name.
        Program::Run::type(run->find<QLineEdit>("newName"), QStringLiteral("家庭"));
        Program::Run::type(run->find<QLineEdit>("newPassword"), QStringLiteral("x"));
        Program::Run::type(run->find<QLineEdit>("confirmPassword"), QStringLiteral("x"));
        Program::Run::type(run->find<QComboBox>("newQuestion")->lineEdit(), QStringLiteral("q"));
        Program::Run::type(run->find<QLineEdit>("newAnswer"), QStringLiteral("a"));
        run->click("addButton");
        run->workDone();
        QCOMPARE(run->prompter.shown.size(), 2);
        QCOMPARE(run->prompter.shown.last().title, kRemind);
        QCOMPARE(run->prompter.lastText(), kBusy);
        run->openTab(2);
        Program::Run::type(run->find<QLineEdit>("recoverName"), QStringLiteral("家庭"));
        // Question and answer are the right ones. The later login with pw shows that the failed
        // recovery did not put a temporary password in its place.
        Program::Run::type(run->find<QLineEdit>("recoverQuestion"), QStringLiteral("q"));
        Program::Run::type(run->find<QLineEdit>("recoverAnswer"), QStringLiteral("a"));
        run->click("recoverButton");
        run->workDone();
        QCOMPARE(run->prompter.shown.size(), 3);
        QCOMPARE(run->prompter.shown.last().title, kRemind);
        QCOMPARE(run->prompter.lastText(), kBusy);

        other.release();
        QCOMPARE(program.accountCount(), 1);
        run->openTab(0);
        // The failed attempts leave the typed password and the ticked box as they were, so the
        // login now works and is remembered without any retyping.
        QCOMPARE(run->password()->text(), QStringLiteral("pw"));
        run->click("loginButton");
        QVERIFY(run->handedOver->wait());
        QCOMPARE(run->prompter.shown.size(), 3);
        QVERIFY(!program.storedLogin(QStringLiteral("家庭")).isEmpty());
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc output
// is included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(LoginWindowTest)
#include "LoginWindowTest.moc"
