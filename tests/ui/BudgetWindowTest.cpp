/*
 * Runs the budget window against a ledger filled for the test and compares the grid, the status
 * line, the messages and the stored rows with worked-out values. The window loads and stores after
 * the call that starts it, so the tests put a QSignalSpy on loaded or written and let the event
 * loop run until the signal arrives. Records are in yuan and stored budgets in cents. The clock is
 * fixed in May 2024, and the expected months and texts depend on that.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "LoggedInLedger.h"
#include "Screenshot.h"
#include "core/budget/BudgetMonthModel.h"
#include "core/budget/BudgetStore.h"
#include "core/text/Gb18030.h"
#include "ui/budget/BudgetWindow.h"
#include "ui/export/ListExporter.h"
#include "ui/mainwin/MainWindow.h"
#include "ui/print/PrintPreviewSettingsWindow.h"
#include "ui/print/ReportSourceReader.h"

namespace {

// The ledger these tests share: account 3's records and budgets, with a clock that stands still
// and a short category list.
struct BudgetLedger : LoggedInLedger {
    BudgetLedger() {
        // With the clock on 20 May 2024 the window opens on "2024-05", and its status line calls
        // that month 本月.
        context.now = [] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); };
        // One category per line. The order sets the grid rows that the tests address by number: 餐饮
        // is row 0, 交通 row 1, 工资 row 2.
        writeList(QStringLiteral("收支类别"), QStringLiteral("餐饮\r\n交通\r\n工资"));
    }
    // Income goes to q1 and expense to q2, both in yuan. A failing QVERIFY returns from this
    // helper alone: the test is marked as failed but runs on with the record missing.
    void add(const char* time, const QString& category, double income, double expense,
             int userId = 3) {
        QVERIFY(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values (?, ?, ?, ?, '微信', '', ?, '')"),
            {QString::fromLatin1(time), category, income, expense, userId}));
    }
    // The stored amounts as "kind|category|month|cents", in a fixed order.
    QStringList budgets() {
        QStringList rows;
        // The budget table does not exist until an amount has been stored, so a missing table
        // reads as "no budgets" instead of a failed query.
        if (!BudgetStore::exists(context.ledgerDb())) {
            return rows;
        }
        // Kind 0 is a category's amount, 1 the total and 2 the income target. An empty month marks
        // the monthly amount, which holds wherever a month has none of its own.
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select kind, lb, month, cents from budget_brov where userid = 3 "
                           "order by kind, lb, month"));
        while (rs.next()) {
            rows << rs.textAt(0) + QLatin1Char('|') + rs.textAt(1) + QLatin1Char('|') +
                        rs.textAt(2) + QLatin1Char('|') + rs.textAt(3);
        }
        return rows;
    }
};

// The texts of a row, columns 1 to the last.
QStringList rowTexts(const BudgetMonthModel& model, int row) {
    QStringList texts;
    // Gives five texts for a row: category, budget, used, left and progress.
    for (int column = 1; column < model.textColumnCount(); ++column) {
        texts << model.cellText(row, column);
    }
    return texts;
}

// Types into a budget cell through its editor and leaves it with Return, as a user does.
void typeBudget(BudgetWindow& window, int row, const QString& text) {
    auto* table = window.findChild<QTableView*>(QStringLiteral("budgetTable"));
    const QModelIndex index = table->model()->index(row, BudgetMonthModel::BudgetColumn);
    // The editor of the edit before goes first, so the one found is this cell's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    table->setCurrentIndex(index);
    table->edit(index);
    // The cell's editor: the one shown in the grid (the window need not be active).
    QLineEdit* line = nullptr;
    for (QLineEdit* editor : table->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            line = editor;
        }
    }
    // Guards the calls below against a null pointer. Only this helper returns, so the caller
    // carries on and then fails at its own wait for written.
    QVERIFY2(line, "the cell editor is open");
    // With everything selected, insert() replaces the old text. An empty text therefore just
    // clears the cell, which is how a test removes a budget.
    line->selectAll();
    line->insert(text);
    // Return hands the text to the model. The amount is stored later, so callers wait for written
    // before they look at the database.
    QTest::keyClick(line, Qt::Key_Return);
}

}  // namespace

// Each slot builds its own ledger, so no budget carries over from one test to the next. The ledger
// is declared before the window, which uses its context and prompter, and so is destroyed after
// it.
class BudgetWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The month's grid: the list's categories in order, then a category with records that the
    // list lacks, then the total and the income target; refunds lower the spending and the other
    // account's records and other months' count for nothing.
    void showsTheMonthBesideTheBudgets() {
        BudgetLedger ledger;
        ledger.add("2024-05-02 12:00:00", QStringLiteral("餐饮"), 0, 1250.5);
        // Income in a spending category is taken off the spending: 1250.50 - 30 = 1220.50.
        ledger.add("2024-05-03 12:00:00", QStringLiteral("餐饮"), 30, 0);  // a refund
        ledger.add("2024-05-04 12:00:00", QStringLiteral("购物"), 0, 99);
        ledger.add("2024-05-10 09:00:00", QStringLiteral("工资"), 9000, 0);
        // The last second before May, which checks the lower edge of the month.
        ledger.add("2024-04-30 23:59:59", QStringLiteral("餐饮"), 0, 500);
        ledger.add("2024-05-05 12:00:00", QStringLiteral("餐饮"), 0, 700, 4);
        // 150000 cents with an empty month: 1500.00 for every month without its own amount.
        QVERIFY(BudgetStore::setAmount(ledger.context.ledgerDb(), 3, BudgetStore::Kind::Category,
                                       QStringLiteral("餐饮"), QString(), 150000));
        BudgetWindow window(ledger.context, ledger.prompter);
        // The spy can be set up after the constructor because the first load reports back through
        // the event loop, not from within the constructor.
        QSignalSpy loaded(&window, &BudgetWindow::loaded);
        QVERIFY(loaded.wait());
        QCOMPARE(window.windowTitle(), QStringLiteral("预算设置"));
        QCOMPARE(window.month(), QStringLiteral("2024-05"));
        const BudgetMonthModel& model = window.model();
        // Three listed categories, 购物 from the records, the total and the income target.
        QCOMPARE(model.rowCount(), 6);
        // 1500.00 - 1220.50 leaves 279.50, and 1220.50 / 1500 is 81.4 percent, shown as 81%.
        QCOMPARE(rowTexts(model, 0),
                 (QStringList{QStringLiteral("餐饮"), "1500.00", "1220.50", "279.50", "81%"}));
        QCOMPARE(rowTexts(model, 1), (QStringList{QStringLiteral("交通"), "", "0.00", "", ""}));
        // A category with income and no spending shows that income in the used column, marked 收入,
        // rather than a negative spending.
        QCOMPARE(rowTexts(model, 2),
                 (QStringList{QStringLiteral("工资"), "", QStringLiteral("收入 9000.00"), "", ""}));
        QCOMPARE(rowTexts(model, 3), (QStringList{QStringLiteral("购物"), "", "99.00", "", ""}));
        // 1220.50 + 99.00 = 1319.50. The wage does not lower it, though the meal refund does. The
        // budget cell stays empty because no total was set.
        QCOMPARE(rowTexts(model, 4),
                 (QStringList{QStringLiteral("总预算"), "", "1319.50", "", ""}));
        // 9000.00 and not 9030.00: the refund counts against 餐饮, not as income.
        QCOMPARE(rowTexts(model, 5),
                 (QStringList{QStringLiteral("收入目标"), "", "9000.00", "", ""}));
        // Without a total budget the line adds up just the categories that have one. 购物 has none,
        // so its 99.00 is left out and the used amount is 1220.50, not the total row's 1319.50.
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("budgetStatus"))->text(),
                 QStringLiteral("本月预算 1500.00 元，已用 1220.50 元，剩余 279.50 元"));
    }

    // An amount typed in place (arithmetic as in the entry grid) is stored as the monthly amount,
    // or as the month's own with the box ticked; an emptied cell removes it; a text that is no
    // amount is refused with a message and nothing stored.
    void editsAmountsInPlace() {
        BudgetLedger ledger;
        ledger.add("2024-05-02 12:00:00", QStringLiteral("交通"), 0, 180);
        BudgetWindow window(ledger.context, ledger.prompter);
        window.show();
        QSignalSpy loaded(&window, &BudgetWindow::loaded);
        QSignalSpy written(&window, &BudgetWindow::written);
        QVERIFY(loaded.wait());

        // Row 1 is 交通. The box is not ticked, so the result becomes the monthly amount.
        typeBudget(window, 1, QStringLiteral("100+100"));
        QVERIFY(written.wait());
        QCOMPARE(written.last().at(0).toBool(), true);
        // 100+100 gives 200.00, and 180 of 200 is 90%. The grid catches up after the write, hence
        // the retrying compare.
        QTRY_COMPARE(rowTexts(window.model(), 1),
                     (QStringList{QStringLiteral("交通"), "200.00", "180.00", "20.00", "90%"}));
        QCOMPARE(ledger.budgets(), QStringList{QStringLiteral("0|交通||20000")});

        // From here on an edit is stored under 2024-05 and leaves the monthly amounts as they are.
        window.findChild<QCheckBox*>(QStringLiteral("onlyThisMonth"))->setChecked(true);
        loaded.clear();
        // Full-width digits are read like plain ones: 3000 yuan, stored as 300000 cents.
        typeBudget(window, window.model().totalRow(), QStringLiteral("３０００"));
        QVERIFY(written.wait());
        // wait() counts only signals that arrive while it waits, so this pair of waits relies on
        // loaded coming after written.
        QVERIFY(loaded.wait());
        QCOMPARE(ledger.budgets(), (QStringList{QStringLiteral("0|交通||20000"),
                                                QStringLiteral("1||2024-05|300000")}));

        QSignalSpy refused(&window.model(), &BudgetMonthModel::amountRefused);
        QSignalSpy edited(&window.model(), &BudgetMonthModel::amountEdited);
        // What the cell editor hands over when it closes.
        auto* table = window.findChild<QTableView*>(QStringLiteral("budgetTable"));
        const QModelIndex cell = table->model()->index(1, BudgetMonthModel::BudgetColumn);
        // Calling setData() directly gives the refusal as a return value, which the editor would
        // swallow.
        QVERIFY(!table->model()->setData(cell, QStringLiteral("abc")));
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("预算金额无法计算或为负数，请重新输入！"));
        // This one can be calculated, but a negative amount is refused as well.
        QVERIFY(!table->model()->setData(cell, QStringLiteral("-5")));
        // One message for each refused text, while written stays at the two edits stored above.
        QCOMPARE(ledger.prompter.shown.size(), 2);
        QCOMPARE(written.size(), 2);

        // With the box still ticked, the emptied cell would stand for May's own amount and the
        // monthly 20000 cents would remain.
        window.findChild<QCheckBox*>(QStringLiteral("onlyThisMonth"))->setChecked(false);
        typeBudget(window, 1, QString());
        QVERIFY(written.wait());
        QCOMPARE(ledger.budgets(), QStringList{QStringLiteral("1||2024-05|300000")});
    }

    // "复制上月预算" takes April's amounts (its own over the monthly ones) as May's own; with
    // nothing set in April the user is told.
    void copiesLastMonth() {
        BudgetLedger ledger;
        Database& db = ledger.context.ledgerDb();
        BudgetWindow window(ledger.context, ledger.prompter);
        QSignalSpy loaded(&window, &BudgetWindow::loaded);
        QSignalSpy written(&window, &BudgetWindow::written);
        QVERIFY(loaded.wait());
        auto* copy = window.findChild<QPushButton*>(QStringLiteral("copyButton"));
        QCOMPARE(copy->text(), QStringLiteral("复制上月预算"));
        QTest::mouseClick(copy, Qt::LeftButton);
        // written is emitted even when there was nothing to copy, so the test can wait for it in
        // both cases.
        QVERIFY(written.wait());
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("上月没有设置预算，没有可复制的内容！"));
        // Opening, reading and a copy of nothing leave the ledger's five tables alone.
        QVERIFY(!BudgetStore::exists(db));

        // These amounts go into the database behind the open window. The copy still finds them, so
        // it works from the stored rows and not from what the grid shows.
        QVERIFY(BudgetStore::setAmount(db, 3, BudgetStore::Kind::Category, QStringLiteral("餐饮"),
                                       QString(), 150000));
        QVERIFY(BudgetStore::setAmount(db, 3, BudgetStore::Kind::Category, QStringLiteral("餐饮"),
                                       QStringLiteral("2024-04"), 180000));
        QVERIFY(BudgetStore::setAmount(db, 3, BudgetStore::Kind::IncomeTarget, QString(),
                                       QStringLiteral("2024-04"), 800000));
        loaded.clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        QVERIFY(written.wait());
        QVERIFY(loaded.wait());
        // April's own 180000 wins over the monthly 150000 and becomes May's, along with the income
        // target. The source rows stay unchanged.
        QCOMPARE(ledger.budgets(),
                 (QStringList{
                     QStringLiteral("0|餐饮||150000"), QStringLiteral("0|餐饮|2024-04|180000"),
                     QStringLiteral("0|餐饮|2024-05|180000"), QStringLiteral("2||2024-04|800000"),
                     QStringLiteral("2||2024-05|800000")}));
        QCOMPARE(window.model().cellText(0, BudgetMonthModel::BudgetColumn),
                 QStringLiteral("1800.00"));

        // Another month is read when chosen.
        loaded.clear();
        window.setMonth(QStringLiteral("2024-07"));
        QVERIFY(loaded.wait());
        // July has no amount of its own, so the monthly 1500.00 applies. The 1800.00 of April and
        // May does not carry forward.
        QCOMPARE(window.model().cellText(0, BudgetMonthModel::BudgetColumn),
                 QStringLiteral("1500.00"));
        // For a month other than the clock's, the line names the month instead of saying 本月.
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("budgetStatus"))->text(),
                 QStringLiteral("2024年07月预算 1500.00 元，已用 0.00 元，剩余 1500.00 元"));
    }

    // The toolbar's "预算" opens the window, owned by the main window, without modality.
    void opensFromTheToolbar() {
        BudgetLedger ledger;
        MainWindow main(ledger.context, ledger.prompter);
        auto* tool = main.findChild<QAction*>(QStringLiteral("budgetTool"));
        QVERIFY(tool != nullptr);
        QCOMPARE(tool->text(), QStringLiteral("预算"));
        tool->trigger();
        // findChild() searches the main window's children, so finding the window here also proves
        // who owns it.
        auto* window = main.findChild<BudgetWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QSignalSpy loaded(window, &BudgetWindow::loaded);
        QVERIFY(loaded.wait());
        window->close();
        // Closing has to delete the window, not just hide it. The deletion may wait for the event
        // loop, so the check is retried.
        QTRY_VERIFY(main.findChild<BudgetWindow*>() == nullptr);
    }

    // "导出表格" writes the month view as the list export does (columns 1 to the last, GB18030
    // CSV); "打印" opens the print preview settings over the grid.
    void exportsAndPrintsTheMonth() {
        BudgetLedger ledger;
        // Replaces the constructor's list, so the file holds one category besides the total and
        // the income target.
        ledger.writeList(QStringLiteral("收支类别"), QStringLiteral("餐饮"));
        ledger.add("2024-05-02 12:00:00", QStringLiteral("餐饮"), 0, 1380);
        QVERIFY(BudgetStore::setAmount(ledger.context.ledgerDb(), 3, BudgetStore::Kind::Category,
                                       QStringLiteral("餐饮"), QString(), 150000));
        BudgetWindow window(ledger.context, ledger.prompter);
        QSignalSpy loaded(&window, &BudgetWindow::loaded);
        QVERIFY(loaded.wait());

        const QString path = ledger.dir.path() + QStringLiteral("/预算.csv");
        // Queued before the click because the export asks for its file name while the click is
        // handled.
        ledger.prompter.queueSaveFile(path);
        auto* exporter = window.findChild<ListExporter*>();
        QSignalSpy finished(exporter, &ListExporter::finished);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("exportButton")),
                          Qt::LeftButton);
        // The export may finish within the click itself. wait() would miss that signal and time
        // out, so the spy's count is checked first.
        QVERIFY(finished.size() == 1 || finished.wait());
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("导出表格成功！"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // 1500 - 1380 leaves 120.00, and 1380 / 1500 is 92%. Empty cells keep their commas, so
        // every line has five fields.
        QCOMPARE(fromGb18030(file.readAll()), QStringLiteral("收支类别,本月预算,已用,剩余,进度\r\n"
                                                             "餐饮,1500.00,1380.00,120.00,92%\r\n"
                                                             "总预算,,1380.00,,\r\n"
                                                             "收入目标,,0.00,,\r\n"));

        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("printButton")),
                          Qt::LeftButton);
        auto* print = window.findChild<PrintPreviewSettingsWindow*>();
        QVERIFY(print != nullptr);
        QVERIFY(print->isVisible());
        const auto* table = window.findChild<QTableView*>(QStringLiteral("budgetTable"));
        // mid(1) drops the title of column 0, which leaves the same columns as the exported file.
        QCOMPARE(
            ReportSourceReader::columnTitles(*table).mid(1),
            (QStringList{QStringLiteral("收支类别"), QStringLiteral("本月预算"),
                         QStringLiteral("已用"), QStringLiteral("剩余"), QStringLiteral("进度")}));
        print->close();
    }

    // A month of a household's records as a user sees it (saved when ORLWEN_SCREENSHOT_DIR is
    // set).
    void realisticMonthScreenshot() {
        BudgetLedger ledger;
        ledger.writeList(QStringLiteral("收支类别"),
                         QStringLiteral("餐饮\r\n交通\r\n购物\r\n居住\r\n水电燃气\r\n通讯\r\n医疗"
                                        "\r\n教育\r\n娱乐\r\n人情往来\r\n工资\r\n奖金"));
        struct R {
            const char* time;
            const char16_t* category;
            double income;
            double expense;
        };
        // Chosen to show different states: 购物 comes to 1299 + 359 - 129 = 1529 against 1500 and is
        // overspent, 医疗 and 教育 have no budget, and 宠物 is not in the category list.
        const R records[] = {
            {"2024-05-01 08:10:00", u"餐饮", 0, 23.5},
            {"2024-05-01 12:30:00", u"餐饮", 0, 68},
            {"2024-05-02 19:00:00", u"餐饮", 0, 326},
            {"2024-05-05 18:40:00", u"餐饮", 0, 452.8},
            {"2024-05-08 12:00:00", u"餐饮", 18, 0},
            {"2024-05-12 11:20:00", u"餐饮", 0, 288},
            {"2024-05-15 20:00:00", u"餐饮", 0, 199},
            {"2024-05-18 12:10:00", u"餐饮", 0, 36},
            {"2024-05-03 08:00:00", u"交通", 0, 200},
            {"2024-05-11 09:00:00", u"交通", 0, 86.5},
            {"2024-05-04 15:00:00", u"购物", 0, 1299},
            {"2024-05-09 21:00:00", u"购物", 0, 359},
            {"2024-05-13 10:00:00", u"购物", 129, 0},
            {"2024-05-01 10:00:00", u"居住", 0, 3500},
            {"2024-05-06 10:00:00", u"水电燃气", 0, 268.4},
            {"2024-05-07 10:00:00", u"通讯", 0, 128},
            {"2024-05-14 16:00:00", u"医疗", 0, 86},
            {"2024-05-16 16:00:00", u"教育", 0, 1580},
            {"2024-05-17 20:00:00", u"娱乐", 0, 180},
            {"2024-05-19 18:00:00", u"人情往来", 0, 800},
            {"2024-05-10 09:00:00", u"工资", 15800, 0},
            {"2024-05-10 09:00:00", u"奖金", 2000, 0},
            {"2024-05-18 10:00:00", u"宠物", 0, 245},
        };
        for (const R& r : records) {
            ledger.add(r.time, QString::fromUtf16(r.category), r.income, r.expense);
        }
        Database& db = ledger.context.ledgerDb();
        // In cents, all as monthly amounts. The total set below is 10000.00 yuan, against 9978.20
        // spent in the records above.
        const std::pair<const char16_t*, qint64> budgets[] = {
            {u"餐饮", 150000},    {u"交通", 30000}, {u"购物", 150000}, {u"居住", 350000},
            {u"水电燃气", 40000}, {u"通讯", 15000}, {u"娱乐", 50000},  {u"人情往来", 50000}};
        for (const auto& [category, cents] : budgets) {
            QVERIFY(BudgetStore::setAmount(db, 3, BudgetStore::Kind::Category,
                                           QString::fromUtf16(category), QString(), cents));
        }
        QVERIFY(
            BudgetStore::setAmount(db, 3, BudgetStore::Kind::Total, QString(), QString(), 1000000));
        QVERIFY(BudgetStore::setAmount(db, 3, BudgetStore::Kind::IncomeTarget, QString(), QString(),
                                       1800000));
        BudgetWindow window(ledger.context, ledger.prompter);
        QSignalSpy loaded(&window, &BudgetWindow::loaded);
        window.show();
        QVERIFY(loaded.wait());
        // The window has to be on screen before its picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 餐饮 comes to 1393.30 less the 18.00 refund, 1375.30 in all. That is 91.7 percent of 1500
        // and shows as 91%, so the progress is cut off, not rounded.
        QCOMPARE(window.model().cellText(0, BudgetMonthModel::ProgressColumn),
                 QStringLiteral("91%"));
        saveScreenshot(window, QStringLiteral("budget-window"));
    }
};

// The test class is declared in a .cpp file, so moc's output has to be included below it for
// Q_OBJECT to link.
QTEST_MAIN(BudgetWindowTest)
#include "BudgetWindowTest.moc"
