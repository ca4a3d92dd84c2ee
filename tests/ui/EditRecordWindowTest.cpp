/*
 * Opens the window that edits one income or expense record and checks the path from the list row
 * handed to it, through the stored amounts and choice lists it reads on workers, to the updated
 * database row and the row it signals back. Amounts and lists arrive separately, so tests wait for
 * the amounts before saving and for the lists before using their items. A save is waited for
 * through saveFinished, which comes on failure too, while recordSaved comes only on success. Each
 * test works on its own ledger, whose clock is fixed so that filled-in times can be compared
 * exactly.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "LoggedInLedger.h"
#include "ScriptedPrompter.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"
#include "support/ForeignLock.h"
#include "support/TempProgramDir.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/records/EditRecordWindow.h"
#include "ui/records/ListEditorWindow.h"

namespace {

// A ledger with one record of account 3 (id 1) and one of another account (id 2).
struct Ledger : LoggedInLedger {
    // Sets up what the tests tell apart: 餐饮 is missing from the category list, while the remark 公司
    // equals one of the phrases. The two records differ in their userid, which decides whether the
    // logged-in account 3 may update them.
    Ledger() {
        QVERIFY(context.ledgerDb().execute(QStringLiteral(
            "insert into main_brov (id, addtime, lb, q1, q2, fl, bs, userid, ljr) values "
            "(1, '2024-05-01 08:30:00', '餐饮', 0, 12, '现金', '公司', 3, '张三'), "
            "(2, '2024-05-01 08:30:00', '餐饮', 0, 12, '现金', '', 4, '')")));
        // Fixed clock. Its time of day, 15:20:05, is what a record gets when the list row shows
        // only a date.
        context.now = [] { return QDateTime(QDate(2024, 6, 3), QTime(15, 20, 5)); };
        writeList(QStringLiteral("收支类别"), QStringLiteral("工资\r\n交通"));
        writeList(QStringLiteral("备注"), QStringLiteral("早餐\r\n午餐\r\n公司"));
    }
    // Returns the named columns joined by "|", or an empty string when there is no such row. The
    // names must be separated by a comma and one space, since the same string goes into the query
    // and is split again for the lookup. Amounts read back with a decimal, so a stored 60 gives
    // "60.0", while an amount stored as empty text gives nothing between the bars.
    QString stored(const QString& columns, int id = 1) {
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select ") + columns + QStringLiteral(" from main_brov where id = ?"),
            {id});
        QStringList parts;
        if (rs.next()) {
            for (const QString& column : columns.split(QStringLiteral(", "))) {
                parts << rs.text(column);
            }
        }
        return parts.join(u'|');
    }
};

// The window reads its choice lists on a worker: waits until they are in its drop-downs.
void waitForLists(QWidget& window) {
    // The window offers no accessor for its filler here, so it is found among the window's
    // children. A filler that is no longer busy has already sent its signal, and waiting for
    // another would time out.
    auto* filler = window.findChild<ChoiceComboFiller*>();
    QVERIFY(filler);
    QSignalSpy settled(filler, &ChoiceComboFiller::settled);
    QVERIFY(!filler->isBusy() || settled.wait());
}

// The window reads the stored amounts on a worker: waits until they are in their boxes.
void waitForAmounts(EditRecordWindow& w) {
    // Same order as above: spy first, then the check, so the signal cannot slip in between and a
    // finished read is not waited for.
    QSignalSpy read(&w, &EditRecordWindow::amountsRead);
    QVERIFY(!w.isReadingAmounts() || read.wait());
}

// Clicks "保存修改" and waits until the save written on a worker is told.
void clickSave(EditRecordWindow& w) {
    // Made before the click so that the signal is not missed. It also serves failed saves, as
    // failedUpdateKeepsTheWindowOpen() shows.
    QSignalSpy finished(&w, &EditRecordWindow::saveFinished);
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(finished.wait());
}

// A list row in the order the window expects and recordSaved hands back: time, category, income,
// expense, account, handler, remark. Only the time varies between tests; the amounts are the
// list's view and may differ from what is stored.
QStringList row(const QString& time) {
    return {time,
            QStringLiteral("餐饮"),
            QStringLiteral("0"),
            QStringLiteral("12"),
            QStringLiteral("现金"),
            QStringLiteral("张三"),
            QStringLiteral("公司")};
}

}  // namespace

class EditRecordWindowTest : public QObject {
    Q_OBJECT
private slots:
    void recordTimeForEachTimeDisplay_data();
    void recordTimeForEachTimeDisplay();
    void showsTheRowAndTheLists();
    void amountExpressionIsStoredAndLogged();
    void phraseIsAppendedToTheRemark();
    void failedUpdateKeepsTheWindowOpen();
    void plusButtonEditsTheListAndRestoresTheValue();
    void amountsShowWhatIsStored();
    void enterSaves();
    void readsTheAmountsOffTheWindowThread();
    void theWindowStaysOpenWhileTheSaveRuns();
};

// A shown time with a clock is kept as it is. One with only a date, with or without the weekday,
// takes its time of day from the ledger's clock, so "2024-05-01" becomes "2024-05-01 15:20:05".
void EditRecordWindowTest::recordTimeForEachTimeDisplay_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    QTest::newRow("日期+时间") << "2024-05-01 08:30:00"
                               << "2024-05-01 08:30:00";
    QTest::newRow("日期+星期几") << "2024-05-01 星期三"
                                 << "2024-05-01 15:20:05";
    QTest::newRow("只显示日期") << "2024-05-01"
                                << "2024-05-01 15:20:05";
}

void EditRecordWindowTest::recordTimeForEachTimeDisplay() {
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    Ledger ledger;
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"), row(shown));
    waitForAmounts(w);
    QSignalSpy saved(&w, &EditRecordWindow::recordSaved);
    QCOMPARE(w.dateBox()->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QCOMPARE(w.dateBox()->text(), expected);
    // Saving without changes stores that time, and the list row gets the full date-time.
    clickSave(w);
    QCOMPARE(ledger.stored(QStringLiteral("addtime")), expected);
    QCOMPARE(saved.count(), 1);
    // The first value of the signalled row is the full time, even when the list had shown a
    // shorter form.
    QCOMPARE(saved[0][0].toStringList().value(0), expected);
}

void EditRecordWindowTest::showsTheRowAndTheLists() {
    Ledger ledger;
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    waitForAmounts(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("修改收支"));
    // The category need not be in the list; the list is offered anyway.
    QCOMPARE(w.categoryBox()->currentText(), QStringLiteral("餐饮"));
    // The category is compared before and after the lists arrive, because filling the drop-down
    // must not replace the text with a list item.
    waitForLists(w);
    QCOMPARE(w.categoryBox()->currentText(), QStringLiteral("餐饮"));
    // Two items, the two lines of the list: the record's own 餐饮 is shown but not added.
    QCOMPARE(w.categoryBox()->count(), 2);
    QCOMPARE(w.incomeBox()->text(), QStringLiteral("0"));
    QCOMPARE(w.expenseBox()->text(), QStringLiteral("12"));
    QCOMPARE(w.accountBox()->currentText(), QStringLiteral("现金"));
    QCOMPARE(w.handlerBox()->currentText(), QStringLiteral("张三"));
    QCOMPARE(w.remarkBox()->toPlainText(), QStringLiteral("公司"));
    QCOMPARE(w.phraseBox()->currentText(), QStringLiteral("公司"));  // the equal item
    QCOMPARE(w.manageButton(0)->toolTip(), QStringLiteral("管理收支类别"));
    QCOMPARE(w.manageButton(1)->toolTip(), QStringLiteral("管理收支账户"));
    QCOMPARE(w.saveButton()->text(), QStringLiteral("保存修改"));
}

void EditRecordWindowTest::amountExpressionIsStoredAndLogged() {
    Ledger ledger;
    ledger.enableLog();
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    waitForAmounts(w);
    QSignalSpy saved(&w, &EditRecordWindow::recordSaved);
    w.show();
    // The expression is worked out on saving, 20*3 = 60, whereas text that is no amount, such as
    // abc, is stored as empty.
    w.incomeBox()->setText(QStringLiteral("20*3"));
    w.expenseBox()->setText(QStringLiteral("abc"));
    w.categoryBox()->setEditText(QStringLiteral("工资"));
    clickSave(w);

    // The empty part between the two bars is the expense.
    QCOMPARE(ledger.stored(QStringLiteral("addtime, lb, q1, q2, fl, ljr, bs")),
             QStringLiteral("2024-05-01 08:30:00|工资|60.0||现金|张三|公司"));
    QCOMPARE(saved.count(), 1);
    // The signalled row carries the income as 60, without the decimal that the database text has.
    QCOMPARE(saved[0][0].toStringList(),
             QStringList({"2024-05-01 08:30:00", "工资", "60", "", "现金", "张三", "公司"}));
    // With an empty new expense the entry ends right after the colon, without a figure or 元.
    QCOMPARE(ledger.logTexts(),
             QStringList({"修改收支|原收入：0元，改成收入：60元；原支出：12元，改成支出："}));
    QVERIFY(!w.isVisible());
    QVERIFY(ledger.prompter.shown.isEmpty());
}

void EditRecordWindowTest::phraseIsAppendedToTheRemark() {
    Ledger ledger;
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    waitForAmounts(w);
    // The phrases must be in before one is looked up, or findText() would return -1.
    waitForLists(w);
    const int lunch = w.phraseBox()->findText(QStringLiteral("午餐"));
    QVERIFY(lunch >= 0);
    w.phraseBox()->setCurrentIndex(lunch);
    // Setting the index in code does not emit activated(), which Qt keeps for a choice made by the
    // user, so the test sends it. The phrase is then joined to the remark without a separator.
    emit w.phraseBox()->activated(lunch);  // what a pick from the list sends
    QCOMPARE(w.remarkBox()->toPlainText(), QStringLiteral("公司午餐"));
    clickSave(w);
    QCOMPARE(ledger.stored(QStringLiteral("bs")), QStringLiteral("公司午餐"));
}

void EditRecordWindowTest::failedUpdateKeepsTheWindowOpen() {
    Ledger ledger;
    ledger.enableLog();
    // Record 2 belongs to another account.
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("2"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    waitForAmounts(w);
    QSignalSpy saved(&w, &EditRecordWindow::recordSaved);
    w.show();
    w.incomeBox()->setText(QStringLiteral("5"));
    clickSave(w);
    QCOMPARE(ledger.prompter.shown.size(), 1);
    QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
    QCOMPARE(ledger.prompter.shown[0].text,
             QStringLiteral("保存修改失败，请检查输入的信息是否有误？"));
    QVERIFY(w.isVisible());
    QCOMPARE(saved.count(), 0);
    QVERIFY(ledger.logTexts().isEmpty());
    // Still the amount from the setup, not the 5 that was typed.
    QCOMPARE(ledger.stored(QStringLiteral("q1"), 2), QStringLiteral("0.0"));
}

void EditRecordWindowTest::plusButtonEditsTheListAndRestoresTheValue() {
    Ledger ledger;
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    waitForAmounts(w);
    w.show();
    // A value that is in the list, so that getting 餐饮 back at the end shows the record's category
    // being restored rather than the typed text being kept.
    w.categoryBox()->setEditText(QStringLiteral("交通"));  // replaced after the editor
    // Queued before the click: the click blocks in the editor's modal loop, and the timer fires
    // inside that loop, where the editor is the active modal window.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<ListEditorWindow*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("收支类别管理"));
        QSignalSpy read(editor, &ListEditorWindow::listRead);
        // The editor reads its list first. An enabled save button means that is done; otherwise
        // the signal is awaited before the text is replaced.
        QVERIFY(editor->saveButton()->isEnabled() || read.wait());
        editor->editBox()->setPlainText(QStringLiteral("工资\n交通\n住宿"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w.manageButton(0), Qt::LeftButton);
    // By now the editor has closed and the window is filling its drop-downs again with the changed
    // list.
    waitForLists(w);
    QCOMPARE(w.categoryBox()->count(), 3);
    QCOMPARE(w.categoryBox()->itemText(2), QStringLiteral("住宿"));
    QCOMPARE(w.categoryBox()->currentText(), QStringLiteral("餐饮"));
}

void EditRecordWindowTest::amountsShowWhatIsStored() {
    Ledger ledger;
    // An amount left empty is stored as ""; the list shows it as 0 and hands over "0".
    QVERIFY(ledger.context.ledgerDb().execute(QStringLiteral(
        "insert into main_brov (id, addtime, lb, q1, q2, fl, bs, userid, ljr) values "
        "(3, '2024-05-01 08:30:00', '餐饮', '', 12, '现金', '公司', 3, '张三')")));
    // The row hands over "0" for the income while the database holds an empty text, so the box
    // shows which of the two the window used.
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("3"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    waitForAmounts(w);
    QCOMPARE(w.incomeBox()->text(), QString());
    QCOMPARE(w.expenseBox()->text(), QStringLiteral("12"));
    // Saved untouched, the amount stays as it was stored.
    clickSave(w);
    // The bar comes first because the income is still empty; a 0 written from the list row would
    // give "0.0|12.0".
    QCOMPARE(ledger.stored(QStringLiteral("q1, q2"), 3), QStringLiteral("|12.0"));
}

void EditRecordWindowTest::enterSaves() {
    // Enter saves from the boxes people type into (the remark box keeps Enter for new lines).
    auto boxes = [](EditRecordWindow& w) -> QList<QWidget*> {
        // The five boxes the loop below goes through by index; its count must follow this list.
        return {w.incomeBox(), w.expenseBox(), w.categoryBox(), w.handlerBox(), w.dateBox()};
    };
    // A successful save closes the window, so each box gets a fresh ledger and window.
    for (int i = 0; i < 5; ++i) {
        Ledger ledger;
        EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"),
                           row(QStringLiteral("2024-05-01 08:30:00")));
        waitForAmounts(w);
        QSignalSpy saved(&w, &EditRecordWindow::recordSaved);
        w.show();
        // Keyboard focus can only be relied on in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.incomeBox()->setText(QStringLiteral("20*3"));
        QWidget* box = boxes(w).at(i);
        box->setFocus();
        QSignalSpy finished(&w, &EditRecordWindow::saveFinished);
        // The key goes to whichever widget holds the focus, as it would from a real keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The class name in the message tells which of the boxes failed.
        QVERIFY2(finished.wait(), box->metaObject()->className());
        QVERIFY2(saved.count() == 1, box->metaObject()->className());
        QCOMPARE(ledger.stored(QStringLiteral("q1")), QStringLiteral("60.0"));
        QVERIFY(!w.isVisible());
    }
    Ledger ledger;
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    waitForAmounts(w);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.remarkBox()->setFocus();
    // With the cursor at the end, the new line lands after the text and the result is "公司\n".
    w.remarkBox()->moveCursor(QTextCursor::End);
    QTest::keyClick(w.remarkBox(), Qt::Key_Return);
    QCOMPARE(w.remarkBox()->toPlainText(), QStringLiteral("公司\n"));
    QVERIFY(w.isVisible());
}

// Another program holding the ledger: the window opens at once with the amount boxes and the
// button waiting, and shows the stored amounts once the ledger is free.
void EditRecordWindowTest::readsTheAmountsOffTheWindowThread() {
    Ledger ledger;
    QVERIFY(ledger.context.ledgerDb().execute(QStringLiteral(
        "insert into main_brov (id, addtime, lb, q1, q2, fl, bs, userid, ljr) values "
        "(3, '2024-05-01 08:30:00', '餐饮', '', 12, '现金', '公司', 3, '张三')")));
    // Taken after the record is inserted, which needs the ledger, and before the window is built,
    // so that its read is certain to be held up.
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"),
                      ForeignLock::Kind::Exclusive);
    QVERIFY(other.holding());
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("3"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    QSignalSpy saved(&w, &EditRecordWindow::recordSaved);
    QVERIFY(w.isReadingAmounts());
    QVERIFY(!w.saveButton()->isEnabled());
    QVERIFY(!w.incomeBox()->isEnabled());
    // Called directly because the button is disabled. Saving now would write amounts that have not
    // been read yet.
    w.saveRecordEdit();  // nothing is saved before the amounts are in
    QCOMPARE(saved.count(), 0);
    other.release();
    waitForAmounts(w);
    QVERIFY(w.saveButton()->isEnabled());
    // Empty as stored, although the list row said "0".
    QCOMPARE(w.incomeBox()->text(), QString());
    QCOMPARE(w.expenseBox()->text(), QStringLiteral("12"));
}

// The save runs on a worker while another program holds the ledger for writing: the window
// stays open (closing it then would drop the list's update), and saves once it is free.
void EditRecordWindowTest::theWindowStaysOpenWhileTheSaveRuns() {
    Ledger ledger;
    EditRecordWindow w(ledger.context, ledger.prompter, QStringLiteral("1"),
                       row(QStringLiteral("2024-05-01 08:30:00")));
    QSignalSpy saved(&w, &EditRecordWindow::recordSaved);
    QSignalSpy finished(&w, &EditRecordWindow::saveFinished);
    w.show();
    waitForAmounts(w);
    w.incomeBox()->setText(QStringLiteral("7"));
    // Comes after the amounts are in, so the lock holds up the save and not the read.
    ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Write);
    QVERIFY(other.holding());
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(!w.saveButton()->isEnabled());
    // The window must ignore this request, and it is the finished save that closes it further
    // down.
    w.close();
    QVERIFY(w.isVisible());
    other.release();
    QVERIFY(finished.wait());
    QCOMPARE(saved.count(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(ledger.stored(QStringLiteral("q1")), QStringLiteral("7.0"));
}

// The class is declared in this source file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(EditRecordWindowTest)
#include "EditRecordWindowTest.moc"
