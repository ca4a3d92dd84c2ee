/*
 * Drives the window for entering income and expense records as a user would, with clicks, keys
 * sent to the focused widget and toolbar actions. Each test has its own Ledger with a settable
 * clock, and checks the stored rows, the messages shown and the state the window is left in.
 * Saving goes on after the click returns, so results are awaited with QTRY macros, while refusals
 * are checked at once. Tests that type need an active window, because the cell editors are found
 * through the keyboard focus. Answers must be queued before the question comes.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "EntryGridLedger.h"
#include "GridReading.h"
#include "ScriptedPrompter.h"
#include "TypeText.h"
#include "WaitForLists.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"
#include "support/ForeignLock.h"
#include "support/TempProgramDir.h"
#include "ui/records/AddRecordsWindow.h"
#include "ui/records/EntryGridDelegate.h"
#include "ui/records/ListEditorWindow.h"

namespace {

// Gives each record as one string joined by "|", in this column order: the time comes first and
// the user id last. An amount left out of the grid appears as 0.0.
struct Ledger : EntryGridLedger {
    QStringList records() {
        return tableRows(QStringLiteral("main_brov"),
                         {"addtime", "lb", "q1", "q2", "fl", "ljr", "bs", "userid"});
    }
};

// Changes the item directly, without opening an editor, so it also works while the window is
// hidden or inactive.
void setCell(AddRecordsWindow& w, int row, int column, const QString& text) {
    w.grid()->item(row, column)->setText(text);
}

// Types into a cell through its editor and leaves it with Return, as a user does.
void typeIntoCell(AddRecordsWindow& w, int row, int column, const QString& text) {
    QTableWidgetItem* item = w.grid()->item(row, column);
    w.grid()->setCurrentItem(item);  // a new current cell starts editing by itself
    // If the cell was already the current one, setCurrentItem changes nothing and no editor opens
    // by itself, so it is opened here.
    if (!qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        w.grid()->editItem(item);
    }
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(line, "the cell editor has the focus");
    // With the old text selected, the new text replaces it. The amount cases come back to a cell
    // that already holds 12, and typing 8 there must give 8, not 128.
    line->selectAll();
    // Simulated key clicks are meant for plain ASCII. Other text, such as 元 or full-width digits,
    // is inserted in one step, which also replaces the selection.
    bool ascii = true;
    for (QChar c : text) {
        ascii = ascii && c.unicode() < 128;
    }
    if (ascii) {
        QTest::keyClicks(line, text);
    } else {
        line->insert(text);  // typed through an input method
    }
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor hands its text over after the key
}

QString cell(AddRecordsWindow& w, int row, int column) {
    return w.grid()->item(row, column)->text();
}

// Types into whatever has the focus, as a user does, and presses Enter.
void typeAndEnter(const QString& text) {
    // The target is whatever has the focus, so a run of calls follows the window's own movement
    // from cell to cell. Empty text just presses Enter and leaves the cell as it is.
    QVERIFY(QApplication::focusWidget());
    typeText(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Lets the pending events run, so that the next cell's editor is in place before the next call
    // looks for the focus.
    QCoreApplication::processEvents();
}

// The point is (column, row), the reverse of the row and column order that setCurrentCell takes.
QPoint currentCell(AddRecordsWindow& w) {
    return {w.grid()->currentColumn(), w.grid()->currentRow()};
}

// True when the keyboard focus is in the grid: the grid itself or a cell's editor.
bool focusInGrid(AddRecordsWindow& w) {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w.grid() || w.grid()->isAncestorOf(focus));
}

}  // namespace

class AddRecordsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void windowLayout();
    void gridFitsTheWindowWidth();
    void gridRowCountIsClamped();
    void savesFilledRowsAndAsksToContinue();
    void continuousEntryClearsGridAndReloadsOnClose();
    void answeringYesKeepsWindowOpenForTheNextBatch();
    void amountCellsAreEvaluatedWhenLeft();
    void uncomputableAmountIsKeptAndRefused();
    void typingReplacesADropDownCell();
    void openDropDownTakesAListThatArrivesLater();
    void enterDrivenEntry();
    void deleteClearsTheSelectedCells();
    void closingAsksWhileRowsAreFilled();
    void savingEndsTheCellBeingEdited();
    void firstRowNeedsACategory();
    void lockedTimeHidesTheDateBox();
    void logEntryHasCountAndSums();
    void failedCommitKeepsEveryRow();
    void everyInsertRefusedIsReported();
    void closingWaitsForTheSaveToEnd();
    void dropDownsOfferTheListsAndRefreshAfterEditing();
    void clearingTheGridAsksFirst();
    void clearingTheGridReturnsToTheFirstCell();
    void missingCalculatorIsReported();
};

void AddRecordsWindowTest::windowLayout() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    QCOMPARE(w.windowTitle(), QStringLiteral("添加新收支记录"));
    QCOMPARE(w.grid()->rowCount(), 5);
    QCOMPARE(headerTitles(*w.grid()),
             QStringList({"收支类别", "收入", "支出", "收支账户", "经手人", "备注"}));
    // The remark column is left out here because its width depends on the window;
    // gridFitsTheWindowWidth covers it.
    QCOMPARE(columnWidths(*w.grid()).mid(0, 5), QList<int>({150, 100, 100, 130, 100}));
    // Separators have positions of their own, so the calculator is action 0, "经手人管理" action 4 and
    // "清空表格" action 7 in the tests below.
    QCOMPARE(toolCaptions(*w.toolBar()),
             QStringList({"计算器", "|", "收支类别管理", "收支账户管理", "经手人管理",
                          "常用备注管理", "|", "清空表格"}));
    QCOMPARE(w.continuousBox()->text(), QStringLiteral("连续记账"));
    QVERIFY(!w.continuousBox()->isChecked());
    QCOMPARE(w.addButton()->text(), QStringLiteral("确定添加"));
    QCOMPARE(w.dateBox()->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(w.dateBox()->dateTime(), ledger.clock);
    // The label is there as soon as the window exists, not only after a worker has run.
    QCOMPARE(w.lunarLabel()->text(), QStringLiteral("甲辰（龙）年 正月 初一 星期六"));

    // A new date gives a new label; the latest change wins.
    w.dateBox()->setDateTime(QDateTime(QDate(2023, 3, 21), QTime(8, 0)));
    w.dateBox()->setDateTime(QDateTime(QDate(2023, 3, 22), QTime(8, 0)));
    // The label follows a change with a delay, so it is awaited. The 22nd begins a lunar month, so
    // a late answer for the 21st would show a different text.
    QTRY_COMPARE(w.lunarLabel()->text(), QStringLiteral("癸卯（兔）年 闰二月 初一 星期三"));
}

void AddRecordsWindowTest::gridFitsTheWindowWidth() {
    // The usual 50 rows: the grid scrolls down, so the vertical scroll bar takes its width too.
    Ledger ledger;
    ledger.context.settings().tableRows = 50;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grid()->verticalScrollBar()->isVisible());
    // 备注 takes what the other columns leave; nothing scrolls sideways.
    QVERIFY(!w.grid()->horizontalScrollBar()->isVisible());
    QVERIFY(w.grid()->columnWidth(AddRecordsWindow::RemarkColumn) >= 100);
    int total = 0;
    for (int c = 0; c < w.grid()->columnCount(); ++c) {
        total += w.grid()->columnWidth(c);
    }
    // The column widths must add up to exactly the viewport, which is already narrower by the
    // vertical scroll bar. A gap at the right fails as well as an overflow.
    QCOMPARE(total, w.grid()->viewport()->width());
}

// A hand-edited 表格行数 of 0 or 10^8 gives a grid of 1 or 20000 rows.
void AddRecordsWindowTest::gridRowCountIsClamped() {
    const std::pair<int, int> cases[] = {{0, 1}, {-7, 1}, {100000000, 20000}};
    for (const auto& [setting, rows] : cases) {
        Ledger ledger;
        ledger.context.settings().tableRows = setting;
        AddRecordsWindow w(ledger.context, ledger.prompter);
        QCOMPARE(w.grid()->rowCount(), rows);
        // Checks that the last row was filled with items and not just counted.
        QVERIFY(w.grid()->item(rows - 1, AddRecordsWindow::RemarkColumn));
    }
}

void AddRecordsWindowTest::savesFilledRowsAndAsksToContinue() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    QSignalSpy reload(&w, &AddRecordsWindow::reloadRequested);
    w.show();
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("工资"));
    setCell(w, 0, AddRecordsWindow::IncomeColumn, QStringLiteral("100"));
    setCell(w, 0, AddRecordsWindow::AccountColumn, QStringLiteral("银行卡"));
    setCell(w, 0, AddRecordsWindow::HandlerColumn, QStringLiteral("张三"));
    setCell(w, 0, AddRecordsWindow::RemarkColumn, QStringLiteral("二月"));
    // A category alone is enough for a record, and both of its amounts are stored as 0.0. The
    // handler alone in the next row is not, so the message counts two records. The blank row
    // between them does not end the save.
    setCell(w, 2, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));  // no amounts
    setCell(w, 3, AddRecordsWindow::HandlerColumn, QStringLiteral("李四"));   // handler only
    ledger.prompter.queueAnswer(QMessageBox::No);

    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // The question comes after the save has finished, so it is awaited before the table is read.
    QTRY_COMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("已保存成功 2 个记录，是否继续添加新收支记录？"));
    QCOMPARE(ledger.prompter.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(ledger.records(), QStringList({"2024-02-10 09:15:00|工资|100.0|0.0|银行卡|张三|二月|3",
                                            "2024-02-10 09:15:00|餐饮|0.0|0.0||||3"}));
    // No: the window closes and the main window reloads once.
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // One save and one close give a single reload request.
    QCOMPARE(reload.count(), 1);
}

void AddRecordsWindowTest::continuousEntryClearsGridAndReloadsOnClose() {
    Ledger ledger;
    // Kept outside the block because the spy has to outlive the window: the last check counts
    // signals sent during the window's destruction.
    QSignalSpy* reload = nullptr;
    {
        AddRecordsWindow w(ledger.context, ledger.prompter);
        reload = new QSignalSpy(&w, &AddRecordsWindow::reloadRequested);
        w.show();
        w.continuousBox()->setChecked(true);
        setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
        setCell(w, 0, AddRecordsWindow::ExpenseColumn, QStringLiteral("12"));
        // The clock moves before the save. The stored record still has 09:15:00, the time the date
        // box showed, and 09:20:30 becomes the time of the next batch.
        ledger.clock = QDateTime(QDate(2024, 2, 10), QTime(9, 20, 30));
        QTest::mouseClick(w.addButton(), Qt::LeftButton);
        // Continuous mode asks no question that could be awaited, so the end of the save is the
        // sign to go on.
        QTRY_VERIFY(!w.isSaving());
        QVERIFY(ledger.prompter.shown.isEmpty());  // no question with 连续记账
        QCOMPARE(ledger.records().size(), 1);
        QVERIFY(ledger.records()[0].startsWith(QStringLiteral("2024-02-10 09:15:00|餐饮")));
        QVERIFY(w.isVisible());
        QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QString());
        QCOMPARE(cell(w, 0, AddRecordsWindow::ExpenseColumn), QString());
        QCOMPARE(w.dateBox()->dateTime(), ledger.clock);  // the time of that save
        QCOMPARE(currentCell(w), QPoint(0, 0));           // the next batch starts in the first cell
        QVERIFY(w.addButton()->isEnabled());
        QVERIFY(w.toolBar()->isEnabled());
        QVERIFY(w.dateBox()->isEnabled());
        // The window remembers that something was stored and sends the reload request on closing,
        // not after each batch.
        QVERIFY(w.reloadOnClose());
        QCOMPARE(reload->count(), 0);
        w.close();
        QCOMPARE(reload->count(), 1);
    }
    QCOMPARE(reload->count(), 1);  // not a second time when the window goes
    delete reload;
}

void AddRecordsWindowTest::answeringYesKeepsWindowOpenForTheNextBatch() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    QSignalSpy reload(&w, &AddRecordsWindow::reloadRequested);
    w.show();
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    ledger.prompter.queueAnswer(QMessageBox::Yes);
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // The question is shown while the save is still being concluded, so both the question and the
    // end of saving are awaited.
    QTRY_COMPARE(ledger.prompter.shown.size(), 1);
    QTRY_VERIFY(!w.isSaving());
    QVERIFY(w.isVisible());
    // Answering Yes has the effect of continuous mode for this batch: the grid is emptied, the
    // window stays, and the reload is put off until it closes.
    QVERIFY(w.reloadOnClose());
    QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QString());
    QCOMPARE(reload.count(), 0);
}

void AddRecordsWindowTest::amountCellsAreEvaluatedWhenLeft() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    // Without an active window no widget has the keyboard focus, and typeIntoCell could not find
    // the editor.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    struct Case {
        int column;
        QString typed;
        QString shown;
        bool marked;  // cannot be computed: kept as typed, red, with a tooltip
    };
    // A plain number keeps the form it was typed in, so 12.50 does not become 12.5. A trailing 元
    // is dropped, full-width digits and operators are computed like ordinary ones, and very small
    // results are shown with an exponent, as in 2e-06.
    const Case cases[] = {
        {AddRecordsWindow::IncomeColumn, QStringLiteral("(2+3)*4"), QStringLiteral("20"), false},
        {AddRecordsWindow::ExpenseColumn, QStringLiteral("abc"), QStringLiteral("abc"), true},
        {AddRecordsWindow::IncomeColumn, QStringLiteral("12.50"), QStringLiteral("12.50"), false},
        {AddRecordsWindow::ExpenseColumn, QStringLiteral("12元"), QStringLiteral("12"), false},
        {AddRecordsWindow::IncomeColumn, QStringLiteral("100/0"), QStringLiteral("100/0"), true},
        {AddRecordsWindow::ExpenseColumn, QStringLiteral("0.000001*2"), QStringLiteral("2e-06"),
         false},
        {AddRecordsWindow::IncomeColumn, QStringLiteral("１２＋３"), QStringLiteral("15"), false},
        {AddRecordsWindow::ExpenseColumn, QStringLiteral("（１＋２）×３"), QStringLiteral("9"),
         false},
        // A corrected cell loses its mark.
        {AddRecordsWindow::ExpenseColumn, QStringLiteral("8"), QStringLiteral("8"), false},
    };
    int row = 0;
    for (const Case& c : cases) {
        // The grid has five rows and there are more cases than that, so the row index wraps: the
        // sixth case goes to the first row again, this time in the expense column.
        typeIntoCell(w, row % 5, c.column, c.typed);
        QTableWidgetItem* item = w.grid()->item(row % 5, c.column);
        QCOMPARE(item->text(), c.shown);
        // An unmarked cell is expected to have an empty tooltip, and its text must not be red.
        QCOMPARE(item->toolTip(), c.marked ? QStringLiteral("无法计算的金额") : QString());
        QCOMPARE(item->foreground().color() == QColor(Qt::red), c.marked);
        ++row;
    }
    // The other columns hold text, not expressions.
    setCell(w, 4, AddRecordsWindow::RemarkColumn, QStringLiteral("1+1"));
    QCOMPARE(cell(w, 4, AddRecordsWindow::RemarkColumn), QStringLiteral("1+1"));
}

void AddRecordsWindowTest::uncomputableAmountIsKeptAndRefused() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    setCell(w, 0, AddRecordsWindow::ExpenseColumn, QStringLiteral("12"));
    setCell(w, 2, AddRecordsWindow::CategoryColumn, QStringLiteral("交通"));
    // Set directly, without an editor, so the save itself has to find that 5/0 cannot be computed.
    setCell(w, 2, AddRecordsWindow::ExpenseColumn, QStringLiteral("5/0"));
    // This row has no category and 元 contains no number, yet its amount still blocks the save once
    // the row above is corrected.
    setCell(w, 3, AddRecordsWindow::IncomeColumn, QStringLiteral("元"));

    // The first row that cannot be computed is named; nothing is stored instead of a 0.
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // A refusal is shown during the click, so there is nothing to wait for. Grid index 2 is called
    // row 3 in the message.
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("第3行的金额无法计算，请修改后再保存！"));
    QVERIFY(!w.isSaving());
    QVERIFY(ledger.records().isEmpty());
    QCOMPARE(cell(w, 2, AddRecordsWindow::ExpenseColumn), QStringLiteral("5/0"));

    setCell(w, 2, AddRecordsWindow::ExpenseColumn, QStringLiteral("5"));
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // With row 3 corrected, the next row that cannot be computed is named. One message reports one
    // row.
    QCOMPARE(ledger.prompter.lastText(), QStringLiteral("第4行的金额无法计算，请修改后再保存！"));
    QVERIFY(ledger.records().isEmpty());

    // Emptied, the cell is an amount left out again.
    setCell(w, 3, AddRecordsWindow::IncomeColumn, QString());
    ledger.prompter.queueAnswer(QMessageBox::No);
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // Rows 1 and 3 are stored. Row 4 is blank again after its income was emptied, so it counts
    // neither as an error nor as a record.
    QTRY_COMPARE(ledger.records().size(), 2);
    QCOMPARE(ledger.records()[1], QStringLiteral("2024-02-10 09:15:00|交通|0.0|5.0||||3"));
}

void AddRecordsWindowTest::typingReplacesADropDownCell() {
    Ledger ledger;
    ledger.writeList(QStringLiteral("收支类别"), QStringLiteral("餐饮\r\n交通"));
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    waitForLists(w);
    // Lists were written for the category alone; the other three columns must still open a
    // drop-down that takes free text.
    const int columns[] = {AddRecordsWindow::CategoryColumn, AddRecordsWindow::AccountColumn,
                           AddRecordsWindow::HandlerColumn, AddRecordsWindow::RemarkColumn};
    for (int column : columns) {
        setCell(w, 1, column, QStringLiteral("餐饮"));
        // Into the filled cell, then type over it: the new text replaces the old.
        w.grid()->setCurrentCell(0, column);
        // An editor opens when the current cell changes. Visiting row 0 first makes sure that
        // entering the filled cell in row 1 is such a change.
        w.grid()->setCurrentCell(1, column);
        QVERIFY(qobject_cast<QComboBox*>(QApplication::focusWidget()));
        typeAndEnter(QStringLiteral("交通"));
        QCOMPARE(cell(w, 1, column), QStringLiteral("交通"));
    }
    // Text cells did so already.
    setCell(w, 1, AddRecordsWindow::IncomeColumn, QStringLiteral("12"));
    w.grid()->setCurrentCell(1, AddRecordsWindow::IncomeColumn);
    typeAndEnter(QStringLiteral("30"));
    QCOMPARE(cell(w, 1, AddRecordsWindow::IncomeColumn), QStringLiteral("30"));
}

void AddRecordsWindowTest::openDropDownTakesAListThatArrivesLater() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Waits for the window's own reading of the lists, so that it cannot replace the choices the
    // test sets below.
    waitForLists(w);
    // The first cell's drop-down is already open when the window becomes active, so no cell has to
    // be chosen.
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(combo);
    typeText(combo, QStringLiteral("交"));  // the user has started typing
    // A list read after the editor opened (the window's own read, or after a list editor).
    w.gridDelegate()->setChoices(AddRecordsWindow::CategoryColumn, {"餐饮", "工资", "购物"});
    // The open editor gets the three new items while 交, which is none of them, stays in its edit
    // field. The next key then continues the word to 交通.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("交"));
    typeAndEnter(QStringLiteral("通"));
    QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QStringLiteral("交通"));
}

void AddRecordsWindowTest::enterDrivenEntry() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The keyboard starts in the first cell, a drop-down ready for typing.
    QVERIFY(focusInGrid(w));
    QCOMPARE(currentCell(w), QPoint(0, 0));
    QVERIFY(qobject_cast<QComboBox*>(QApplication::focusWidget()));

    // Enter moves along the row, then to the first cell of the next row.
    const QStringList typed = {"餐饮", "", "12", "现金", "张三", "午饭", "交通", "", "3*2"};
    // Six entries fill the first row and three go into the second, so the current cell ends at the
    // fourth column, the account. The empty strings skip the income cells.
    for (const QString& text : typed) {
        typeAndEnter(text);
    }
    QCOMPARE(currentCell(w), QPoint(AddRecordsWindow::AccountColumn, 1));
    QStringList rows;
    for (int row = 0; row < 2; ++row) {
        QStringList cells;
        for (int column = 0; column < AddRecordsWindow::ColumnCount; ++column) {
            cells << cell(w, row, column);
        }
        rows << cells.join(u'|');
    }
    // The expense 3*2 was computed to 6 when Enter left the cell.
    QCOMPARE(rows, QStringList({"餐饮||12|现金|张三|午饭", "交通||6|||"}));

    // Tab and Shift+Tab move as usual.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(currentCell(w), QPoint(AddRecordsWindow::HandlerColumn, 1));
    // Two steps back from the handler pass the account and end at the expense cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(currentCell(w), QPoint(AddRecordsWindow::ExpenseColumn, 1));

    ledger.prompter.queueAnswer(QMessageBox::No);
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // Moving through the cells with Tab opened and closed editors without changing their contents.
    QTRY_COMPARE(ledger.records(),
                 QStringList({"2024-02-10 09:15:00|餐饮|0.0|12.0|现金|张三|午饭|3",
                              "2024-02-10 09:15:00|交通|0.0|6.0||||3"}));
}

void AddRecordsWindowTest::deleteClearsTheSelectedCells() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (int row = 0; row < 3; ++row) {
        setCell(w, row, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
        setCell(w, row, AddRecordsWindow::IncomeColumn, QStringLiteral("1"));
        setCell(w, row, AddRecordsWindow::ExpenseColumn, QStringLiteral("2"));
    }
    // Rows 1 and 2, category to income, chosen from the keyboard while a cell is edited.
    w.grid()->setCurrentCell(0, AddRecordsWindow::CategoryColumn);
    // The range is given as top, left, bottom, right, so it covers the category and income of the
    // first two rows.
    w.grid()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    // The key goes to the open editor, which has the focus. It still has to clear the four
    // selected cells, not just text within the editor. The expenses and the third row stay.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QStringList rows;
    for (int row = 0; row < 3; ++row) {
        rows << QStringList{cell(w, row, 0), cell(w, row, 1), cell(w, row, 2)}.join(u'|');
    }
    QCOMPARE(rows, QStringList({"||2", "||2", "餐饮|1|2"}));

    // With no cell being edited (Esc left the editor), Delete clears the current cell and
    // Enter moves on from it.
    w.grid()->setCurrentCell(2, AddRecordsWindow::IncomeColumn);
    // Escape inside an editor ends the editing only; the dialog must not take it as a wish to
    // close.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), w.grid());
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QCOMPARE(cell(w, 2, AddRecordsWindow::IncomeColumn), QString());
    QCOMPARE(cell(w, 2, AddRecordsWindow::CategoryColumn), QStringLiteral("餐饮"));
    // Enter on the grid itself moves one cell to the right. The window staying visible shows that
    // the key did not press the dialog's button.
    QTest::keyClick(w.grid(), Qt::Key_Return);
    QCOMPARE(currentCell(w), QPoint(AddRecordsWindow::ExpenseColumn, 2));
    QVERIFY(w.isVisible());
}

void AddRecordsWindowTest::closingAsksWhileRowsAreFilled() {
    {
        Ledger ledger;
        AddRecordsWindow w(ledger.context, ledger.prompter);
        w.show();
        // No cell editor is open, so Escape reaches the window and asks it to close.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());  // an empty grid closes at once
        QVERIFY(ledger.prompter.shown.isEmpty());
        // So does one with a handler alone, which would not be saved either.
        AddRecordsWindow other(ledger.context, ledger.prompter);
        other.show();
        setCell(other, 1, AddRecordsWindow::HandlerColumn, QStringLiteral("张三"));
        other.close();
        QVERIFY(!other.isVisible());
        QVERIFY(ledger.prompter.shown.isEmpty());
    }
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    // An expense without a category is enough to bring the question, although a first row in that
    // state could not be saved.
    setCell(w, 1, AddRecordsWindow::ExpenseColumn, QStringLiteral("12"));
    ledger.prompter.queueAnswer(QMessageBox::No);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("表格中还有未保存的记录，确定要关闭吗？"));
    QCOMPARE(ledger.prompter.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    ledger.prompter.queueAnswer(QMessageBox::No);
    // The close button must ask just as Escape does, and No must keep both the window and the
    // typed amount.
    w.close();  // the window's ×
    QVERIFY(w.isVisible());
    QCOMPARE(cell(w, 1, AddRecordsWindow::ExpenseColumn), QStringLiteral("12"));

    ledger.prompter.queueAnswer(QMessageBox::Yes);
    w.close();
    QVERIFY(!w.isVisible());
    // One question came from Escape and two from close(): each attempt asks anew.
    QCOMPARE(ledger.prompter.shown.size(), 3);
    QVERIFY(ledger.records().isEmpty());
}

void AddRecordsWindowTest::savingEndsTheCellBeingEdited() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    QTableWidgetItem* item = w.grid()->item(0, AddRecordsWindow::ExpenseColumn);
    w.grid()->setCurrentItem(item);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(line);
    // The text is still in the editor and not yet in the item. Pressing the add button has to end
    // the editing first, so that 3*3 is computed and stored as 9.0.
    QTest::keyClicks(line, QStringLiteral("3*3"));  // still being typed
    ledger.prompter.queueAnswer(QMessageBox::No);
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    QTRY_COMPARE(ledger.records().size(), 1);
    QCOMPARE(ledger.records()[0], QStringLiteral("2024-02-10 09:15:00|餐饮|0.0|9.0||||3"));
}

void AddRecordsWindowTest::firstRowNeedsACategory() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    // The first row has an amount but no category. The complete second row does not make up for
    // that, and neither row is stored.
    setCell(w, 0, AddRecordsWindow::IncomeColumn, QStringLiteral("5"));
    setCell(w, 1, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // The refusal comes before a save is started, so the message is there when the click returns.
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text, QStringLiteral("请先输入收支的项目再保存！"));
    QVERIFY(!w.isSaving());
    QVERIFY(ledger.records().isEmpty());
    QVERIFY(w.isVisible());
}

void AddRecordsWindowTest::lockedTimeHidesTheDateBox() {
    Ledger ledger;
    // Set before the window is built, since the window chooses between the date box and the label
    // from this setting.
    ledger.context.settings().lockRecordTime = QStringLiteral("是");
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(!w.dateBox()->isVisible());
    QVERIFY(w.timeLabel()->isVisible());
    QCOMPARE(w.timeLabel()->text(), QStringLiteral("2024-02-10 09:15:00"));

    // A batch saved later still carries the opening time; after it the label shows the
    // moment of that save, which is the next batch's time.
    w.continuousBox()->setChecked(true);
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    // The opening time is 09:15 and the save happens at 09:40. The record carries the first, and
    // the label changes to the second once the save has ended.
    ledger.clock = QDateTime(QDate(2024, 2, 10), QTime(9, 40, 0));
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    QTRY_VERIFY(!w.isSaving());
    QCOMPARE(ledger.records().size(), 1);
    QVERIFY(ledger.records()[0].startsWith(QStringLiteral("2024-02-10 09:15:00|")));
    QCOMPARE(w.timeLabel()->text(), QStringLiteral("2024-02-10 09:40:00"));
    QVERIFY(!w.dateBox()->isVisible());

    ledger.context.settings().lockRecordTime = QStringLiteral("否");
    AddRecordsWindow unlocked(ledger.context, ledger.prompter);
    unlocked.show();
    QVERIFY(unlocked.dateBox()->isVisible());
    QVERIFY(!unlocked.timeLabel()->isVisible());
}

void AddRecordsWindowTest::logEntryHasCountAndSums() {
    Ledger ledger;
    ledger.enableLog();
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("工资"));
    setCell(w, 0, AddRecordsWindow::IncomeColumn, QStringLiteral("10"));
    setCell(w, 1, AddRecordsWindow::CategoryColumn, QStringLiteral("奖金"));
    setCell(w, 1, AddRecordsWindow::IncomeColumn, QStringLiteral("20"));
    setCell(w, 2, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    // An income typed as 0 adds nothing to the total: the log shows 10 + 20 = 30 income and 5.5
    // expense, while the count takes in all three rows.
    setCell(w, 2, AddRecordsWindow::IncomeColumn, QStringLiteral("0"));
    setCell(w, 2, AddRecordsWindow::ExpenseColumn, QStringLiteral("5.5"));
    ledger.prompter.queueAnswer(QMessageBox::No);
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    QTRY_COMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.logTexts(), QStringList({"添加收支|共 3 笔，+30元，-5.5元"}));
}

void AddRecordsWindowTest::failedCommitKeepsEveryRow() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    QSignalSpy reload(&w, &AddRecordsWindow::reloadRequested);
    w.show();
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    setCell(w, 0, AddRecordsWindow::ExpenseColumn, QStringLiteral("8"));
    setCell(w, 1, AddRecordsWindow::CategoryColumn, QStringLiteral("交通"));

    // Another program reading the database holds its lock past the commit's patience.
    ledger.context.ledgerDb().setBusyTimeout(100);
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Read);
    QVERIFY(other.holding());
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // The lock is held until the save has ended. Releasing it sooner could let the commit succeed.
    QTRY_VERIFY(!w.isSaving());
    other.release();

    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("保存失败，记录没有保存！请检查磁盘空间或数据库是否被其他程序占用。"));
    QVERIFY(ledger.records().isEmpty());
    QVERIFY(w.isVisible());
    QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QStringLiteral("餐饮"));
    QCOMPARE(cell(w, 0, AddRecordsWindow::ExpenseColumn), QStringLiteral("8"));
    QCOMPARE(cell(w, 1, AddRecordsWindow::CategoryColumn), QStringLiteral("交通"));
    QVERIFY(w.addButton()->isEnabled());
    // Nothing was stored, so the main window has nothing to reload.
    QCOMPARE(reload.count(), 0);

    // The same rows save once the database is free again.
    ledger.prompter.queueAnswer(QMessageBox::No);
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // The grid kept its rows, so pressing the button again is enough. Two records, not four, show
    // that the first attempt left nothing behind.
    QTRY_COMPARE(ledger.records().size(), 2);
}

void AddRecordsWindowTest::everyInsertRefusedIsReported() {
    Ledger ledger;
    ledger.enableLog();
    // The trigger aborts every insert into main_brov. Here the single statements fail while the
    // database is free, unlike the lock test, where the commit fails.
    QVERIFY(ledger.context.ledgerDb().execute(
        QStringLiteral("create trigger refuse before insert on main_brov "
                       "begin select raise(abort, 'refused'); end")));
    AddRecordsWindow w(ledger.context, ledger.prompter);
    QSignalSpy reload(&w, &AddRecordsWindow::reloadRequested);
    w.show();
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    setCell(w, 0, AddRecordsWindow::ExpenseColumn, QStringLiteral("8"));
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    QTRY_VERIFY(!w.isSaving());

    // The user sees one message for the whole batch, with the same text as for a failed commit.
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("保存失败，记录没有保存！请检查磁盘空间或数据库是否被其他程序占用。"));
    QVERIFY(ledger.records().isEmpty());
    // Nothing was stored, so nothing is logged.
    QVERIFY(ledger.logTexts().isEmpty());
    QVERIFY(w.isVisible());
    QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QStringLiteral("餐饮"));
    QCOMPARE(cell(w, 0, AddRecordsWindow::ExpenseColumn), QStringLiteral("8"));
    QVERIFY(w.addButton()->isEnabled());
    QVERIFY(w.toolBar()->isEnabled());
    QVERIFY(w.dateBox()->isEnabled());
    // The flag that asks for a reload on closing is set only by a save that stored something.
    QVERIFY(!w.reloadOnClose());
    QCOMPARE(reload.count(), 0);
}

void AddRecordsWindowTest::closingWaitsForTheSaveToEnd() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    QSignalSpy reload(&w, &AddRecordsWindow::reloadRequested);
    w.show();
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));

    // Another program's read keeps the commit waiting while the user closes the window.
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Read);
    QVERIFY(other.holding());
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // Confirms that the save is under way; otherwise the close attempts below would prove nothing.
    QVERIFY(w.isSaving());
    // Both ways of closing are ignored during a save, and neither brings up the question about
    // unsaved rows.
    w.close();
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    other.release();

    // The commit goes through; the question comes, and No closes and reloads once.
    ledger.prompter.queueAnswer(QMessageBox::No);
    // The attempts to close are not carried out later either: the first message is the usual
    // question after a save, and its answer decides whether the window stays.
    QTRY_COMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("已保存成功 1 个记录，是否继续添加新收支记录？"));
    QCOMPARE(ledger.records().size(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(reload.count(), 1);
}

void AddRecordsWindowTest::dropDownsOfferTheListsAndRefreshAfterEditing() {
    Ledger ledger;
    // The blank line in the stored list must not become an empty choice, so three items are
    // expected from four lines.
    ledger.writeList(QStringLiteral("收支类别"), QStringLiteral("餐饮\r\n交通\r\n\r\n工资"));
    ledger.writeList(QStringLiteral("收支账户"), QStringLiteral("现金\r\n银行卡"));
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    waitForLists(w);
    QCOMPARE(w.gridDelegate()->choices(AddRecordsWindow::CategoryColumn),
             QStringList({"餐饮", "交通", "工资"}));
    QCOMPARE(w.gridDelegate()->choices(AddRecordsWindow::AccountColumn),
             QStringList({"现金", "银行卡"}));
    // No list was written for the handlers, which gives an empty drop-down and no error.
    QVERIFY(w.gridDelegate()->choices(AddRecordsWindow::HandlerColumn).isEmpty());

    // The category cell's editor is a drop-down of the list; picking an item fills the cell.
    QTableWidgetItem* item = w.grid()->item(1, AddRecordsWindow::CategoryColumn);
    w.grid()->setCurrentItem(item);
    // Making the cell current opens its editor, which the grid returns as the widget of that
    // index.
    auto* combo = qobject_cast<QComboBox*>(w.grid()->indexWidget(w.grid()->currentIndex()));
    QVERIFY(combo);
    QVERIFY(combo->isEditable());
    QCOMPARE(combo->count(), 3);
    // Setting the index from code does not send activated, which Qt reserves for a choice made by
    // the user. The next line sends it, and that is what puts the text into the cell.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QCOMPARE(item->text(), QStringLiteral("交通"));

    // "经手人管理" opens the list editor; after saving there, the column offers the new list.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<ListEditorWindow*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("经手人管理"));
        QSignalSpy read(editor, &ListEditorWindow::listRead);
        // Saving is possible once the editor has read the old list, so the signal is awaited
        // unless that has already happened.
        QVERIFY(editor->saveButton()->isEnabled() || read.wait());
        // The repeated 张三 must be offered once, and the order of first appearance is kept.
        editor->editBox()->setPlainText(QStringLiteral("张三\n李四\n张三"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    });
    w.toolBar()->actions().at(4)->trigger();
    // The column takes its choices from a new read of the list, so that read has to finish before
    // they are compared.
    waitForLists(w);
    QCOMPARE(w.gridDelegate()->choices(AddRecordsWindow::HandlerColumn),
             QStringList({"张三", "李四"}));
    QCOMPARE(ledger.prompter.lastText(), QStringLiteral("保存经手人成功！"));
}

void AddRecordsWindowTest::clearingTheGridAsksFirst() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    setCell(w, 0, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    ledger.prompter.queueAnswer(QMessageBox::No);
    // The action asks first. No leaves the cell alone, and Yes empties it while the number of rows
    // stays the same.
    w.toolBar()->actions().at(7)->trigger();
    QCOMPARE(ledger.prompter.shown.last().text,
             QStringLiteral("清空表格后无法恢复当前已录入的数据，确定要清空当前表格吗？"));
    QCOMPARE(ledger.prompter.shown.last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QStringLiteral("餐饮"));
    ledger.prompter.queueAnswer(QMessageBox::Yes);
    w.toolBar()->actions().at(7)->trigger();
    QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QString());
    QCOMPARE(w.grid()->rowCount(), 5);
}

void AddRecordsWindowTest::clearingTheGridReturnsToTheFirstCell() {
    Ledger ledger;
    // Fifty rows make the grid long enough to scroll, which the check of the scroll position
    // needs.
    ledger.context.settings().tableRows = 50;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    setCell(w, 45, AddRecordsWindow::CategoryColumn, QStringLiteral("餐饮"));
    // Leaves an editor open far down in the grid. Its unfinished text must vanish with the rest
    // and not be written into the cell after the clearing.
    w.grid()->setCurrentCell(45, AddRecordsWindow::AccountColumn);
    typeText(QApplication::focusWidget(), QStringLiteral("现金"));  // still being typed
    w.grid()->scrollToBottom();
    // Makes sure the grid really is scrolled down, so that the zero expected later means
    // something.
    QVERIFY(w.grid()->verticalScrollBar()->value() > 0);
    ledger.prompter.queueAnswer(QMessageBox::Yes);
    w.toolBar()->actions().at(7)->trigger();
    QCOMPARE(cell(w, 45, AddRecordsWindow::CategoryColumn), QString());
    QCOMPARE(cell(w, 45, AddRecordsWindow::AccountColumn), QString());
    QCOMPARE(w.grid()->verticalScrollBar()->value(), 0);
    QCOMPARE(currentCell(w), QPoint(0, 0));
    // The focus has to come back from the toolbar action to the grid, or the next key presses
    // would be lost.
    QVERIFY(focusInGrid(w));
    // Typing goes straight into that cell.
    typeAndEnter(QStringLiteral("交通"));
    QCOMPARE(cell(w, 0, AddRecordsWindow::CategoryColumn), QStringLiteral("交通"));
    // Enter moved one cell to the right, so the usual entry order continues after the clearing.
    QCOMPARE(currentCell(w), QPoint(AddRecordsWindow::IncomeColumn, 0));
}

void AddRecordsWindowTest::missingCalculatorIsReported() {
    Ledger ledger;
    AddRecordsWindow w(ledger.context, ledger.prompter);
    // PATH belongs to the whole process. It is restored before the first check, because a failing
    // QCOMPARE returns from the test at once and would leave it changed.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", ledger.dir.path().toUtf8());  // a folder without any calculator
    w.toolBar()->actions().at(0)->trigger();
    qputenv("PATH", path);
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text, QStringLiteral("未找到系统计算器程序！"));
}

QTEST_MAIN(AddRecordsWindowTest)
#include "AddRecordsWindowTest.moc"
