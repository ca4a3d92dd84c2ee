/*
 * Opens the loan editing window on a ledger with one partly repaid loan and checks what it shows,
 * what a save stores and what it tells the user. The window reads and saves on a worker, so the
 * tests follow its signals: the loan must be in before a box is changed, and the save must be told
 * as finished before the database is looked at. Messages are collected by the ledger's prompter
 * and checked there, and ForeignLock stands in for another program holding the database file. Each
 * test builds its own ledger and window, so no state passes between them.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "LoggedInLedger.h"
#include "RecordWindowAnswers.h"
#include "ScriptedPrompter.h"
#include "core/loans/LoanEdit.h"
#include "core/loans/LoanRepayments.h"
#include "core/startup/AppContext.h"
#include "support/ForeignLock.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/loans/EditLoanWindow.h"
#include "ui/records/ListEditorWindow.h"

namespace {

// The logged-in ledger with a loan of 100 lent to 张三 on which 30 has been repaid.
struct Ledger : LoggedInLedger {
    // Row id of the loan, filled in by the insert in the constructor; the window and stored() both
    // look the loan up by it.
    qint64 loan = 0;

    Ledger() {
        writeList(QStringLiteral("收支账户"), QStringLiteral("现金\r\n银行卡"));
        enableLog();
        // Of the two amounts the first is the sum lent and the second what is still owed, so the
        // loan starts with all 100 outstanding.
        QVERIFY(context.ledgerDb().execute(
            QStringLiteral("insert into jk_main (userid, name, jktime, ddh, lc, qqqq1, qqqq2, fl, "
                           "bs) values (3, '张三', '2024-02-10 14:30:00', 'D-001', '借出', 100, "
                           "100, '现金', '周转')"),
            {}, &loan));
        // Needs the id that the insert has just filled in. It brings the outstanding amount from
        // 100 down to 70, the figure the expected log texts quote as the old one.
        QVERIFY(LoanRepayments::registerRepayment(
                    context.ledgerDb(), 3, loan,
                    {QStringLiteral("2024-02-20 08:00:00"), 30, QStringLiteral("现金"), QString()})
                    .done);
    }
    // A loan that cannot be read comes back as an empty Loan, so the comparison in the test fails
    // instead of an empty optional being read.
    Loan stored() { return LoanEdit::readLoan(context.ledgerDb(), 3, loan).value_or(Loan{}); }
};

// Waits until the loan read when the window opened is shown and the accounts list is in.
void waitForAccounts(EditLoanWindow& w) {
    // The spy is made before isReading() is asked, and the wait is skipped when the loan is
    // already in: wait() looks for a new signal and would time out on one that has passed.
    QSignalSpy read(&w, &EditLoanWindow::loanRead);
    QVERIFY(!w.isReading() || read.wait());
    QSignalSpy settled(w.choiceFiller(), &ChoiceComboFiller::settled);
    QVERIFY(!w.choiceFiller()->isBusy() || settled.wait());
}

// Clicks "保存修改" and waits until the save written on a worker is told.
void clickSave(EditLoanWindow& w) {
    // The spy has to exist before the click, or an early signal would be missed. This suits saves
    // that reach the worker, whether they succeed or fail; requiredFields() clicks the button
    // itself because its refusal is there straight after the click.
    QSignalSpy finished(&w, &EditLoanWindow::saveFinished);
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(finished.wait());
}

}  // namespace

class EditLoanWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheLoan();
    void readsTheLoanOffTheWindowThread();
    void savedEditKeepsRepaymentsAndLogs_data();
    void savedEditKeepsRepaymentsAndLogs();
    void requiredFields();
    void deletedLoanIsReported();
    void theWindowStaysOpenWhileTheSaveRuns();
    void plusButtonReselectsTheLoansAccount();
};

void EditLoanWindowTest::opensWithTheLoan() {
    Ledger ledger;
    // The constructor takes the id as an int while the database hands it out as qint64, hence the
    // cast.
    EditLoanWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    waitForAccounts(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("修改借款信息"));
    QCOMPARE(w.nameBox()->text(), QStringLiteral("张三"));
    QCOMPARE(w.dateBox()->date(), QDate(2024, 2, 10));
    QCOMPARE(w.lunarLabel()->text(), QStringLiteral("正月 初一 星期六"));
    QCOMPARE(w.orderBox()->text(), QStringLiteral("D-001"));
    QVERIFY(w.lentButton()->isChecked());
    QVERIFY(!w.borrowedButton()->isChecked());
    QCOMPARE(w.amountBox()->text(), QStringLiteral("100"));
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("现金"));
    // The two accounts are the two lines the ledger wrote to the list.
    QCOMPARE(w.accountBox()->count(), 2);
    QCOMPARE(w.manageAccountsButton()->toolTip(), QStringLiteral("管理收支账户"));
    QCOMPARE(w.remarkBox()->text(), QStringLiteral("周转"));
    QCOMPARE(w.saveButton()->text(), QStringLiteral("保存修改"));

    // The lunar label follows the date box.
    w.dateBox()->setDate(QDate(2023, 3, 22));
    // This day opens a leap month, so the label has to carry the 闰 prefix as well as the new
    // weekday.
    QCOMPARE(w.lunarLabel()->text(), QStringLiteral("闰二月 初一 星期三"));
}

// Another program holding the ledger: the window opens at once with its boxes and button waiting,
// and shows the loan once the ledger is free.
void EditLoanWindowTest::readsTheLoanOffTheWindowThread() {
    Ledger ledger;
    // The lock is taken before the window is built; otherwise the read could be over before
    // isReading() is checked.
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"),
                      ForeignLock::Kind::Exclusive);
    QVERIFY(other.holding());
    EditLoanWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy read(&w, &EditLoanWindow::loanRead);
    QVERIFY(w.isReading());
    QVERIFY(!w.saveButton()->isEnabled());
    QVERIFY(!w.amountBox()->isEnabled());
    // Called directly, since a click on the disabled button would never reach it. It has to return
    // without a message as well as without saving.
    w.saveLoanEdit();  // nothing to save yet
    QVERIFY(ledger.prompter.shown.isEmpty());
    other.release();
    QVERIFY(read.wait());
    QVERIFY(w.saveButton()->isEnabled());
    QCOMPARE(w.nameBox()->text(), QStringLiteral("张三"));
    QCOMPARE(w.amountBox()->text(), QStringLiteral("100"));
}

// What is owed after the edit is the new amount less the 30 already repaid: 150 - 30 = 120. The
// log texts turn from 借出 to 借入 because the test also switches the kind of loan.
void EditLoanWindowTest::savedEditKeepsRepaymentsAndLogs_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("outstanding");
    QTest::addColumn<QString>("log");
    QTest::newRow("raised") << QStringLiteral("150") << 120.0
                            << QStringLiteral(
                                   "修改借款|原借出：100元，改成借入：150元；"
                                   "原未还：70元，改成未还：120 元");
    // An amount below what was repaid is accepted and the balance goes negative, 20 - 30 = -10,
    // rather than stopping at 0.
    QTest::newRow("lowered below the repaid")
        << QStringLiteral("20") << -10.0
        << QStringLiteral("修改借款|原借出：100元，改成借入：20元；原未还：70元，改成未还：-10 元");
}

void EditLoanWindowTest::savedEditKeepsRepaymentsAndLogs() {
    QFETCH(QString, amount);
    QFETCH(double, outstanding);
    QFETCH(QString, log);
    Ledger ledger;
    EditLoanWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy saved(&w, &EditLoanWindow::loanSaved);
    waitForAccounts(w);
    w.nameBox()->setText(QStringLiteral("张小三"));
    w.dateBox()->setDate(QDate(2024, 3, 1));
    // Ticking the other radio button is what changes the stored kind to 借入.
    w.borrowedButton()->setChecked(true);
    w.amountBox()->setText(amount);
    w.accountBox()->setCurrentIndex(1);
    w.remarkBox()->setText(QStringLiteral("改了"));
    clickSave(w);

    QVERIFY(ledger.prompter.shown.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const Loan loan = ledger.stored();
    // The date box gives only a day, so the old 14:30:00 becomes 00:00:00. The order number was
    // not touched and must come through the save unchanged.
    QCOMPARE(
        QStringList({loan.name, loan.loanTime, loan.orderNo, loan.kind, loan.account, loan.remark}),
        QStringList({"张小三", "2024-03-01 00:00:00", "D-001", "借入", "银行卡", "改了"}));
    QCOMPARE(loan.amount, amount.toDouble());
    QCOMPARE(loan.outstanding, outstanding);
    QCOMPARE(saved.count(), 1);
    // The signal carries the loan's id and its new outstanding amount, in that order.
    QCOMPARE(saved.at(0).at(0).toInt(), int(ledger.loan));
    QCOMPARE(saved.at(0).at(1).toDouble(), outstanding);
    // Exactly one entry: the repayment registered while the ledger was set up has left none of its
    // own.
    QCOMPARE(ledger.logTexts(), QStringList({log}));
}

// Each case spoils one field and leaves the other two valid. An amount fails when it is empty, not
// a number, zero, or too large for a double, as 1e400 is. All cases share one message, and the
// stored 100 must survive.
void EditLoanWindowTest::requiredFields() {
    const struct {
        const char16_t* name;
        const char16_t* amount;
        const char16_t* account;
    } cases[] = {
        {u"", u"100", u"现金"},   {u"张三", u"", u"现金"},      {u"张三", u"abc", u"现金"},
        {u"张三", u"0", u"现金"}, {u"张三", u"1e400", u"现金"}, {u"张三", u"100", u""},
    };
    for (const auto& c : cases) {
        Ledger ledger;
        EditLoanWindow w(ledger.context, ledger.prompter, int(ledger.loan));
        waitForAccounts(w);
        w.nameBox()->setText(QString::fromUtf16(c.name));
        w.amountBox()->setText(QString::fromUtf16(c.amount));
        // Sets the text of the editable box rather than an index, which is how the account can be
        // made empty.
        w.accountBox()->setEditText(QString::fromUtf16(c.account));
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.shown[0].text,
                 QStringLiteral("名字、借款金额、收支账户为必填项！"));
        QCOMPARE(ledger.stored().amount, 100.0);
        QVERIFY(ledger.logTexts().isEmpty());
    }
}

void EditLoanWindowTest::deletedLoanIsReported() {
    Ledger ledger;
    EditLoanWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy saved(&w, &EditLoanWindow::loanSaved);
    waitForAccounts(w);
    // The row goes only after the window has read it, so the boxes are filled and the save itself
    // is what finds nothing to update.
    QVERIFY(ledger.context.ledgerDb().execute(QStringLiteral("delete from jk_main")));
    w.amountBox()->setText(QStringLiteral("150"));
    clickSave(w);
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("保存修改失败，这笔借款可能已被删除，或数据库正被其他程序占用。"));
    QCOMPARE(saved.count(), 0);
    QVERIFY(ledger.logTexts().isEmpty());
    // Still no rows: a failed save must not put the deleted loan back as a new one.
    RecordSet rs =
        ledger.context.ledgerDb().query(QStringLiteral("select count(*) as n from jk_main"));
    QVERIFY(rs.next());
    QCOMPARE(rs.integer("n"), 0);
}

// The save runs on a worker while another program holds the ledger for writing: the window
// stays open (closing it then would drop the register's update), and saves once it is free.
void EditLoanWindowTest::theWindowStaysOpenWhileTheSaveRuns() {
    Ledger ledger;
    EditLoanWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    QSignalSpy saved(&w, &EditLoanWindow::loanSaved);
    QSignalSpy finished(&w, &EditLoanWindow::saveFinished);
    w.show();
    waitForAccounts(w);
    w.amountBox()->setText(QStringLiteral("150"));
    // Taken once the reading is over and before the click, so that it is the save that has to
    // wait.
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Write);
    QVERIFY(other.holding());
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(!w.saveButton()->isEnabled());
    // The close request is refused while the save runs; after the lock is released the window
    // closes by itself.
    w.close();
    QVERIFY(w.isVisible());
    other.release();
    QVERIFY(finished.wait());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    QCOMPARE(ledger.stored().amount, 150.0);
}

void EditLoanWindowTest::plusButtonReselectsTheLoansAccount() {
    Ledger ledger;
    EditLoanWindow w(ledger.context, ledger.prompter, int(ledger.loan));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    waitForAccounts(w);
    // Picks 银行卡, which the new list below no longer has.
    w.accountBox()->setCurrentIndex(1);
    // The list is changed while the editor is open; the window reads it again afterwards.
    ledger.writeList(QStringLiteral("收支账户"), QStringLiteral("支付宝\r\n现金\r\n微信"));
    QString caption;
    bool opened = false;
    // Arranged before the click, because the click does not return until the list editor has been
    // closed.
    RecordWindowAnswers::closeListEditor(&caption, &opened);
    w.manageAccountsButton()->click();
    QVERIFY(opened);
    QCOMPARE(caption, QStringLiteral("收支账户管理"));
    waitForAccounts(w);
    QCOMPARE(w.accountBox()->count(), 3);
    // The account stored with the loan is selected again, not the 银行卡 picked before the editor was
    // opened.
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("现金"));
}

QTEST_MAIN(EditLoanWindowTest)
#include "EditLoanWindowTest.moc"
