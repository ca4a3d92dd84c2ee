/*
 * Drives the loan entry window through its own widgets and checks what reaches the jk_main table,
 * the prompter and the operation log. Each test builds a fresh Ledger and a window on it, fills
 * grid rows, and presses the add button through pressAdd, which returns after the outcome has been
 * applied. Answers to questions must be queued before the action that asks them. The expected
 * times follow from the ledger's clock, which a test can move while the window is open.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "EntryGridLedger.h"
#include "GridReading.h"
#include "ScriptedPrompter.h"
#include "WaitForLists.h"
#include "core/startup/AppContext.h"
#include "support/ForeignLock.h"
#include "ui/loans/AddLoansWindow.h"
#include "ui/records/EntryGridDelegate.h"
#include "ui/records/ListEditorWindow.h"

namespace {

using Col = AddLoansWindow::Column;

// Gives each loan as one string with the columns joined by "|" in the order listed here, so an
// expected row starts with the user id.
struct Ledger : EntryGridLedger {
    QStringList loans() {
        return tableRows(QStringLiteral("jk_main"),
                         {"userid", "name", "jktime", "ddh", "lc", "qqqq1", "qqqq2", "fl", "bs"});
    }
};

// Fills one grid row: name, order number, kind, amount, account, remark.
void setRow(AddLoansWindow& w, int row, const QStringList& cells) {
    // Writes as many columns as the list has. An empty list leaves the row untouched, which the
    // refusal cases use for a blank row.
    for (int column = 0; column < cells.size(); ++column) {
        w.grid()->item(row, column)->setText(cells[column]);
    }
}

QString cell(AddLoansWindow& w, int row, int column) {
    return w.grid()->item(row, column)->text();
}

// Presses "确定添加" and waits until the save's outcome has been applied.
void pressAdd(AddLoansWindow& w) {
    // The spy must exist before the click, or a signal sent during it would be missed. A refused
    // save never leaves isSaving() true, so there is nothing to wait for in that case.
    QSignalSpy finished(&w, &AddLoansWindow::saveFinished);
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    QVERIFY(!w.isSaving() || finished.wait());
}

}  // namespace

// QtTest runs the private slots in the order they are declared. The slot ending in _data supplies
// the table for the slot of the same name, which then runs once per row.
class AddLoansWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowLayout();
    void gridRowCountIsClamped();
    void savesCompleteRowsOnly();
    void refusedRowsSaveNothing_data();
    void refusedRowsSaveNothing();
    void failedCommitKeepsEveryRow();
    void continuousEntryReloadsOnClose();
    void kindKeepsItsChoicesAfterListEditing();
    void clearingTheGridAsksFirst();
};

void AddLoansWindowTest::windowLayout() {
    Ledger ledger;
    AddLoansWindow w(ledger.context, ledger.prompter);
    QCOMPARE(w.windowTitle(), QStringLiteral("添加新借款记录"));
    QCOMPARE(w.grid()->rowCount(), 5);
    for (int c = 0; c < w.grid()->columnCount(); ++c) {
        QCOMPARE(w.grid()->item(0, c)->textAlignment(), int(Qt::AlignCenter));
    }
    QCOMPARE(headerTitles(*w.grid()),
             QStringList({"名字", "订单号", "类型", "借款金额", "收支账户", "备注"}));
    // The widths of the first five columns are compared; the remark column is left out.
    QCOMPARE(columnWidths(*w.grid()).mid(0, 5), QList<int>({150, 100, 100, 130, 100}));
    // Separators count as actions, so the later tests find "收支账户管理" at index 2 and "清空表格" at index
    // 5.
    QCOMPARE(toolCaptions(*w.toolBar()),
             QStringList({"计算器", "|", "收支账户管理", "常用备注管理", "|", "清空表格"}));
    QCOMPARE(w.continuousBox()->text(), QStringLiteral("连续记录"));
    QVERIFY(!w.continuousBox()->isChecked());
    QCOMPARE(w.addButton()->text(), QStringLiteral("确定添加"));
    QCOMPARE(w.dateBox()->dateTime(), ledger.clock);
    QCOMPARE(w.lunarLabel()->text(), QStringLiteral("甲辰（龙）年 正月 初一 星期六"));
    QCOMPARE(w.gridDelegate()->choices(Col::KindColumn), QStringList({"借出", "借入"}));
}

void AddLoansWindowTest::gridRowCountIsClamped() {
    // Settings below 1 give one row and huge ones stop at 20000. The last row must already have
    // its items, because filling a row writes into existing ones.
    const std::pair<int, int> cases[] = {{0, 1}, {-7, 1}, {100000000, 20000}};
    for (const auto& [setting, rows] : cases) {
        Ledger ledger;
        ledger.context.settings().tableRows = setting;
        AddLoansWindow w(ledger.context, ledger.prompter);
        QCOMPARE(w.grid()->rowCount(), rows);
        QVERIFY(w.grid()->item(rows - 1, Col::RemarkColumn));
    }
}

// The first row is complete, the third lacks its account: only the first is stored.
void AddLoansWindowTest::savesCompleteRowsOnly() {
    Ledger ledger;
    ledger.enableLog();
    AddLoansWindow w(ledger.context, ledger.prompter);
    QSignalSpy changed(&w, &AddLoansWindow::loansChanged);
    w.show();
    setRow(w, 0, {"张三", "D-001", "借出", "100", "现金", "买车"});
    setRow(w, 2, {"李四", "", "借入", "50", "", ""});
    // Answering No to the question after the save closes the window, which is when loansChanged is
    // expected.
    ledger.prompter.queueAnswer(QMessageBox::No);
    pressAdd(w);

    // The entered 100 goes into both amount columns, qqqq1 and qqqq2. The incomplete third row is
    // passed over without a message, and the count of 1 in the question and in the log leaves it
    // out.
    QCOMPARE(ledger.loans(),
             QStringList({"3|张三|2024-02-10 09:15:00|D-001|借出|100.0|100.0|现金|买车"}));
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("已保存成功 1 笔借款，是否继续添加新借款记录？"));
    QCOMPARE(ledger.logTexts(), QStringList({"添加借款|共 1 笔，借出100元，借入0元"}));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!w.isVisible());
}

void AddLoansWindowTest::refusedRowsSaveNothing_data() {
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("third");
    QTest::addColumn<QString>("message");
    const QString required =
        QStringLiteral("名字、类型、借款金额及收支账户为必填项，填好才能保存！");
    const QString kindOnly = QStringLiteral("类型只能用[借出]或[借入]");
    const QStringList good = {"张三", "", "借出", "100", "现金", ""};
    // A blank first row is refused even though a complete row follows it. Later rows are treated
    // more mildly: they may be incomplete, as savesCompleteRowsOnly shows.
    QTest::newRow("empty first row") << QStringList() << good << required;
    QTest::newRow("first row without a name")
        << QStringList({"", "", "借出", "100", "现金", ""}) << QStringList() << required;
    QTest::newRow("amount not a number")
        << QStringList({"张三", "", "借出", "abc", "现金", ""}) << QStringList() << required;
    // 1e400 is above the largest double, about 1.8e308, so it cannot be stored as an amount.
    QTest::newRow("amount beyond a double")
        << QStringList({"张三", "", "借出", "1e400", "现金", ""}) << QStringList() << required;
    QTest::newRow("amount zero") << QStringList({"张三", "", "借出", "0", "现金", ""})
                                 << QStringList() << required;
    QTest::newRow("first row kind mistyped")
        << QStringList({"张三", "", "借处", "100", "现金", ""}) << QStringList() << kindOnly;
    // A mistyped kind in a later row stops the whole save, so the complete first row is not stored
    // either.
    QTest::newRow("third row kind mistyped")
        << good << QStringList({"李四", "", "借处", "50", "现金", ""}) << kindOnly;
}

void AddLoansWindowTest::refusedRowsSaveNothing() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, third);
    QFETCH(QString, message);
    Ledger ledger;
    AddLoansWindow w(ledger.context, ledger.prompter);
    w.show();
    setRow(w, 0, first);
    setRow(w, 2, third);
    pressAdd(w);
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text, message);
    QVERIFY(ledger.loans().isEmpty());
    QVERIFY(w.isVisible());
    QVERIFY(w.addButton()->isEnabled());
}

void AddLoansWindowTest::failedCommitKeepsEveryRow() {
    Ledger ledger;
    ledger.enableLog();
    AddLoansWindow w(ledger.context, ledger.prompter);
    QSignalSpy changed(&w, &AddLoansWindow::loansChanged);
    w.show();
    setRow(w, 0, {"张三", "", "借出", "100", "现金", ""});
    setRow(w, 1, {"李四", "", "借入", "20", "现金", ""});

    // The commit gives up after 100 ms instead of keeping the test waiting.
    ledger.context.ledgerDb().setBusyTimeout(100);
    // A read transaction lets the window begin writing and insert its rows, so the failure comes
    // at the commit. Those inserts must then be undone, which the empty loan list below confirms.
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Read);
    QVERIFY(other.holding());
    pressAdd(w);
    other.release();

    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("保存失败，借款没有保存！请检查磁盘空间或数据库是否被其他程序占用。"));
    QVERIFY(ledger.loans().isEmpty());
    QVERIFY(ledger.logTexts().isEmpty());
    QCOMPARE(cell(w, 0, Col::NameColumn), QStringLiteral("张三"));
    QCOMPARE(cell(w, 1, Col::AmountColumn), QStringLiteral("20"));
    QVERIFY(w.addButton()->isEnabled());
    QVERIFY(w.toolBar()->isEnabled());
    QVERIFY(w.dateBox()->isEnabled());
    QCOMPARE(changed.count(), 0);

    // The same rows are stored once the ledger is free again.
    ledger.prompter.queueAnswer(QMessageBox::No);
    pressAdd(w);
    // Two loans, not four: nothing of the failed attempt was left to be stored with the second
    // one.
    QCOMPARE(ledger.loans().size(), 2);
    QCOMPARE(ledger.logTexts(), QStringList({"添加借款|共 2 笔，借出100元，借入20元"}));
}

void AddLoansWindowTest::continuousEntryReloadsOnClose() {
    Ledger ledger;
    // Made on the heap so that the test can delete the window itself and check that its
    // destruction sends no second loansChanged.
    auto* w = new AddLoansWindow(ledger.context, ledger.prompter);
    QSignalSpy changed(w, &AddLoansWindow::loansChanged);
    w->show();
    w->continuousBox()->setChecked(true);
    // The clock moves on an hour after the window opened. The batch is still stored with the
    // opening time 09:15, and only afterwards does the date box show 10:15.
    ledger.clock = ledger.clock.addSecs(3600);
    // The amount may be an expression: 30*2 is stored as 60.0.
    setRow(*w, 0, {"张三", "", "借出", "30*2", "现金", ""});
    pressAdd(*w);
    // No question; a fresh grid and the current time for the next batch.
    QVERIFY(ledger.prompter.shown.isEmpty());
    QCOMPARE(ledger.loans(), QStringList({"3|张三|2024-02-10 09:15:00||借出|60.0|60.0|现金|"}));
    QVERIFY(w->isVisible());
    QCOMPARE(cell(*w, 0, Col::NameColumn), QString());
    QCOMPARE(w->dateBox()->dateTime(), ledger.clock);
    QCOMPARE(changed.count(), 0);
    // Saves in continuous mode send no signal at once; the one loansChanged is sent when the
    // window closes.
    w->reject();
    QCOMPARE(changed.count(), 1);
    delete w;
    QCOMPARE(changed.count(), 1);
}

void AddLoansWindowTest::kindKeepsItsChoicesAfterListEditing() {
    Ledger ledger;
    ledger.writeList(QStringLiteral("收支账户"), QStringLiteral("现金\r\n银行卡"));
    ledger.writeList(QStringLiteral("备注"), QStringLiteral("生意周转"));
    AddLoansWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    waitForLists(w);
    QCOMPARE(w.gridDelegate()->choices(Col::AccountColumn), QStringList({"现金", "银行卡"}));
    QCOMPARE(w.gridDelegate()->choices(Col::RemarkColumn), QStringList({"生意周转"}));

    // trigger() below does not return until the modal list editor is closed, so the steps inside
    // it are queued beforehand and run from the editor's own event loop.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<ListEditorWindow*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("收支账户管理"));
        QSignalSpy read(editor, &ListEditorWindow::listRead);
        // The save button is enabled once the list has been read. That may have happened already,
        // so the signal is awaited only if the button is still disabled.
        QVERIFY(editor->saveButton()->isEnabled() || read.wait());
        editor->editBox()->setPlainText(QStringLiteral("支付宝\n微信"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    });
    w.toolBar()->actions().at(2)->trigger();
    waitForLists(w);
    QCOMPARE(w.gridDelegate()->choices(Col::AccountColumn), QStringList({"支付宝", "微信"}));
    // The kinds are the window's own fixed pair and must survive the refresh of the other
    // drop-downs.
    QCOMPARE(w.gridDelegate()->choices(Col::KindColumn), QStringList({"借出", "借入"}));
}

void AddLoansWindowTest::clearingTheGridAsksFirst() {
    Ledger ledger;
    AddLoansWindow w(ledger.context, ledger.prompter);
    setRow(w, 0, {"张三", "", "借出", "100", "现金", ""});
    ledger.prompter.queueAnswer(QMessageBox::No);
    w.toolBar()->actions().at(5)->trigger();
    QCOMPARE(ledger.prompter.lastText(),
             QStringLiteral("清空表格后无法恢复当前已录入的数据，确定要清空当前表格吗？"));
    QCOMPARE(cell(w, 0, Col::NameColumn), QStringLiteral("张三"));
    ledger.prompter.queueAnswer(QMessageBox::Yes);
    w.toolBar()->actions().at(5)->trigger();
    QCOMPARE(cell(w, 0, Col::NameColumn), QString());
}

// The test class is defined in this source file, so its moc file has to be included below.
QTEST_MAIN(AddLoansWindowTest)
#include "AddLoansWindowTest.moc"
