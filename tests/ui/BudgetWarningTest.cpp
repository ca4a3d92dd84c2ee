/*
 * Checks how budgets are reported while records change: as a message after a save, an edit or an
 * import, and as text in the main window's status bar. Each test fills its own ledger under a
 * fixed clock, drives the real windows by clicks and signals, and compares the texts a scripted
 * prompter collected or a label shows. Saving and reading finish through the event loop, so a
 * signal spy is set up before the step that starts the work and waited on before the result is
 * compared.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <functional>

#include "LoggedInLedger.h"
#include "RecordWindowAnswers.h"
#include "core/budget/BudgetStore.h"
#include "core/import/ImportBillsController.h"
#include "core/recordlist/RecordListController.h"
#include "support/BillFixtures.h"
#include "ui/budget/BudgetWindow.h"
#include "ui/import/ImportBillsWindow.h"
#include "ui/mainwin/MainWindow.h"
#include "ui/mainwin/RecordStatusBar.h"
#include "ui/records/AddRecordsWindow.h"
#include "ui/records/EditRecordWindow.h"
#include "ui/settings/AdvancedSettingsWindow.h"

namespace {

// The search covers nested children too. A missing name ends the whole run through qFatal, so
// callers use the result without a null check.
template <typename T>
T* named(QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no child %s", name);
    }
    return child;
}

// Account 3 on 2024-05-20 with a 餐饮 budget of 1500 元, 1300 元 of it spent.
struct BudgetLedger : LoggedInLedger {
    explicit BudgetLedger(QDateTime now = QDateTime(QDate(2024, 5, 20), QTime(10, 0))) {
        // The lambda holds its own copy of the time, so the present month stays the same however
        // long a test runs.
        context.now = [now] { return now; };
        add("2024-05-03 12:00:00", QStringLiteral("餐饮"), 0, 1300);
    }
    void add(const char* time, const QString& category, double income, double expense) {
        QVERIFY(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values (?, ?, ?, ?, '现金', '', 3, '')"),
            {QString::fromLatin1(time), category, income, expense}));
    }
    // The amount is in cents, unlike the yuan that add() takes: 150000 is 1500 元. Tests pass a
    // null month for a budget that is to apply without naming a month, and a null category with
    // the Total kind.
    void setBudget(BudgetStore::Kind kind, const QString& category, const QString& month,
                   qint64 cents) {
        QVERIFY(BudgetStore::setAmount(context.ledgerDb(), 3, kind, category, month, cents));
    }
    void setWarnings(bool on) {
        QVERIFY(context.settingsStore().writeSetting(
            QStringLiteral("预算提醒"), on ? QStringLiteral("是") : QStringLiteral("否")));
    }
    // Texts come in the order they were shown, which lets a test check that a warning follows the
    // save's own message.
    QStringList texts() const {
        QStringList list;
        for (const ScriptedPrompter::Shown& shown : prompter.shown) {
            list << shown.text;
        }
        return list;
    }
};

// Saves one row in the add window, answering Yes to "continue adding", and waits for the save.
void saveInAddWindow(BudgetLedger& ledger, const QString& category, const QString& expense) {
    AddRecordsWindow window(ledger.context, ledger.prompter);
    window.show();
    window.grid()->item(0, AddRecordsWindow::CategoryColumn)->setText(category);
    window.grid()->item(0, AddRecordsWindow::ExpenseColumn)->setText(expense);
    // The answer is queued before the click because the question is asked in the course of the
    // save, when the test has no turn to reply.
    ledger.prompter.queueAnswer(QMessageBox::Yes);
    QSignalSpy finished(&window, &EntryGridWindow::saveFinished);
    QTest::mouseClick(window.addButton(), Qt::LeftButton);
    // wait() counts just the signals that arrive after it starts, so the save has to finish in the
    // event loop. Callers compare the messages straight afterwards, which means the question and
    // the warning must both have been given by then.
    QVERIFY(finished.wait());
}

}  // namespace

class BudgetWarningTest : public QObject {
    Q_OBJECT
private slots:
    // A save that takes 餐饮 to 90 % is told once after it; the next save, still above 90 %, is
    // not; with the setting off nothing is told.
    void warningAfterAnAdd() {
        BudgetLedger ledger;
        ledger.setBudget(BudgetStore::Kind::Category, QStringLiteral("餐饮"), QString(), 150000);
        // The ledger starts at 1300 of 1500, about 87 %. Adding 80 gives 1380, which is the 92 %
        // expected below.
        saveInAddWindow(ledger, QStringLiteral("餐饮"), QStringLiteral("80"));
        QCOMPARE(ledger.texts(),
                 (QStringList{QStringLiteral("已保存成功 1 个记录，是否继续添加新收支记录？"),
                              QStringLiteral("餐饮 本月已用 92%（预算 1500 元）")}));
        QCOMPARE(ledger.prompter.shown.last().title, QStringLiteral("Orlwen提醒您："));
        ledger.prompter.shown.clear();
        // 1390 of 1500 is still between 90 % and 100 %, so no new limit is crossed.
        saveInAddWindow(ledger, QStringLiteral("餐饮"), QStringLiteral("10"));
        QCOMPARE(ledger.prompter.shown.size(), 1);  // the continue question only

        ledger.setWarnings(false);
        ledger.prompter.shown.clear();
        // The total becomes 1590, 106 % of the budget, and the crossing passes in silence because
        // the setting is off.
        saveInAddWindow(ledger, QStringLiteral("餐饮"), QStringLiteral("200"));  // over 100 %
        QCOMPARE(ledger.prompter.shown.size(), 1);
        ledger.setWarnings(true);
        ledger.prompter.shown.clear();
        // Turning the setting on again does not make up for the missed crossing: the total was
        // over before this save and 1591 is merely further over.
        saveInAddWindow(ledger, QStringLiteral("餐饮"), QStringLiteral("1"));  // stays over
        QCOMPARE(ledger.prompter.shown.size(), 1);
    }

    // 高级设置 turns the warnings off and on again.
    void settingInTheAdvancedSettings() {
        BudgetLedger ledger;
        AdvancedSettingsWindow window(ledger.context, ledger.prompter);
        auto* check = named<QCheckBox>(window, "budgetWarningCheck");
        QCOMPARE(check->text(), QStringLiteral("保存记录后提醒快用完或超支的预算"));
        // Nothing has written the setting yet, so this also pins the default: warnings are on.
        QVERIFY(check->isChecked());
        check->setChecked(false);
        QTest::mouseClick(named<QPushButton>(window, "saveSettings"), Qt::LeftButton);
        QCOMPARE(ledger.context.settingsStore().readSetting(QStringLiteral("预算提醒"), {}),
                 QStringLiteral("否"));
        // A second window has to take its state from the stored setting, which shows that the
        // choice outlives the first window.
        AdvancedSettingsWindow again(ledger.context, ledger.prompter);
        QVERIFY(!named<QCheckBox>(again, "budgetWarningCheck")->isChecked());
    }

    // An edit that moves a record into 餐饮 is told after it is saved.
    void warningAfterAnEdit() {
        BudgetLedger ledger;
        ledger.add("2024-05-04 12:00:00", QStringLiteral("交通"), 0, 200);
        ledger.setBudget(BudgetStore::Kind::Category, QStringLiteral("餐饮"), QString(), 150000);
        // The database assigns the id, so it is looked up by the category, which just this one row
        // has.
        RecordSet rs = ledger.context.ledgerDb().query(
            QStringLiteral("select id from main_brov where lb = ?"), {QStringLiteral("交通")});
        QVERIFY(rs.next());
        const QString id = rs.textAt(0);
        EditRecordWindow window(
            ledger.context, ledger.prompter, id,
            {QStringLiteral("2024-05-04 12:00:00"), QStringLiteral("交通"), QStringLiteral("0"),
             QStringLiteral("200"), QStringLiteral("现金"), QString(), QString()});
        QSignalSpy amounts(&window, &EditRecordWindow::amountsRead);
        // The reading may already be over when the spy is attached; waiting then would time out,
        // so the window's state is asked first.
        QVERIFY(!window.isReadingAmounts() || amounts.wait());
        window.categoryBox()->setEditText(QStringLiteral("餐饮"));
        QSignalSpy finished(&window, &EditRecordWindow::saveFinished);
        QTest::mouseClick(window.saveButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        // The moved 200 brings 1300 to exactly 1500. The step from 87 % to 100 % passes 90 % as
        // well, yet a single message is expected.
        QCOMPARE(ledger.texts(), QStringList{QStringLiteral("餐饮 本月已用 100%（预算 1500 元）")});
    }

    // After an import of March's bill the budgets it crossed are told after the import's own
    // message; March is named, as it is not the present month.
    void warningAfterAnImport() {
        BudgetLedger ledger(QDateTime(QDate(2025, 4, 2), QTime(9, 0)));
        ledger.writeList(QStringLiteral("收支类别"),
                         QStringLiteral("餐饮\r\n日用品\r\n理财\r\n人情往来"));
        // This budget belongs to March 2025 alone, so the ledger's own record of May 2024 does not
        // count towards it.
        ledger.setBudget(BudgetStore::Kind::Total, QString(), QStringLiteral("2025-03"), 10000);
        ImportBillsWindow window(ledger.context, ledger.prompter);
        QSignalSpy shown(&window, &ImportBillsWindow::previewShown);
        window.openFile(billFixture(QStringLiteral("alipay-2023-gb18030.csv")));
        QVERIFY(shown.wait(10000));
        // The preview can be shown while the controller is still busy, so the click waits until it
        // is idle.
        QTRY_VERIFY(!window.controller().isBusy());
        shown.clear();
        QTest::mouseClick(named<QPushButton>(window, "importButton"), Qt::LeftButton);
        QTRY_COMPARE(ledger.prompter.shown.size(), 2);
        QCOMPARE(ledger.texts(),
                 (QStringList{QStringLiteral("已导入 6 笔记录。"),
                              QStringLiteral("总预算 2025年03月已用 318%（预算 100 元）")}));
    }

    // The status bar shows the month's budget after the first load and again after a save; red
    // once exceeded; nothing while no budget is set.
    void statusText() {
        BudgetLedger ledger;
        {
            MainWindow window(ledger.context, ledger.prompter);
            auto* bar = window.statusBar()->findChild<RecordStatusBar*>();
            QVERIFY(bar != nullptr);
            QSignalSpy budgetShown(bar, &RecordStatusBar::budgetShown);
            window.show();
            QVERIFY(budgetShown.wait());
            // isVisibleTo() asks whether the label itself is hidden, whatever the window's state
            // on screen. The signal comes even without a budget, which is what makes the wait
            // above possible.
            QVERIFY(!named<QLabel>(window, "statusBudget")->isVisibleTo(&window));
        }
        ledger.setBudget(BudgetStore::Kind::Total, QString(), QString(), 300000);
        ledger.add("2024-05-06 12:00:00", QStringLiteral("交通"), 0, 850.5);
        MainWindow window(ledger.context, ledger.prompter);
        auto* bar = window.statusBar()->findChild<RecordStatusBar*>();
        QSignalSpy budgetShown(bar, &RecordStatusBar::budgetShown);
        window.show();
        QVERIFY(budgetShown.wait());
        auto* label = named<QLabel>(window, "statusBudget");
        QVERIFY(label->isVisibleTo(&window));
        // The total budget takes in both categories: 1300 + 850.50 = 2150.50, leaving 849.50 of
        // 3000.
        QCOMPARE(label->text(),
                 QStringLiteral("本月预算 3000.00 元，已用 2150.50 元，剩余 849.50 元"));
        QVERIFY(label->styleSheet().isEmpty());

        // A save through the add window: the list reloads, the budget is read again.
        bool opened = false;
        // This has to precede the trigger, as the add window is filled in and closed before
        // trigger() returns; the flag is checked right after it.
        RecordWindowAnswers::saveOneRecord(ledger.prompter, QStringLiteral("餐饮"),
                                           QStringLiteral("50"), &opened);
        budgetShown.clear();
        named<QAction>(window, "addTool")->trigger();
        QVERIFY(opened);
        QVERIFY(budgetShown.wait());
        QCOMPARE(label->text(),
                 QStringLiteral("本月预算 3000.00 元，已用 2100.50 元，剩余 899.50 元"));

        // A budget lowered in the budget window shows at once, red when exceeded.
        ledger.setBudget(BudgetStore::Kind::Total, QString(), QString(), 200000);
        budgetShown.clear();
        // The budget was written straight to the store, so the test announces the change itself to
        // make the bar read again.
        emit ledger.context.ledgerEvents().budgetsChanged();
        QVERIFY(budgetShown.wait());
        // 2100.50 spent against 2000 gives the overrun of 100.50, and the wording changes from a
        // remainder to an excess.
        QCOMPARE(label->text(),
                 QStringLiteral("本月预算 2000.00 元，已用 2100.50 元，超支 100.50 元"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("#c62828")));
    }
};

QTEST_MAIN(BudgetWarningTest)
#include "BudgetWarningTest.moc"
