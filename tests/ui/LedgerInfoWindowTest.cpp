/*
 * Drives the account-editing window with key and mouse events over a temporary program directory,
 * then checks the prompts, the stored row, the operation log and the logged-in name in the
 * context. A test builds a Ledger, opens the window on its context and prompter, waits for the
 * stored row, types through Form and clicks save. Both the read and the save end later than the
 * call that starts them, so results are looked at only after accountRowRead or saveFinished.
 * ForeignLock plays another program holding the ledger file, which brings out the waiting and busy
 * paths.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

#include "ScriptedPrompter.h"
#include "TypeText.h"
#include "core/accounts/AccountService.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/Database.h"
#include "support/ForeignLock.h"
#include "support/TempProgramDir.h"
#include "ui/accounts/LedgerInfoWindow.h"

namespace {

// The logged-in account "家庭账本" (password "旧密码", question "我的电话", answer "1 3"), a
// second account "别人", and the operation log switched on.
struct Ledger {
    // The order of these members matters: context is built from program's path, and since members
    // are destroyed in reverse, the context is gone before its directory is.
    TempProgramDir program;
    AppContext context{program.path()};
    ScriptedPrompter prompter;
    int id = 0;

    // The directory and the log setting are in place before Startup::run, so that start-up finds
    // both.
    Ledger() {
        QDir().mkpath(program.dataDir());
        context.settingsStore().writeSetting(QStringLiteral("m6"), QStringLiteral("是"));
        // qFatal ends the whole run. A QVERIFY here would only leave the constructor, and the test
        // would go on with a half-built ledger.
        if (Startup::run(context, program.executable()) != Startup::Result::Ok) {
            qFatal("start-up failed");
        }
        AccountService accounts(context.ledgerDb());
        accounts.createAccount({QStringLiteral("家庭账本"), QStringLiteral("旧密码"),
                                QStringLiteral("旧密码"), QStringLiteral("我的电话"),
                                QStringLiteral("1 3")});
        // This one is here for its name: renaming the first account to it must be refused as
        // taken.
        accounts.createAccount({QStringLiteral("别人"), "x", "x", "q", "a"});
        // The id is kept because it survives a rename; tests compare it with later logins to show
        // that they reach the same row.
        id = accounts.loginCheck(QStringLiteral("家庭账本"), QStringLiteral("旧密码")).id;
        context.setLoggedIn(QStringLiteral("家庭账本"), id);
    }

    // Counts only entries with this action, this detail and this account's id, so other log lines
    // do not disturb the tests: 0 is expected after a refusal, 1 after a saved change.
    int logEntries() {
        return context.logDb()
            .query(QStringLiteral("select id from log_orlwen where name = ? and nl = ? and "
                                  "userid = ?"),
                   {QStringLiteral("修改设置"), QStringLiteral("修改账本信息"), id})
            .count();
    }
};

// The window's boxes, typed into like a user.
struct Form {
    // The boxes are found by object name. findChild gives null for a name that no longer exists,
    // and the test would then crash at the first use, so the names must match the window's. The
    // pointers stay the window's property, so a Form must not be used after its window is gone.
    explicit Form(LedgerInfoWindow& window)
        : name(window.findChild<QLineEdit*>(QStringLiteral("infoName"))),
          oldPassword(window.findChild<QLineEdit*>(QStringLiteral("infoOldPassword"))),
          newPassword(window.findChild<QLineEdit*>(QStringLiteral("infoNewPassword"))),
          confirmation(window.findChild<QLineEdit*>(QStringLiteral("infoConfirmPassword"))),
          question(window.findChild<QComboBox*>(QStringLiteral("infoQuestion"))),
          answer(window.findChild<QLineEdit*>(QStringLiteral("infoAnswer"))),
          save(window.findChild<QPushButton*>(QStringLiteral("infoSaveButton"))) {}

    // Old text is removed with a key press of its own, since typing an empty string would replace
    // nothing: set(name, "") has to empty a box that opened with "家庭账本".
    static void set(QLineEdit* box, const QString& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }
    // Question and answer are typed after the old password, because leaving that box with the
    // right password fills in the stored pair; typed last, the test's own values are the ones that
    // stand.
    void fill(const QString& n, const QString& old, const QString& fresh, const QString& confirm,
              const QString& q, const QString& a) {
        set(name, n);
        set(oldPassword, old);
        set(newPassword, fresh);
        set(confirmation, confirm);
        set(question->lineEdit(), q);
        set(answer, a);
    }

    QLineEdit* name;
    QLineEdit* oldPassword;
    QLineEdit* newPassword;
    QLineEdit* confirmation;
    QComboBox* question;
    QLineEdit* answer;
    QPushButton* save;
};

// The window reads the stored row on a worker: waits until it is in.
void waitForRow(LedgerInfoWindow& window) {
    // The row may already be in, and then no further signal comes and wait() would run into its
    // time limit, so isWorking() is asked first. A read that failed ends the wait as well. QVERIFY
    // leaves only this helper: a failure is recorded, but the calling test goes on.
    QSignalSpy read(&window, &LedgerInfoWindow::accountRowRead);
    QVERIFY(!window.isWorking() || read.wait());
}

// Clicks "确定修改" and waits until the click is answered.
void clickSave(LedgerInfoWindow& window, QPushButton* save) {
    // wait() counts only signals that arrive after it has begun. This works because the window
    // answers later, from the event loop, even when it refuses the form; an answer given inside
    // the click itself would be missed here.
    QSignalSpy finished(&window, &LedgerInfoWindow::saveFinished);
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(finished.wait());
}

}  // namespace

class LedgerInfoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void openingShowsTheNameAndLeavingTheRightOldPasswordFillsTheQuestion() {
        Ledger ledger;
        LedgerInfoWindow window(ledger.context, ledger.prompter);
        window.show();
        waitForRow(window);
        // The lookup of the question hangs on the old password box losing focus, and focus moves
        // properly only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Form form(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("修改账本信息"));
        QCOMPARE(form.save->text(), QStringLiteral("确定修改"));
        QCOMPARE(form.name->text(), QStringLiteral("家庭账本"));
        QCOMPARE(form.question->currentText(), QString());
        // The list has its entries at once, but the account's own question stays hidden until the
        // old password is proved.
        QCOMPARE(form.question->count(), 6);
        QCOMPARE(form.oldPassword->echoMode(), QLineEdit::Password);

        form.oldPassword->setFocus();
        typeText(form.oldPassword, QStringLiteral("旧密"));
        QTest::keyClick(form.oldPassword, Qt::Key_Tab);
        QCOMPARE(form.question->currentText(), QString());
        QCOMPARE(form.answer->text(), QString());

        // Adds to what is already in the box: "旧密" and "码" make "旧密码". setFocus() selects nothing,
        // so the first part is not overwritten.
        form.oldPassword->setFocus();
        typeText(form.oldPassword, QStringLiteral("码"));
        QTest::keyClick(form.oldPassword, Qt::Key_Tab);
        QCOMPARE(form.question->currentText(), QStringLiteral("我的电话"));
        QCOMPARE(form.answer->text(), QStringLiteral("1 3"));
        // Leaving the box with a wrong password was silent too; only saving complains about it.
        QVERIFY(ledger.prompter.shown.isEmpty());
    }

    void checksRunInOrderWithTheirMessages() {
        Ledger ledger;
        LedgerInfoWindow window(ledger.context, ledger.prompter);
        window.show();
        waitForRow(window);
        Form form(window);
        const QString name = QStringLiteral("家庭账本");
        const QString old = QStringLiteral("旧密码");
        const QString seventeen = QStringLiteral("新密码新密码新密码x");  // 17 bytes
        // Each row expects the one message its form earns. The first has two faults, a wrong old
        // password and empty boxes, and shows that the password is checked before completeness.
        // The others have a single fault each; a confirmation that differs ("n" and "m") gets the
        // same message as a bad length.
        const struct {
            QString name, old, fresh, confirm, question, answer, message;
        } cases[] = {
            {QString(), QStringLiteral("旧密"), QString(), QString(), QString(), QString(),
             QStringLiteral("请输入正确的原密码！")},
            {name, old, "n", "n", "q", QString(), QStringLiteral("请填写完整再保存！")},
            {QString(), old, "n", "n", "q", "a", QStringLiteral("请填写完整再保存！")},
            {name, old, "n", "n", QString(), "a", QStringLiteral("请填写完整再保存！")},
            {name, old, "n", "m", "q", "a", QStringLiteral("新密码长度为1-16个字符！")},
            {name, old, seventeen, seventeen, "q", "a", QStringLiteral("新密码长度为1-16个字符！")},
            {QStringLiteral("[家庭账本]"), old, "n", "n", "q", "a",
             QStringLiteral("账户名不能包含“=”，也不能以“[”或“;”开头！")},
            {QStringLiteral("别人"), old, "n", "n", "q", "a",
             QStringLiteral("该账本名称已存在，请更改个名称！")},
        };
        // One window serves all rows: a refusal leaves it open and ready for the next form.
        for (const auto& c : cases) {
            form.fill(c.name, c.old, c.fresh, c.confirm, c.question, c.answer);
            const qsizetype before = ledger.prompter.shown.size();
            clickSave(window, form.save);
            // Exactly one more message per click, so a form with several faults is not told about
            // each of them.
            QCOMPARE(ledger.prompter.shown.size(), before + 1);
            QCOMPARE(ledger.prompter.shown.last().title, QStringLiteral("Orlwen提醒您："));
            QCOMPARE(ledger.prompter.lastText(), c.message);
            QVERIFY(window.isVisible());
        }
        // Checked first, because an empty log would prove nothing if logging were off.
        QVERIFY(ledger.context.logEnabled());
        QCOMPARE(ledger.logEntries(), 0);
        QCOMPARE(ledger.context.loggedInName(), name);
        // A login with the first name and password shows that no refused form reached the stored
        // row.
        AccountService accounts(ledger.context.ledgerDb());
        QCOMPARE(accounts.loginCheck(name, old).id, ledger.id);
    }

    void successUpdatesTheRowLogsAndRenamesAtOnce() {
        Ledger ledger;
        LedgerInfoWindow window(ledger.context, ledger.prompter);
        window.show();
        waitForRow(window);
        Form form(window);
        // Spaces are kept here; the same password may be kept.
        const QString renamed = QStringLiteral("it's 新 账本%");
        // The apostrophe and the percent sign in the name would upset a query pasted together from
        // text, or act as a wildcard; the login further down shows that they are stored as typed.
        form.fill(renamed, QStringLiteral("旧密码"), QStringLiteral("旧密码"),
                  QStringLiteral("旧密码"), QStringLiteral("新的 问题"), QStringLiteral(" 答 "));
        clickSave(window, form.save);
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.shown.last().title, QStringLiteral("Orlwen恭喜您："));
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("修改信息成功！"));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(ledger.context.loggedInName(), renamed);
        QCOMPARE(ledger.logEntries(), 1);

        // The same id under the new name means the row was changed and no second one added. The
        // old name now gives 0, loginCheck's answer when nothing matches.
        AccountService accounts(ledger.context.ledgerDb());
        QCOMPARE(accounts.loginCheck(renamed, QStringLiteral("旧密码")).id, ledger.id);
        QCOMPARE(accounts.loginCheck(QStringLiteral("家庭账本"), QStringLiteral("旧密码")).id, 0);
        const auto row = accounts.accountRow(ledger.id);
        QCOMPARE(row.question, QStringLiteral("新的 问题"));
        QCOMPARE(row.answer, QStringLiteral(" 答 "));
    }

    // Another program holding the ledger: the window opens at once and its button waits for
    // the stored row, which comes once the ledger is free.
    void theRowIsReadOffTheWindowThread() {
        Ledger ledger;
        // Taken once the accounts exist and before the window does, since the window starts
        // reading as soon as it is constructed, without being shown.
        ForeignLock other(ledger.program.dataDir() + QStringLiteral("zb.brov"),
                          ForeignLock::Kind::Exclusive);
        QVERIFY(other.holding());
        LedgerInfoWindow window(ledger.context, ledger.prompter);
        QSignalSpy read(&window, &LedgerInfoWindow::accountRowRead);
        Form form(window);
        QVERIFY(window.isWorking());
        QVERIFY(!form.save->isEnabled());
        // The read is still waiting for the lock at this point, so letting go allows that same
        // read to succeed; the answer filled in at the end shows that the row did arrive.
        other.release();
        QVERIFY(read.wait());
        QVERIFY(form.save->isEnabled());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        form.oldPassword->setFocus();
        typeText(form.oldPassword, QStringLiteral("旧密码"));
        QTest::keyClick(form.oldPassword, Qt::Key_Tab);
        QCOMPARE(form.answer->text(), QStringLiteral("1 3"));
    }

    // A change under way keeps the window open: closing it then would leave the change made
    // but neither logged nor told.
    void theWindowStaysOpenWhileTheChangeIsMade() {
        Ledger ledger;
        LedgerInfoWindow window(ledger.context, ledger.prompter);
        window.show();
        waitForRow(window);
        Form form(window);
        form.fill(QStringLiteral("新名"), QStringLiteral("旧密码"), "n", "n", "q", "a");
        // Locked only after the row is in and the form is filled, so it is the change that waits
        // and not the read.
        ForeignLock other(ledger.program.dataDir() + QStringLiteral("zb.brov"),
                          ForeignLock::Kind::Write);
        QVERIFY(other.holding());
        // clickSave() would not do here: it waits for the answer, while this test has to act
        // between the click and the answer.
        QSignalSpy finished(&window, &LedgerInfoWindow::saveFinished);
        QTest::mouseClick(form.save, Qt::LeftButton);
        QVERIFY(window.isWorking());
        QVERIFY(!form.save->isEnabled());
        // The close request is turned down, and the change then runs to its normal end with
        // message, log entry and new name.
        window.close();
        QVERIFY(window.isVisible());
        other.release();
        QVERIFY(finished.wait());
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("修改信息成功！"));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(ledger.context.loggedInName(), QStringLiteral("新名"));
        QCOMPARE(ledger.logEntries(), 1);
    }

    void aBusyLedgerIsReportedAndNothingChanges() {
        // Busy when the window opens (the stored row cannot be read) or only when it saves:
        // either way nothing changes, and the same form saves once the ledger is free.
        for (const bool busyAtOpening : {true, false}) {
            Ledger ledger;
            // A short timeout turns the lock into a busy answer soon, well before waiting for
            // saveFinished would give up.
            ledger.context.ledgerDb().setBusyTimeout(100);
            // An optional lets the lock begin at either of two points and end at reset(). Declared
            // after ledger, it is also released before the directory goes if a check fails early.
            std::optional<ForeignLock> other;
            const auto hold = [&other, &ledger] {
                other.emplace(ledger.program.dataDir() + QStringLiteral("zb.brov"),
                              ForeignLock::Kind::Exclusive);
                QVERIFY(other->holding());
            };
            if (busyAtOpening) {
                hold();
            }
            LedgerInfoWindow window(ledger.context, ledger.prompter);
            window.show();
            waitForRow(window);
            if (!busyAtOpening) {
                hold();
            }
            Form form(window);
            const QString renamed = QStringLiteral("新名");
            form.fill(renamed, QStringLiteral("旧密码"), "n", "n", "q", "a");
            clickSave(window, form.save);
            // One message in both passes: a read that fails while the window opens says nothing by
            // itself, and the user hears of it only on saving.
            QCOMPARE(ledger.prompter.shown.size(), 1);
            QCOMPARE(ledger.prompter.shown.last().title, QStringLiteral("Orlwen提醒您："));
            QCOMPARE(ledger.prompter.lastText(), QStringLiteral("账本数据库正忙，请稍后再试。"));
            QVERIFY(window.isVisible());
            QCOMPARE(ledger.context.loggedInName(), QStringLiteral("家庭账本"));
            QCOMPARE(ledger.logEntries(), 0);

            // The lock has to go before the login below, which reads the same database.
            other.reset();
            AccountService accounts(ledger.context.ledgerDb());
            QCOMPARE(accounts.loginCheck(QStringLiteral("家庭账本"), QStringLiteral("旧密码")).id,
                     ledger.id);
            // Nothing is typed again, so the refused save must have kept the form. In the first
            // pass this also shows that saving does not depend on the read made at opening.
            clickSave(window, form.save);
            QCOMPARE(ledger.prompter.lastText(), QStringLiteral("修改信息成功！"));
            QCOMPARE(ledger.context.loggedInName(), renamed);
            QCOMPARE(accounts.loginCheck(renamed, QStringLiteral("n")).id, ledger.id);
        }
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include below is required
// because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_MAIN(LedgerInfoWindowTest)
#include "LedgerInfoWindowTest.moc"
