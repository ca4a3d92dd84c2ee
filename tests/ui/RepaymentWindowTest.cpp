/*
 * Runs RepaymentWindow against a ledger database of its own, with a scripted prompter answering
 * the questions. A test typically builds a Ledger, opens the window on its loan, waits for the
 * first load and for the account list, and only then types and clicks. Reads and registrations run
 * on workers, so their results are awaited by signal: changeFinished for the write,
 * repaymentsLoaded for a load. Outcomes are checked both in the window and in the database, where
 * qqqq2 holds what is still owed on the loan.
 */
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "LoggedInLedger.h"
#include "ScriptedPrompter.h"
#include "core/loans/LoanRepayments.h"
#include "core/startup/AppContext.h"
#include "support/ForeignLock.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/loans/RepaymentWindow.h"

namespace {

// The logged-in ledger with two accounts listed, a fixed clock and one loan of 100 lent to 张三.
struct Ledger : LoggedInLedger {
    // Registrations made through the window carry this date, which is why the expected rows and
    // log texts say 2024-02-10.
    QDateTime clock{QDate(2024, 2, 10), QTime(9, 15, 0)};
    qint64 loan = 0;

    explicit Ledger(const QString& remark = QStringLiteral("周转")) {
        // The lambda keeps a pointer to this Ledger, so the object must stay in place while the
        // context is in use. The tests declare the window after the ledger, so the window is
        // destroyed first.
        context.now = [this] { return clock; };
        // Entries are separated by CR LF. The first one, 现金, is what the window preselects.
        writeList(QStringLiteral("收支账户"), QStringLiteral("现金\r\n银行卡"));
        enableLog();
        // Both amounts start at 100; repayments bring qqqq2 down, so 30 repaid leaves 70 there.
        // The user id 3 is the one the tests pass to registerRepayment, and loan receives the id
        // of the new row.
        QVERIFY(context.ledgerDb().execute(
            QStringLiteral("insert into jk_main (userid, name, jktime, ddh, lc, qqqq1, qqqq2, fl, "
                           "bs) values (3, '张三', '2024-01-05 00:00:00', 'D-001', '借出', 100, "
                           "100, '现金', ?)"),
            {remark}, &loan));
    }
    // Reads the outstanding amount past the window. Zero and negative amounts are real results
    // here (an overpaid loan holds -20), so a missing row gives -99999, which no test expects.
    double stored() {
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select qqqq2 from jk_main where id = ?"), {loan});
        return rs.next() ? rs.real("qqqq2") : -99999;
    }
    // Counts the repayments of all loans, which is enough with a single loan in the ledger. A
    // failed query gives -1 and so cannot pass for the expected 0.
    int repayments() {
        RecordSet rs =
            context.ledgerDb().query(QStringLiteral("select count(*) as n from hk_list"));
        return rs.next() ? rs.integer("n") : -1;
    }
};

// Waits for the window's next list load (the first one after opening, or after a change).
void waitForLoad(RepaymentWindow& w) {
    // The spy sees only signals emitted from now on. A caller must get here before an event loop
    // delivers the load it means, or the wait runs into its timeout.
    QSignalSpy loaded(&w, &RepaymentWindow::repaymentsLoaded);
    QVERIFY(loaded.wait());
}

void waitForAccounts(RepaymentWindow& w) {
    // With the list already settled no further signal is due, so isBusy() decides whether to wait
    // at all.
    QSignalSpy settled(w.choiceFiller(), &ChoiceComboFiller::settled);
    QVERIFY(!w.choiceFiller()->isBusy() || settled.wait());
}

// Types the amount, picks the account and presses "确定还款".
void repay(RepaymentWindow& w, const QString& amount, const QString& account,
           const QString& remark = QString()) {
    w.amountBox()->setText(amount);
    // findText() gives -1 for an account that is not listed, which clears the selection; call
    // waitForAccounts() first.
    w.accountBox()->setCurrentIndex(w.accountBox()->findText(account));
    w.remarkBox()->setText(remark);
    // Created before the click so that the end of even a very quick write is caught.
    QSignalSpy finished(&w, &RepaymentWindow::changeFinished);
    QTest::mouseClick(w.registerButton(), Qt::LeftButton);
    // A registration that passed the checks is written on a worker.
    if (w.isChanging()) {
        // When the amount is refused or the overpayment question is answered No, no write is
        // running and this wait is skipped.
        QVERIFY(finished.wait());
    }
}

// Gives each row as its visible cells joined by a bar, such as "1|2024-01-20|30|银行卡|第一笔". The id
// is left out, and the loop relies on the columns from number to remark being consecutive.
QStringList listRows(RepaymentWindow& w) {
    QStringList rows;
    for (int i = 0; i < w.list()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.list()->topLevelItem(i);
        QStringList cells;
        for (int c = RepaymentWindow::NumberColumn; c <= RepaymentWindow::RemarkColumn; ++c) {
            cells << item->text(c);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace

class RepaymentWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheLoan();
    void repaidInFullDisablesRegistrationAndCancellingReopensIt();
    void overpaymentIsAskedAbout();
    void registrationMessages();
    void popupMenuOnlyOnARepayment();
    void longRemarkIsShownWhole_data();
    void longRemarkIsShownWhole();
    void deletedLoanIsReportedAndNothingIsWritten();
    void loadReadBeforeAChangeIsDropped();
    void unreadableLedgerKeepsWhatIsShown();
    void readsTheLoanOffTheWindowThread();
    void theWindowStaysOpenWhileARegistrationIsWritten();
};

void RepaymentWindowTest::opensWithTheLoan() {
    Ledger ledger;
    // Registered directly in the database before the window exists, so the very first load already
    // has a row to show.
    QVERIFY(LoanRepayments::registerRepayment(ledger.context.ledgerDb(), 3, ledger.loan,
                                              {QStringLiteral("2024-01-20 08:00:00"), 30,
                                               QStringLiteral("银行卡"), QStringLiteral("第一笔")})
                .done);
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QCOMPARE(w.windowTitle(), QStringLiteral("登记还款信息"));
    // Until the first load arrives the label holds 00000 in place of an amount.
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后还剩余 00000 元未还。"));
    waitForLoad(w);
    waitForAccounts(w);

    QCOMPARE(w.infoGroup()->title(), QStringLiteral("基本信息"));
    QStringList info;
    for (int i = 0; i < 6; ++i) {
        info << w.infoLabel(i)->text();
    }
    // In order: name, number, date with its time cut off, amount, account and remark. The amount
    // stays at the 100 that was lent although 30 is repaid.
    QCOMPARE(info, QStringList({"张三", "D-001", "2024-01-05", "100", "现金", "周转"}));
    QCOMPARE(w.kindCaption()->text(), QStringLiteral("借出金额："));
    QCOMPARE(w.dateBox()->dateTime(), ledger.clock);
    QCOMPARE(w.lunarLabel()->text(), QStringLiteral("甲辰（龙）年 正月 初一 星期六"));
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("现金"));
    QCOMPARE(w.registerGroup()->title(), QStringLiteral("还款登记"));
    QVERIFY(w.registerGroup()->isEnabled());
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后还剩余 70 元未还。"));
    QCOMPARE(w.recordsGroup()->title(), QStringLiteral("还款记录 （已还款：30 元）"));
    QCOMPARE(listRows(w), QStringList({"1|2024-01-20|30|银行卡|第一笔"}));
    QVERIFY(w.list()->isColumnHidden(RepaymentWindow::IdColumn));

    // The remaining amount follows what is typed.
    w.amountBox()->setText(QStringLiteral("12.5"));
    // The typed amount is taken off the 70 still owed: 70 - 12.5 = 57.5. Text that is no number
    // counts as nothing typed, so "abc" gives 70 again, and 70 - 70 = 0 switches to the settled
    // wording.
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后还剩余 57.5 元未还。"));
    w.amountBox()->setText(QStringLiteral("abc"));
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后还剩余 70 元未还。"));
    w.amountBox()->setText(QStringLiteral("70"));
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后就全部清了。"));
}

// Loan 100: 30 and 70 repaid settle it; cancelling the 70 opens the registration again.
void RepaymentWindowTest::repaidInFullDisablesRegistrationAndCancellingReopensIt() {
    Ledger ledger;
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy changed(&w, &RepaymentWindow::outstandingChanged);
    waitForLoad(w);
    waitForAccounts(w);

    repay(w, QStringLiteral("30"), QStringLiteral("现金"), QStringLiteral("先还一点"));
    // A successful registration clears the amount and the remark but keeps the account for the
    // next one.
    QCOMPARE(w.amountBox()->text(), QString());
    QCOMPARE(w.remarkBox()->text(), QString());
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("现金"));
    waitForLoad(w);
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后还剩余 70 元未还。"));
    repay(w, QStringLiteral("70"), QStringLiteral("银行卡"));
    waitForLoad(w);

    // Repaying exactly what is owed is no overpayment, so 70 against 70 goes through without a
    // question.
    QVERIFY(ledger.prompter.shown.isEmpty());
    QCOMPARE(ledger.stored(), 0.0);
    QCOMPARE(w.outstanding(), 0.0);
    QVERIFY(!w.registerGroup()->isEnabled());
    QCOMPARE(w.registerGroup()->title(), QStringLiteral("还款登记（已全部还清，无须再还款）"));
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，已全部还清。"));
    QCOMPARE(w.recordsGroup()->title(), QStringLiteral("还款记录 （已还款：100 元）"));
    // The latest registration comes first even though both have the same date, and the numbers
    // follow the position in the list, not the order of entry.
    QCOMPARE(listRows(w),
             QStringList({"1|2024-02-10|70|银行卡|", "2|2024-02-10|30|现金|先还一点"}));
    QCOMPARE(changed.count(), 2);
    // The signal carries the loan's id and then the new outstanding amount.
    QCOMPARE(changed.at(1).at(0).toInt(), int(ledger.loan));
    QCOMPARE(changed.at(1).at(1).toDouble(), 0.0);

    // Cancel the 70: asked first, a No changes nothing.
    w.list()->setCurrentItem(w.list()->topLevelItem(0));
    // Answers are queued ahead of the trigger because the question is asked, and answered, while
    // the action runs.
    ledger.prompter.queueAnswer(QMessageBox::No);
    w.cancelAction()->trigger();
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("确定要将2024-02-10还款到银行卡的70元取消掉吗？"));
    QCOMPARE(ledger.repayments(), 2);
    ledger.prompter.queueAnswer(QMessageBox::Yes);
    w.cancelAction()->trigger();
    waitForLoad(w);
    // Cancelling puts the amount back: 0 + 70 = 70, which also enables the registration group
    // again.
    QCOMPARE(ledger.stored(), 70.0);
    QVERIFY(w.registerGroup()->isEnabled());
    QCOMPARE(w.registerGroup()->title(), QStringLiteral("还款登记"));
    QCOMPARE(w.recordsGroup()->title(), QStringLiteral("还款记录 （已还款：30 元）"));
    QCOMPARE(changed.last().at(1).toDouble(), 70.0);

    // Two registrations and one cancellation; the cancellation answered with No left no entry.
    QCOMPARE(ledger.logTexts(), QStringList({"还款登记|张三 于2024-02-10还款30元。",
                                             "还款登记|张三 于2024-02-10还款70元。",
                                             "取消还款|2024-02-10还款到银行卡的70元"}));
}

void RepaymentWindowTest::overpaymentIsAskedAbout() {
    Ledger ledger;
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    waitForLoad(w);
    waitForAccounts(w);
    w.amountBox()->setText(QStringLiteral("120"));
    // 100 - 120 would be -20, yet the label shows the settled wording rather than a negative rest.
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后就全部清了。"));

    ledger.prompter.queueAnswer(QMessageBox::No);
    repay(w, QStringLiteral("120"), QStringLiteral("现金"), QStringLiteral("多还了"));
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("还款金额超过待还款金额了，确定输入无误吗？"));
    QCOMPARE(ledger.prompter.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(ledger.repayments(), 0);
    // A No leaves the input as typed, so the second attempt below can simply press the button
    // again.
    QCOMPARE(w.amountBox()->text(), QStringLiteral("120"));
    QCOMPARE(w.remarkBox()->text(), QStringLiteral("多还了"));

    ledger.prompter.queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(w.registerButton(), Qt::LeftButton);
    waitForLoad(w);
    // The overpaid amount is stored as it is, 100 - 120 = -20, not held at zero. A negative rest
    // closes the registration just as zero does.
    QCOMPARE(ledger.stored(), -20.0);
    QCOMPARE(w.outstanding(), -20.0);
    QVERIFY(!w.registerGroup()->isEnabled());
}

void RepaymentWindowTest::registrationMessages() {
    Ledger ledger;
    // Replaces the two accounts before the window reads the list. The amount is checked first: the
    // first three cases never reach the account check, and 30 passes the amount check and stops
    // there.
    ledger.writeList(QStringLiteral("收支账户"), QString());
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    waitForLoad(w);
    waitForAccounts(w);
    const struct {
        const char16_t* amount;
        const char16_t* message;
    } cases[] = {
        {u"", u"还款金额还未输入呢？！"},
        {u"abc", u"还款金额还未输入呢？！"},
        {u"0", u"还款金额还未输入呢？！"},
        {u"30", u"收支账户必须选择的。"},  // the account list is empty
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that exactly one message has to come from each click.
        ledger.prompter.shown.clear();
        w.amountBox()->setText(QString::fromUtf16(c.amount));
        QTest::mouseClick(w.registerButton(), Qt::LeftButton);
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.shown[0].text, QString::fromUtf16(c.message));
    }
    QCOMPARE(ledger.repayments(), 0);
    QCOMPARE(ledger.stored(), 100.0);
}

void RepaymentWindowTest::popupMenuOnlyOnARepayment() {
    Ledger ledger;
    QVERIFY(LoanRepayments::registerRepayment(
                ledger.context.ledgerDb(), 3, ledger.loan,
                {QStringLiteral("2024-01-20 08:00:00"), 30, QStringLiteral("现金"), QString()})
                .done);
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    waitForLoad(w);
    QCOMPARE(w.popupMenu()->actions().size(), 1);
    QCOMPARE(w.popupMenu()->actions().at(0)->text(), QStringLiteral("取消还款"));

    // Emitting the signal directly stands in for a right click; with no current row the menu must
    // stay closed.
    emit w.list()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!w.popupMenu()->isVisible());
    w.cancelAction()->trigger();  // with no repayment selected nothing is asked
    QVERIFY(ledger.prompter.shown.isEmpty());

    w.list()->setCurrentItem(w.list()->topLevelItem(0));
    QVERIFY(w.selectedRepaymentId() > 0);
    emit w.list()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(w.popupMenu()->isVisible());
    w.popupMenu()->close();
}

void RepaymentWindowTest::longRemarkIsShownWhole_data() {
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("shown");
    // The sizes count two bytes for a Chinese character and one for a Latin letter: ten characters
    // make 20, and the added "a" makes 21, the first size whose remark is shown. In UTF-8 the ten
    // alone would take 30.
    QTest::newRow("20 bytes") << QStringLiteral("一二三四五六七八九十") << false;
    QTest::newRow("21 bytes") << QStringLiteral("一二三四五六七八九十a") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("longer than the window is wide")
        << QStringLiteral(
               "装修房子临时周转，说好年底前分三次还清，如果到期还不上就按银行同期利率"
               "计算利息，另外还要请吃饭两次以表谢意")
        << true;
}

void RepaymentWindowTest::longRemarkIsShownWhole() {
    QFETCH(QString, remark);
    QFETCH(bool, shown);
    Ledger ledger(remark);
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    waitForLoad(w);
    // The label cuts a long remark; it never widens the window.
    QCOMPARE(w.width(), 873);
    // Label 5 is the remark, the last of the six.
    QTest::mouseClick(w.infoLabel(5), Qt::LeftButton);
    QCOMPARE(ledger.prompter.shown.size(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("备注"));
        QCOMPARE(ledger.prompter.shown[0].text, remark);
    }
}

void RepaymentWindowTest::deletedLoanIsReportedAndNothingIsWritten() {
    Ledger ledger;
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy changed(&w, &RepaymentWindow::outstandingChanged);
    waitForLoad(w);
    waitForAccounts(w);
    // Deleted behind the window's back: it still shows 100 owed, so the 30 passes its checks and
    // only the write finds the loan gone.
    QVERIFY(ledger.context.ledgerDb().execute(QStringLiteral("delete from jk_main")));
    repay(w, QStringLiteral("30"), QStringLiteral("现金"));
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("还款登记失败，这笔借款可能已被删除，或数据库正被其他程序占用。"));
    QCOMPARE(ledger.repayments(), 0);
    QVERIFY(ledger.logTexts().isEmpty());
    QCOMPARE(changed.count(), 0);
    // After a failed write the input is kept, unlike after a successful one.
    QCOMPARE(w.amountBox()->text(), QStringLiteral("30"));
}

// A load that read the ledger before a registration, and whose result arrives after it, must not
// put back the outstanding amount the registration replaced: the overpayment question would
// then be measured against the old amount.
void RepaymentWindowTest::loadReadBeforeAChangeIsDropped() {
    Ledger ledger;
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    waitForLoad(w);
    waitForAccounts(w);
    // The timer that starts a load has no accessor, so it is found as an unnamed direct child of
    // the window. Another direct QTimer child could be returned in its place.
    auto* reloadTimer = w.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(reloadTimer);

    // A load reads O = 100 and finishes; its result waits in the event queue.
    QVERIFY(QMetaObject::invokeMethod(reloadTimer, "timeout", Qt::DirectConnection));
    // Blocks until the read is done without running the event loop, which is what keeps its result
    // queued while the registration starts.
    ledger.context.threadPool().waitForDone();
    repay(w, QStringLiteral("30"), QStringLiteral("现金"));
    QCOMPARE(w.outstanding(), 70.0);
    // Delivers what is still queued; the old result of 100 must not take effect here either.
    QCoreApplication::processEvents();

    QCOMPARE(w.outstanding(), 70.0);
    // 100 tells the two states apart: against the right 70 it is an overpayment and raises the
    // question, against a restored 100 it would settle the loan exactly and raise none.
    w.amountBox()->setText(QStringLiteral("100"));
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后就全部清了。"));
    ledger.prompter.queueAnswer(QMessageBox::No);
    QTest::mouseClick(w.registerButton(), Qt::LeftButton);
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("还款金额超过待还款金额了，确定输入无误吗？"));
    waitForLoad(w);
    QCOMPARE(w.outstanding(), 70.0);
    QCOMPARE(ledger.stored(), 70.0);
}

// A load while another program holds the ledger reads nothing: the window does not claim the
// loan is settled, and registering stays possible once the ledger is free.
void RepaymentWindowTest::unreadableLedgerKeepsWhatIsShown() {
    Ledger ledger;
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    waitForLoad(w);
    waitForAccounts(w);
    repay(w, QStringLiteral("30"), QStringLiteral("现金"));
    // The short timeout makes the blocked read give up well within the wait below. The lock is
    // taken after the registration but before its reload is awaited, so that reload is the one
    // that fails.
    ledger.context.ledgerDb().setBusyTimeout(100);
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"),
                      ForeignLock::Kind::Exclusive);
    QVERIFY(other.holding());
    // repaymentsLoaded also comes when the load could read nothing, so this returns with the lock
    // still held.
    waitForLoad(w);
    other.release();

    QVERIFY(w.registerGroup()->isEnabled());
    QCOMPARE(w.registerGroup()->title(), QStringLiteral("还款登记"));
    QCOMPARE(w.outstanding(), 70.0);
    QCOMPARE(w.restLabel()->text(), QStringLiteral("元，还款后还剩余 70 元未还。"));
}

// Another program holding the ledger when the window opens: it opens at once with registering
// waiting, and shows the loan and its repayments once the ledger is free.
void RepaymentWindowTest::readsTheLoanOffTheWindowThread() {
    Ledger ledger;
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"),
                      ForeignLock::Kind::Exclusive);
    QVERIFY(other.holding());
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy loaded(&w, &RepaymentWindow::repaymentsLoaded);
    // The constructor has returned although the ledger is locked, so it cannot have waited for the
    // read.
    QVERIFY(!w.loanRead());
    QVERIFY(!w.registerButton()->isEnabled());
    w.amountBox()->setText(QStringLiteral("30"));
    // Called directly because the button is disabled; without a loaded loan it returns without a
    // message.
    w.registerRepayment();  // nothing to register against yet
    QVERIFY(ledger.prompter.shown.isEmpty());
    other.release();
    QVERIFY(loaded.wait());
    QVERIFY(w.loanRead());
    QVERIFY(w.registerButton()->isEnabled());
    QCOMPARE(w.kindCaption()->text(), QStringLiteral("借出金额："));
    QCOMPARE(w.outstanding(), 100.0);
}

// A registration is written on a worker while another program holds the ledger for writing: the
// window stays open (closing it then would drop the register's update) and registering waits;
// once the ledger is free the registration is shown.
void RepaymentWindowTest::theWindowStaysOpenWhileARegistrationIsWritten() {
    Ledger ledger;
    RepaymentWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy changed(&w, &RepaymentWindow::outstandingChanged);
    QSignalSpy finished(&w, &RepaymentWindow::changeFinished);
    w.show();
    waitForLoad(w);
    waitForAccounts(w);
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Write);
    QVERIFY(other.holding());
    w.amountBox()->setText(QStringLiteral("30"));
    w.accountBox()->setCurrentIndex(w.accountBox()->findText(QStringLiteral("现金")));
    // Clicked here rather than through repay(), which would wait for changeFinished while the lock
    // that delays the write is still held.
    QTest::mouseClick(w.registerButton(), Qt::LeftButton);
    QVERIFY(w.isChanging());
    QVERIFY(!w.registerButton()->isEnabled());
    // The window must refuse this close: the write is still pending, and its result is yet to be
    // shown and signalled.
    w.close();
    QVERIFY(w.isVisible());
    other.release();
    QVERIFY(finished.wait());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w.outstanding(), 70.0);
    QCOMPARE(w.amountBox()->text(), QString());
    QCOMPARE(ledger.stored(), 70.0);
    // With the write finished, the same call closes the window.
    w.close();
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(RepaymentWindowTest)
#include "RepaymentWindowTest.moc"
