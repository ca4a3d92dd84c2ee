/*
 * Fills a log table with entries placed around the edges of one month, opens the log window on it
 * and checks its filter boxes, status labels and list rows. A test builds a Ledger first, then the
 * window on the ledger's context, then a View for reaching the widgets; destruction runs in
 * reverse, so the context outlives the window. Reading is asynchronous: the window emits
 * entriesShown when a read has been shown, and tests wait for the opening read before they click
 * or compare rows.
 */
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "LoggedInLedger.h"
#include "TypeText.h"
#include "core/oplog/OperationLog.h"
#include "ui/oplog/LogManagementWindow.h"

namespace {

// Account 3 "家庭" with the log on, "now" fixed at 2024-05-17 14:03:09, and entries of this
// month, of last month and of another account.
struct Ledger : LoggedInLedger {
    // The entries sit on both sides of the range limits: 2024-04-30 23:59:59 is one second before
    // the month, 2024-05-18 00:00:00 one second after today. They go in by ascending time, so the
    // expected lists read in the reverse order of these calls.
    Ledger() {
        enableLog();
        // Must be set before a window is built, because the window's opening range is derived from
        // it.
        context.now = [] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)); };
        add("2024-04-30 23:59:59", "关闭账本", "");
        add("2024-05-01 00:00:00", "登录账本", "");
        add("2024-05-02 09:15:00", "添加收支", "共 2 笔，+0元，-35.5元");
        add("2024-05-03 10:00:00", "修改设置", "修改高级设置");
        add("2024-05-08 20:30:00", "修改设置", "修改超级设置");
        add("2024-05-12 08:00:00", "修改设置", "修改账本信息");
        add("2024-05-12 08:00:00", "修改设置", "修改高级设置", 4);  // another account
        add("2024-05-16 18:00:00", "导出表格", "/home/家庭/it's 5月.xls");
        add("2024-05-17 23:59:59", "关闭账本", "");
        add("2024-05-18 00:00:00", "登录账本", "");  // after today
    }
    // Inserts directly, so that the time and the account can be chosen freely. If the insert
    // fails, QVERIFY records the failure and returns from add only; the constructor carries on
    // with the next entry.
    void add(const char* time, const char* name, const char* details, int userId = 3) {
        QVERIFY(context.logDb().execute(
            QStringLiteral(
                "insert into log_orlwen (addtime, name, nl, userid) values (?, ?, ?, ?)"),
            {QString::fromUtf8(time), QString::fromUtf8(name), QString::fromUtf8(details),
             userId}));
    }
};

struct View {
    // findChild gives null when nothing matches, so these strings have to equal the object names
    // set by the window. The pointers stay owned by the window, and a View is usable only while
    // that window lives.
    explicit View(LogManagementWindow& window)
        : from(window.findChild<QDateTimeEdit*>(QStringLiteral("logFrom"))),
          to(window.findChild<QDateTimeEdit*>(QStringLiteral("logTo"))),
          item(window.findChild<QComboBox*>(QStringLiteral("logItem"))),
          keyword(window.findChild<QLineEdit*>(QStringLiteral("logKeyword"))),
          search(window.findChild<QPushButton*>(QStringLiteral("logSearch"))),
          all(window.findChild<QPushButton*>(QStringLiteral("logAll"))),
          list(window.findChild<QTableView*>(QStringLiteral("logList"))),
          status0(window.findChild<QLabel*>(QStringLiteral("logStatus0"))),
          status1(window.findChild<QLabel*>(QStringLiteral("logStatus1"))) {}

    // "time|name|details" of every row, top to bottom, and the running numbers in order.
    QStringList rows() const {
        QStringList texts;
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto cell = [&](int column) {
                return model->index(row, column).data().toString();
            };
            // Column 1 must count from 1 without gaps. A wrong number adds an extra text, so the
            // caller's comparison fails and shows it: a first row numbered 2 puts "bad number 2"
            // before that row.
            if (cell(1) != QString::number(row + 1)) {
                texts << QStringLiteral("bad number ") + cell(1);
            }
            texts << cell(2) + u'|' + cell(3) + u'|' + cell(4);
        }
        return texts;
    }

    QDateTimeEdit* from;
    QDateTimeEdit* to;
    QComboBox* item;
    QLineEdit* keyword;
    QPushButton* search;
    QPushButton* all;
    QTableView* list;
    QLabel* status0;
    QLabel* status1;
};

// Clicks a button of the window and waits until the list shows that search's entries.
void clickAndWait(LogManagementWindow& window, QPushButton* button, const View& view) {
    // The spy has to exist before the click, or it could miss the signal.
    QSignalSpy shown(&window, &LogManagementWindow::entriesShown);
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked before the event loop runs again, so the click itself must set this text, not the
    // later read.
    QCOMPARE(view.status1->text(), QStringLiteral("正在读取日志中……"));
    QVERIFY(shown.wait());
    QCOMPARE(view.status1->text(), QStringLiteral("日志读取完成！"));
}

// The spy may be created after the window although the read has already begun, because the result
// arrives through the event loop, which first runs inside wait(). Don't process events between
// building the window and this call.
void waitForOpening(LogManagementWindow& window) {
    QSignalSpy shown(&window, &LogManagementWindow::entriesShown);
    QVERIFY(shown.wait());
}

}  // namespace

class LogManagementWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnThisMonthOfThisAccountNewestFirst();
    void itemKeywordAndAllEntries();
    void newestSearchWins();
    void logOffShowsAnEmptyList();
};

void LogManagementWindowTest::opensOnThisMonthOfThisAccountNewestFirst() {
    Ledger ledger;
    LogManagementWindow window(ledger.context);
    View view(window);
    QCOMPARE(window.windowTitle(), QStringLiteral("日志管理"));
    QCOMPARE(view.status1->text(), QStringLiteral("正在读取日志中……"));
    waitForOpening(window);

    QCOMPARE(view.from->text(), QStringLiteral("2024-05-01 00:00:00"));
    // The upper limit is the end of today, not the current time, so the entry of 23:59:59 is
    // listed although "now" is 14:03:09.
    QCOMPARE(view.to->text(), QStringLiteral("2024-05-17 23:59:59"));
    QCOMPARE(view.item->currentText(), QStringLiteral("所有"));
    QCOMPARE(view.status0->text(),
             QStringLiteral("筛选：2024-05-01 00:00:00 到 2024-05-17 23:59:59 项目：所有 内容："));
    QCOMPARE(view.status1->text(), QStringLiteral("日志读取完成！"));
    // Seven of the ten entries remain: the ones of 04-30 and 05-18 are outside the range, and one
    // of the two at 05-12 08:00:00 belongs to account 4.
    QCOMPARE(view.rows(), (QStringList{"2024-05-17 23:59:59|关闭账本|",
                                       "2024-05-16 18:00:00|导出表格|/home/家庭/it's 5月.xls",
                                       "2024-05-12 08:00:00|修改设置|修改账本信息",
                                       "2024-05-08 20:30:00|修改设置|修改超级设置",
                                       "2024-05-03 10:00:00|修改设置|修改高级设置",
                                       "2024-05-02 09:15:00|添加收支|共 2 笔，+0元，-35.5元",
                                       "2024-05-01 00:00:00|登录账本|"}));

    // The columns: "id" hidden, then the titles and widths of the list.
    QVERIFY(view.list->isColumnHidden(0));
    const QStringList titles{"序号", "操作时间", "操作项目", "操作内容"};
    // Column 0 is hidden, so both arrays are shifted by one: column 1 uses index 0. Column 4 has
    // no fixed width here; only its minimum is checked, after the loop.
    const int widths[] = {60, 155, 100};
    for (int column = 1; column <= 4; ++column) {
        QCOMPARE(view.list->model()->headerData(column, Qt::Horizontal).toString(),
                 titles.at(column - 1));
        if (column < 4) {
            QCOMPARE(view.list->columnWidth(column), widths[column - 1]);
        }
        const auto alignment =
            view.list->model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Columns 1 to 3 are centred and the details in column 4 are not.
        QCOMPARE(bool(alignment & Qt::AlignHCenter), column < 4);
    }
    QVERIFY(view.list->columnWidth(4) >= 600);
}

// All steps share one window, so boxes keep their values from one search to the next, and a step
// must reset whatever it doesn't want to filter by.
void LogManagementWindowTest::itemKeywordAndAllEntries() {
    Ledger ledger;
    // Entries the list editor writes for handlers and remark phrases have their own items.
    writeLogEntry(ledger.context, QStringLiteral("编辑经手人"));
    LogManagementWindow window(ledger.context);
    View view(window);
    waitForOpening(window);

    // "修改设置" finds all three kinds of that entry, and nothing of the other account.
    view.item->setCurrentText(QStringLiteral("修改设置"));
    // A combo box that isn't editable ignores setCurrentText for a text it doesn't hold, so this
    // proves that the item exists.
    QCOMPARE(view.item->currentText(), QStringLiteral("修改设置"));
    clickAndWait(window, view.search, view);
    QCOMPARE(view.rows(), (QStringList{"2024-05-12 08:00:00|修改设置|修改账本信息",
                                       "2024-05-08 20:30:00|修改设置|修改超级设置",
                                       "2024-05-03 10:00:00|修改设置|修改高级设置"}));
    QCOMPARE(
        view.status0->text(),
        QStringLiteral("筛选：2024-05-01 00:00:00 到 2024-05-17 23:59:59 项目：修改设置 内容："));

    // A keyword typed by the user narrows to details containing it.
    typeText(view.keyword, QStringLiteral("超级"));
    // The item is still "修改设置", so both conditions apply together and three rows shrink to one.
    clickAndWait(window, view.search, view);
    QCOMPARE(view.rows(), QStringList{"2024-05-08 20:30:00|修改设置|修改超级设置"});
    QCOMPARE(view.status0->text(),
             QStringLiteral(
                 "筛选：2024-05-01 00:00:00 到 2024-05-17 23:59:59 项目：修改设置 内容：超级"));

    // A quote in the keyword is a plain character.
    view.item->setCurrentIndex(0);
    view.keyword->clear();
    typeText(view.keyword, QStringLiteral("it's"));
    clickAndWait(window, view.search, view);
    QCOMPARE(view.rows(), QStringList{"2024-05-16 18:00:00|导出表格|/home/家庭/it's 5月.xls"});

    // "所有日志": every entry of this account, whatever the boxes say.
    clickAndWait(window, view.all, view);
    QCOMPARE(view.status0->text(), QStringLiteral("所有日志"));
    const QStringList everything = view.rows();
    // Nine entries of account 3 from the ledger plus the one written above. The keyword "it's" is
    // still in its box and has no effect.
    QCOMPARE(everything.size(), 10);
    // section() cuts off the time before the first "|", since the test doesn't fix the time of
    // this entry.
    QCOMPARE(everything.first().section(u'|', 1), QStringLiteral("编辑经手人|"));  // written now
    QCOMPARE(everything.at(1), QStringLiteral("2024-05-18 00:00:00|登录账本|"));
    QCOMPARE(everything.last(), QStringLiteral("2024-04-30 23:59:59|关闭账本|"));
    // Two entries carry this time; a count of 1 shows that the one of account 4 stays out.
    QCOMPARE(everything.filter(QStringLiteral("2024-05-12 08:00:00")).size(), 1);

    // The handler list's entry is found by its own item.
    view.from->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // The range is made very wide because the opening month need not contain the time at which the
    // entry was written.
    view.to->setDateTime(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
    view.keyword->clear();
    view.item->setCurrentText(QStringLiteral("编辑经手人"));
    QCOMPARE(view.item->currentText(), QStringLiteral("编辑经手人"));
    clickAndWait(window, view.search, view);
    QCOMPARE(view.rows().size(), 1);
    QVERIFY(view.rows().first().endsWith(QStringLiteral("|编辑经手人|")));
}

void LogManagementWindowTest::newestSearchWins() {
    Ledger ledger;
    LogManagementWindow window(ledger.context);
    View view(window);
    waitForOpening(window);

    // "所有日志" and then a search at once: the list ends showing the search.
    QSignalSpy shown(&window, &LogManagementWindow::entriesShown);
    // Nothing waits between the two clicks, so the second search starts before the first result
    // has been shown.
    QTest::mouseClick(view.all, Qt::LeftButton);
    view.item->setCurrentText(QStringLiteral("关闭账本"));
    QTest::mouseClick(view.search, Qt::LeftButton);
    QVERIFY(shown.wait());
    // Lets a late result of the first read come in: the pool finishes its work, then processEvents
    // delivers what is queued. Without both steps the count below could be taken too early.
    ledger.context.threadPool().waitForDone();
    QCoreApplication::processEvents();
    // The overtaken read must not emit entriesShown at all; one signal stands for the two clicks.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(view.rows(), QStringList{"2024-05-17 23:59:59|关闭账本|"});
    QVERIFY(view.status0->text().contains(QStringLiteral("项目：关闭账本")));
}

void LogManagementWindowTest::logOffShowsAnEmptyList() {
    Ledger ledger;
    ledger.context.setLogSwitch(QStringLiteral("否"));
    // Closed before the window is built, so the opening read and the "所有日志" click both run without
    // an open log database. Each must still emit entriesShown and end with the finished text, or
    // the waits would time out.
    ledger.context.logDb().close();
    LogManagementWindow window(ledger.context);
    View view(window);
    waitForOpening(window);
    QVERIFY(view.rows().isEmpty());
    QCOMPARE(view.status1->text(), QStringLiteral("日志读取完成！"));
    clickAndWait(window, view.all, view);
    QVERIFY(view.rows().isEmpty());
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(LogManagementWindowTest)
#include "LogManagementWindowTest.moc"
