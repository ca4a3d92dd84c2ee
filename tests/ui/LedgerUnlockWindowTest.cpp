/*
 * Checks the password gate in front of protected operations: a right password closes it and emits
 * unlocked() when the pending code is a gated one, while a wrong one raises a failure count in the
 * context. That count outlives the window, and from the sixth failure on each further one closes
 * the gate. The check runs on the context's thread pool, so a test clicks and then calls
 * checkDone() before looking at results. Ledger::attempt() does one full try in a fresh window;
 * tests about repeated tries, closing or a busy ledger keep a gate of their own.
 */
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "ScriptedPrompter.h"
#include "TypeText.h"
#include "core/accounts/AccountService.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "support/ForeignLock.h"
#include "support/TempProgramDir.h"
#include "ui/accounts/LedgerInfoWindow.h"
#include "ui/accounts/LedgerUnlockWindow.h"

namespace {

// kWrong answers a refused password, kThinkAgain follows it when the gate closes itself, and kBusy
// means that no verdict on the password was reached.
const QString kWrong = QStringLiteral("密码输入错误！");
const QString kThinkAgain = QStringLiteral("请想好密码后再重新输入！");
const QString kBusy = QStringLiteral("账本数据库正忙，请稍后再试。");

// A logged-in account "家庭账本" with the password "密码'1", and a second account.
struct Ledger {
    TempProgramDir program;
    AppContext context{program.path()};
    ScriptedPrompter prompter;
    // The apostrophe shows that the password is handled as plain text, and dropping the last
    // character gives the tests a near miss, "密码'".
    const QString password = QStringLiteral("密码'1");

    Ledger() {
        if (Startup::run(context, program.executable()) != Startup::Result::Ok) {
            qFatal("start-up failed");
        }
        AccountService accounts(context.ledgerDb());
        accounts.createAccount({QStringLiteral("家庭账本"), password, password, "q", "a"});
        accounts.createAccount({QStringLiteral("别人"), "other", "other", "q", "a"});
        // The id is taken from a real login, so the context holds what a user's login would have
        // put there.
        context.setLoggedIn(QStringLiteral("家庭账本"),
                            accounts.loginCheck(QStringLiteral("家庭账本"), password).id);
        // 12 is one of the codes the gate resumes, so unless a test changes it, a right password
        // emits unlocked().
        context.pendingOperation = 12;
    }

    // Waits until the password check on the workers has ended and its result is applied.
    void checkDone() {
        // The order matters: the worker has to end first, and only then can the event loop deliver
        // its result to the window. Waiting on the pool instead of a signal also serves the tries
        // in which unlocked() must not fire.
        context.threadPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // Opens a gate, types the password, presses "解 锁"; returns how often unlocked() fired.
    struct Attempt {
        int unlocked = 0;
        // Needed beside result, because a dialog that was never finished also reports Rejected:
        // only this tells a gate that is still open from one that closed itself.
        bool stillOpen = false;
        QDialog::DialogCode result = QDialog::Rejected;
    };
    // The outcome is copied out while the gate still exists. The window dies on return, so between
    // two attempts only the context and the prompter's list of messages carry over.
    Attempt attempt(const QString& typed) {
        LedgerUnlockWindow gate(context, prompter);
        QSignalSpy spy(&gate, &LedgerUnlockWindow::unlocked);
        gate.show();
        typeText(gate.passwordBox(), typed);
        QTest::mouseClick(gate.unlockButton(), Qt::LeftButton);
        checkDone();
        return {static_cast<int>(spy.count()), gate.isVisible(),
                static_cast<QDialog::DialogCode>(gate.result())};
    }
};

}  // namespace

class LedgerUnlockWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowShowsItsTexts() {
        Ledger ledger;
        LedgerUnlockWindow gate(ledger.context, ledger.prompter);
        QCOMPARE(gate.windowTitle(), QStringLiteral("账本身份验证"));
        QCOMPARE(gate.unlockButton()->text(), QStringLiteral("解 锁"));
        QCOMPARE(gate.passwordBox()->echoMode(), QLineEdit::Password);
        // True before the window is shown, so the modality does not depend on how a caller opens
        // it.
        QVERIFY(gate.isModal());
    }

    // The user types at once into the password box, and Enter unlocks as "解 锁" does.
    void focusStartsInThePasswordBoxAndEnterUnlocks() {
        Ledger ledger;
        LedgerUnlockWindow gate(ledger.context, ledger.prompter);
        QSignalSpy spy(&gate, &LedgerUnlockWindow::unlocked);
        gate.show();
        // Exposed is enough here: focusWidget() names the child that would get the focus inside
        // this window, even when the window is not the active one.
        QVERIFY(QTest::qWaitForWindowExposed(&gate));
        QCOMPARE(gate.focusWidget(), gate.passwordBox());
        typeText(gate.passwordBox(), QStringLiteral("wrong"));
        QTest::keyClick(gate.passwordBox(), Qt::Key_Return);
        ledger.checkDone();
        QCOMPARE(ledger.prompter.lastText(), kWrong);
        QCOMPARE(spy.count(), 0);
        // Typed without clearing: a refused password empties the box, otherwise this would be
        // added to "wrong".
        typeText(gate.passwordBox(), ledger.password);
        // The main Return key and the keypad's Enter are different key codes, so one of each is
        // tried.
        QTest::keyClick(gate.passwordBox(), Qt::Key_Enter, Qt::KeypadModifier);
        ledger.checkDone();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!gate.isVisible());
    }

    void fiveWrongThenRightRunsTheOperationOnce() {
        Ledger ledger;
        LedgerUnlockWindow gate(ledger.context, ledger.prompter);
        QSignalSpy spy(&gate, &LedgerUnlockWindow::unlocked);
        gate.show();
        // The first try is an empty password, which counts as wrong like the others; tries 2 to 5
        // lack the last character. Each must raise the count by one, show one message, empty the
        // box and leave the gate open.
        for (int i = 1; i <= 5; ++i) {
            typeText(gate.passwordBox(), i == 1 ? QString() : QStringLiteral("密码'"));
            QTest::mouseClick(gate.unlockButton(), Qt::LeftButton);
            ledger.checkDone();
            QCOMPARE(ledger.context.failedUnlocks, i);
            QCOMPARE(ledger.prompter.shown.size(), i);
            QCOMPARE(ledger.prompter.shown.last().title, QStringLiteral("Orlwen提醒您："));
            QCOMPARE(ledger.prompter.lastText(), kWrong);
            QCOMPARE(gate.passwordBox()->text(), QString());
            QVERIFY(gate.isVisible());
        }
        QCOMPARE(spy.count(), 0);
        typeText(gate.passwordBox(), ledger.password);
        QTest::mouseClick(gate.unlockButton(), Qt::LeftButton);
        ledger.checkDone();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!gate.isVisible());
        QCOMPARE(gate.result(), int(QDialog::Accepted));
        // Still five: success shows no message of its own.
        QCOMPARE(ledger.prompter.shown.size(), 5);
        // The gate only reads the code; whoever handles unlocked() still finds it there.
        QCOMPARE(ledger.context.pendingOperation, 12);
    }

    void fromTheSixthWrongPasswordOnEachOneClosesTheGate() {
        Ledger ledger;
        // Starts where five failures would have left the count, so the next one is the sixth: 5
        // becomes 6 and the gate closes after two messages, the usual one first.
        ledger.context.failedUnlocks = 5;
        auto sixth = ledger.attempt(QStringLiteral("wrong"));
        QCOMPARE(sixth.unlocked, 0);
        QVERIFY(!sixth.stillOpen);
        QCOMPARE(sixth.result, QDialog::Rejected);
        QCOMPARE(ledger.context.failedUnlocks, 6);
        QCOMPARE(ledger.prompter.shown.size(), 2);
        QCOMPARE(ledger.prompter.shown.at(0).text, kWrong);
        QCOMPARE(ledger.prompter.shown.at(1).text, kThinkAgain);
        QCOMPARE(ledger.prompter.shown.at(1).title, QStringLiteral("Orlwen提醒您："));

        // A right password still opens it; the count is never reset.
        QCOMPARE(ledger.attempt(ledger.password).unlocked, 1);
        QCOMPARE(ledger.context.failedUnlocks, 6);
        // A new window does not start afresh: one empty password takes the count from 6 to 7 and
        // closes it at once.
        auto seventh = ledger.attempt(QString());
        QVERIFY(!seventh.stillOpen);
        QCOMPARE(seventh.unlocked, 0);
        QCOMPARE(ledger.prompter.lastText(), kThinkAgain);
        QCOMPARE(ledger.context.failedUnlocks, 7);
    }

    void onlyGatedCodesResume() {
        Ledger ledger;
        // 10 beside 11 and 20 beside 21 pin both ends of the upper group, 0 and 1 the lower start.
        // For a code that is not gated, a right password still closes the window but emits
        // nothing.
        const struct {
            int code;
            int unlocked;
        } cases[] = {{0, 0}, {1, 1}, {10, 0}, {11, 1}, {16, 1}, {20, 1}, {21, 0}};
        for (const auto& c : cases) {
            ledger.context.pendingOperation = c.code;
            const auto result = ledger.attempt(ledger.password);
            QCOMPARE(result.unlocked, c.unlocked);
            QVERIFY(!result.stillOpen);
            QCOMPARE(ledger.context.pendingOperation, c.code);
        }
        // Another account's password is wrong here, and so is a wildcard.
        QCOMPARE(ledger.attempt(QStringLiteral("other")).unlocked, 0);
        QCOMPARE(ledger.attempt(QStringLiteral("%")).unlocked, 0);
        // The loop left the pending code at 21, for which even a right password emits nothing, so
        // it is this count that shows both tries were refused.
        QCOMPARE(ledger.context.failedUnlocks, 2);
    }

    void closingTheWindowRunsNothing() {
        Ledger ledger;
        LedgerUnlockWindow gate(ledger.context, ledger.prompter);
        QSignalSpy spy(&gate, &LedgerUnlockWindow::unlocked);
        gate.show();
        typeText(gate.passwordBox(), ledger.password);
        // A typed password has no effect until it is submitted, even when it is the right one.
        gate.close();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(gate.result(), int(QDialog::Rejected));

        // Closed while the check of a right (or a wrong) password runs.
        for (const QString& typed : {ledger.password, QStringLiteral("wrong")}) {
            gate.show();
            // The same window is shown again and still holds the text of the round before.
            gate.passwordBox()->clear();
            typeText(gate.passwordBox(), typed);
            QTest::mouseClick(gate.unlockButton(), Qt::LeftButton);
            // No events run between the click and this close, so the result cannot have been
            // applied yet. checkDone() then delivers it to a closed window, which has to drop it:
            // no signal, and the dialog stays Rejected.
            gate.close();
            ledger.checkDone();
            QCOMPARE(spy.count(), 0);
            QCOMPARE(gate.result(), int(QDialog::Rejected));
        }
        // A wrong password whose window was closed during the check is neither told nor counted.
        QVERIFY(ledger.prompter.shown.isEmpty());
        QCOMPARE(ledger.context.failedUnlocks, 0);
    }

    void aBusyLedgerIsNotAWrongPassword() {
        Ledger ledger;
        ledger.context.failedUnlocks = 5;  // one more wrong password would close the gate
        // checkDone() blocks until the worker gives up on the lock, so a short timeout keeps the
        // test quick.
        ledger.context.ledgerDb().setBusyTimeout(100);
        ForeignLock other(ledger.program.dataDir() + QStringLiteral("zb.brov"),
                          ForeignLock::Kind::Exclusive);
        QVERIFY(other.holding());

        LedgerUnlockWindow gate(ledger.context, ledger.prompter);
        QSignalSpy spy(&gate, &LedgerUnlockWindow::unlocked);
        gate.show();
        typeText(gate.passwordBox(), ledger.password);
        QTest::mouseClick(gate.unlockButton(), Qt::LeftButton);
        // The check waits on a worker: the window has already gone back to its events, and a
        // second click meanwhile starts no second check.
        QVERIFY(ledger.prompter.shown.isEmpty());
        // Were this click to start a check too, there would be two busy messages below instead of
        // one.
        QTest::mouseClick(gate.unlockButton(), Qt::LeftButton);
        ledger.checkDone();
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.shown.last().title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.lastText(), kBusy);
        QCOMPARE(ledger.context.failedUnlocks, 5);
        QCOMPARE(spy.count(), 0);
        QVERIFY(gate.isVisible());
        // Unlike a wrong password, a busy ledger leaves the text in place, so the click after the
        // release needs no typing.
        QCOMPARE(gate.passwordBox()->text(), ledger.password);

        other.release();
        QTest::mouseClick(gate.unlockButton(), Qt::LeftButton);
        ledger.checkDone();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(gate.result(), int(QDialog::Accepted));
        QCOMPARE(ledger.prompter.shown.size(), 1);
        // Neither the busy answer nor the success that followed touched the count.
        QCOMPARE(ledger.context.failedUnlocks, 5);
    }

    void renamingTheAccountKeepsTheGateWorking() {
        Ledger ledger;
        {
            LedgerInfoWindow info(ledger.context, ledger.prompter);
            QSignalSpy rowRead(&info, &LedgerInfoWindow::accountRowRead);
            info.show();
            QVERIFY(!info.isWorking() || rowRead.wait());  // the row is read on a worker
            auto* name = info.findChild<QLineEdit*>(QStringLiteral("infoName"));
            // The box opens with the stored name; selecting it lets the typed name replace it.
            name->selectAll();
            typeText(name, QStringLiteral("新名字"));
            typeText(info.findChild<QLineEdit*>(QStringLiteral("infoOldPassword")),
                     ledger.password);
            typeText(info.findChild<QLineEdit*>(QStringLiteral("infoNewPassword")), "new pw");
            typeText(info.findChild<QLineEdit*>(QStringLiteral("infoConfirmPassword")), "new pw");
            typeText(info.findChild<QComboBox*>(QStringLiteral("infoQuestion"))->lineEdit(), "q");
            typeText(info.findChild<QLineEdit*>(QStringLiteral("infoAnswer")), "a");
            // The spy is connected before the click, so the answer to this save cannot slip past
            // it.
            QSignalSpy saved(&info, &LedgerInfoWindow::saveFinished);
            QTest::mouseClick(info.findChild<QPushButton*>(QStringLiteral("infoSaveButton")),
                              Qt::LeftButton);
            QVERIFY(saved.wait());
            QCOMPARE(ledger.prompter.lastText(), QStringLiteral("修改信息成功！"));
        }
        QCOMPARE(ledger.context.loggedInName(), QStringLiteral("新名字"));
        // The old password is refused and the new one opens, so the gate judges by the account as
        // stored now and not by what was valid at login. Only the first of these tries adds to the
        // count.
        QCOMPARE(ledger.attempt(ledger.password).unlocked, 0);
        QCOMPARE(ledger.attempt(QStringLiteral("new pw")).unlocked, 1);
        QCOMPARE(ledger.context.failedUnlocks, 1);
    }
};

// This brings a main() of its own, so these tests form a separate program from those of the info
// window.
QTEST_MAIN(LedgerUnlockWindowTest)
#include "LedgerUnlockWindowTest.moc"
