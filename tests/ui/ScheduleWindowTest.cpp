/*
 * Drives the recurring-entry windows through the real main window, with a scripted prompter
 * answering the dialogs and the clock held by the fixture. Each test builds its own Ledger, opens
 * the main window, waits for the due list and then clicks or types as a user would. Results are
 * read back from three places: the list models, the records table and the prompter's texts.
 * Windows close and lists refresh through the event loop, so a test waits for a pointer to become
 * null or for a signal before it compares.
 */
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "LoggedInLedger.h"
#include "Screenshot.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/schedule/DueListModel.h"
#include "core/schedule/ScheduleListModel.h"
#include "core/schedule/ScheduleStore.h"
#include "support/ForeignLock.h"
#include "ui/mainwin/MainWindow.h"
#include "ui/schedule/DueListWindow.h"
#include "ui/schedule/ScheduleEditDialog.h"
#include "ui/schedule/ScheduleWatch.h"
#include "ui/schedule/ScheduleWindow.h"

namespace {

// Lies after the rent's date of January 1 and before the salary's on January 10, which gives six
// due dates. The hour matters too: from 14:00 it is exactly ten hours to midnight.
const QDateTime kNow(QDate(2027, 1, 4), QTime(14, 0, 0));

// Account 3 "家庭" with the log on, "now" fixed at 2027-01-04 14:00, the list loading every
// record at login and after adding, and four schedules: 房租 (3000 on the 1st since November),
// 工资 (8000 on the 10th since December), 水电费 (about 180 on the 15th, 金额每次确认) and
// 视频会员 (25 on the 20th): six dates are due.
struct Ledger : LoggedInLedger {
    Ledger() {
        enableLog();
        // Reads the member at every call, so a test moves the clock by assigning to `now`. The
        // lambda holds this object's address, so a Ledger has to stay where it was built.
        context.now = [this] { return now; };
        context.settingsStore().writeSetting(QStringLiteral("加载方式"), QStringLiteral("a"));
        context.settingsStore().writeSetting(QStringLiteral("加载方式2"), QStringLiteral("aa"));
        // The order of these calls is the row order the schedule window test expects: 房租 in row 0
        // to 视频会员 in row 3.
        rent = add("房租", {}, "3000", QDate(2026, 11, 1), false, "每月房租");
        add("工资", "8000", {}, QDate(2026, 12, 10), false, "公司代发");
        add("水电费", {}, "180", QDate(2026, 12, 15), true, "按账单");
        add("视频会员", {}, "25", QDate(2026, 12, 20), false, "连续包月");
    }
    // Stores a monthly schedule for account 3, the account records() reads. One of the two amounts
    // is passed as {}, a null pointer, which fromUtf8 turns into a null string; that leaves a
    // schedule with either an income or an expense.
    qint64 add(const char* category, const char* income, const char* expense, QDate start,
               bool confirm, const char* remark) {
        Schedule s;
        s.record = {QString::fromUtf8(category), QString::fromUtf8(income),
                    QString::fromUtf8(expense),  QStringLiteral("招商银行卡"),
                    QStringLiteral("小王"),      QString::fromUtf8(remark)};
        // The start also sets the day of the month: 2026-12-10 is listed as 每月10日 and comes round
        // next on 2027-01-10.
        s.recurrence = Recurrence::from(Recurrence::Unit::Months, 1, start);
        s.confirmAmount = confirm;
        const qint64 id = ScheduleStore::add(context.ledgerDb(), 3, s);
        if (id == 0) {
            // QVERIFY contains a plain return and cannot be used in a function with a result, so a
            // failed store ends the whole run here.
            qFatal("schedule not stored");
        }
        return id;
    }
    // The records as "date category income expense", by time.
    QStringList records() {
        QStringList rows;
        // The id settles the order of records with the same time, so the expected lists can be
        // compared line by line.
        RecordSet rs = context.ledgerDb().query(QStringLiteral(
            "select addtime, lb, q1, q2 from main_brov where userid = 3 order by addtime, id"));
        while (rs.next()) {
            // The first ten characters of the time are its date. The side without an amount reads
            // as 0.0, as in "2026-11-01 房租 0.0 3000.0".
            rows << rs.textAt(0).left(10) + u' ' + rs.textAt(1) + u' ' + rs.textAt(2) + u' ' +
                        rs.textAt(3);
        }
        return rows;
    }
    // Opens the main window and waits for the due list it proposes after its first load.
    std::unique_ptr<MainWindow> openMain() {
        // The window works on this fixture's context and prompter, so it must be destroyed first.
        // The tests get this by declaring it after the Ledger.
        auto window = std::make_unique<MainWindow>(context, prompter);
        window->show();
        watch = window->findChild<ScheduleWatch*>(QStringLiteral("scheduleWatch"));
        return window;
    }
    // Call after openMain(), which sets `watch`. The wait runs the event loop, and the list is
    // loaded and proposed during it. Returns null when no visible due list appears before
    // qWaitFor's timeout.
    DueListWindow* waitForDueList() {
        if (watch == nullptr || !QTest::qWaitFor([&] {
                return watch->dueWindow() != nullptr && watch->dueWindow()->isVisible();
            })) {
            return nullptr;
        }
        return watch->dueWindow();
    }

    QDateTime now = kNow;
    qint64 rent = 0;
    ScheduleWatch* watch = nullptr;
};

// The texts of a column of a model, top to bottom.
QStringList column(const QAbstractItemModel& model, int col) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.index(row, col).data().toString();
    }
    return texts;
}

// Runs fill on the next modal dialog of type T once it shows (the edit dialogs are exec()'d).
template <typename T>
void whenDialogShows(std::function<void(T&)> fill) {
    // Call this before the click that opens the dialog: exec() does not return until the dialog
    // closes, but its own event loop still delivers this timer. The timer repeats until the active
    // modal widget is a T, and then deletes itself.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, fill] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            fill(*dialog);
        }
    });
    poll->start(10);
}

// Finds a descendant at any depth by object name and type, or null. The names used in these tests
// must therefore match those set in the windows.
template <typename T>
T* named(const QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class ScheduleWindowTest : public QObject {
    Q_OBJECT
private slots:
    // At login, after the list has loaded: every due date with its own date, ticked unless its
    // amount is confirmed each time.
    void dueListIsProposedAtLoginWithMissedDates() {
        Ledger ledger;
        auto main = ledger.openMain();
        DueListWindow* due = ledger.waitForDueList();
        QVERIFY(due != nullptr);
        QCOMPARE(named<QLabel>(*due, "dueHeading")->text(), QStringLiteral("有 6 笔周期记账到期"));
        const DueListModel& model = *due->model();
        // One row per date, not per schedule, sorted by date: 房租 takes rows 0, 1 and 5, and 水电费 is
        // row 3.
        QCOMPARE(column(model, DueListModel::DateColumn),
                 QStringList({"2026-11-01", "2026-12-01", "2026-12-10", "2026-12-15", "2026-12-20",
                              "2027-01-01"}));
        QCOMPARE(column(model, DueListModel::CategoryColumn),
                 QStringList({"房租", "房租", "工资", "水电费", "视频会员", "房租"}));
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.isTicked(row), row != 3);
        }
        // Six dates less the unticked 水电费.
        QCOMPARE(due->postButton()->text(), QStringLiteral("记账（5 笔）"));
        saveScreenshot(*due, QStringLiteral("schedule-due-list"));
        QCOMPARE(ledger.records(), QStringList());  // nothing posted unasked
    }

    // The variable amount typed into its cell ticks the row; 记账 stores the six records on
    // their dates, logs them and reloads the main window's list.
    void confirmedVariableAmountIsPostedAndTheListReloads() {
        Ledger ledger;
        auto main = ledger.openMain();
        DueListWindow* due = ledger.waitForDueList();
        QVERIFY(due != nullptr);
        QTableView* list = due->list();
        const QModelIndex utilities = due->model()->index(3, DueListModel::ExpenseColumn);
        list->setCurrentIndex(utilities);
        // Opens the cell's editor as a child inside the view, where findChild can reach it.
        list->edit(utilities);
        auto* editor = list->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        // Selected so that the typed sum replaces the cell's text instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("120+116.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegates commit on Return through a queued call, so the cell is polled. It
        // then holds the result of the sum, 120 + 116.5 = 236.5.
        QTRY_COMPARE(utilities.data().toString(), QStringLiteral("236.5"));
        QVERIFY(due->model()->isTicked(3));

        QSignalSpy reloaded(&main->controller(), &RecordListController::loaded);
        // The window deletes itself after posting, so `due` must not be used after the click; the
        // QPointer becomes null instead.
        QPointer<DueListWindow> window = due;
        QTest::mouseClick(due->postButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }));
        QCOMPARE(ledger.records(),
                 QStringList({"2026-11-01 房租 0.0 3000.0", "2026-12-01 房租 0.0 3000.0",
                              "2026-12-10 工资 8000.0 0.0", "2026-12-15 水电费 0.0 236.5",
                              "2026-12-20 视频会员 0.0 25.0", "2027-01-01 房租 0.0 3000.0"}));
        // Expenses are 3 × 3000 + 236.5 + 25 = 9261.5; the one income is 8000.
        QVERIFY(ledger.logTexts().contains(QStringLiteral("周期记账|共 6 笔，+8000元，-9261.5元")));
        // wait() reports an emission made while it waits, so the reload is expected after the due
        // window has gone.
        QVERIFY(reloaded.wait());
        QCOMPARE(main->controller().model().rowCount(), 6);
        QVERIFY(ledger.prompter.shown.isEmpty());
    }

    // 以后再说 stores nothing; the dates are proposed again at midnight (the timer is set to
    // the next midnight, not polling), with the new day's date among them.
    void postponedDatesAreProposedAgainAtMidnight() {
        Ledger ledger;
        auto main = ledger.openMain();
        DueListWindow* due = ledger.waitForDueList();
        QVERIFY(due != nullptr);
        QPointer<DueListWindow> window = due;
        QTest::mouseClick(due->laterButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }));
        QCOMPARE(ledger.records(), QStringList());

        QTimer& midnight = ledger.watch->midnightTimer();
        QVERIFY(midnight.isActive());
        // From 14:00 to midnight is 36,000,000 ms; the extra margin makes the timer fire when the
        // new day has begun.
        QCOMPARE(midnight.interval(), 10 * 3600 * 1000 + ScheduleWatch::kPastMidnightMs);
        // Ten days later, just past midnight.
        ledger.now = QDateTime(QDate(2027, 1, 10), QTime(0, 0, 1));
        // QTimer's timeout is a private signal that other code cannot emit directly, so it is
        // invoked by name. The connected slots run at once and read the moved clock.
        QVERIFY(QMetaObject::invokeMethod(&midnight, "timeout"));
        due = ledger.waitForDueList();
        QVERIFY(due != nullptr);
        // The six postponed dates and the salary of January 10; 水电费 and 视频会员 come round again only
        // on the 15th and 20th.
        QCOMPARE(named<QLabel>(*due, "dueHeading")->text(), QStringLiteral("有 7 笔周期记账到期"));
        QCOMPARE(due->model()->occurrences().last().date, QDate(2027, 1, 10));
        // The clock stands one second past midnight, so the next one is 86,399,000 ms away.
        QCOMPARE(midnight.interval(), 24 * 3600 * 1000 - 1000 + ScheduleWatch::kPastMidnightMs);
    }

    // A busy ledger: the usual message, nothing stored, and the list comes again later.
    void busyLedgerShowsTheBusyMessageAndProposesAgainLater() {
        Ledger ledger;
        auto main = ledger.openMain();
        DueListWindow* due = ledger.waitForDueList();
        QVERIFY(due != nullptr);
        // Lets the post give up after 50 ms of waiting for the lock.
        ledger.context.ledgerDb().setBusyTimeout(50);
        {
            // Held only within this block: the lock must be gone before the retry below, or that
            // would find the ledger busy as well.
            ForeignLock lock(ledger.dir.dataDir() + QStringLiteral("zb.brov"),
                             ForeignLock::Kind::Write);
            QVERIFY(lock.holding());
            QPointer<DueListWindow> window = due;
            QTest::mouseClick(due->postButton(), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return window.isNull(); }));
        }
        QCOMPARE(ledger.prompter.lastText(), DueListWindow::kBusyText);
        QCOMPARE(ledger.records(), QStringList());
        QVERIFY(ledger.watch->retryTimer().isActive());
        // Fires the retry now instead of waiting out its interval.
        QVERIFY(QMetaObject::invokeMethod(&ledger.watch->retryTimer(), "timeout"));
        due = ledger.waitForDueList();
        QVERIFY(due != nullptr);
        QCOMPARE(due->model()->rowCount(), 6);
    }

    // "周期记账" from the toolbar: the schedules with their next dates; 添加, 暂停, 编辑此后 and
    // 删除 change the list, never the records already posted.
    void scheduleWindowAddsPausesSplitsAndDeletes() {
        Ledger ledger;
        auto main = ledger.openMain();
        DueListWindow* due = ledger.waitForDueList();
        QVERIFY(due != nullptr);
        QPointer<DueListWindow> dueWindow = due;
        QTest::mouseClick(due->postButton(), Qt::LeftButton);  // five posted, 水电费 left
        QVERIFY(QTest::qWaitFor([&] { return dueWindow.isNull(); }));

        named<QAction>(*main, "scheduleTool")->trigger();
        auto* window = main->findChild<ScheduleWindow*>();
        QVERIFY(window != nullptr);
        // Each change below is followed by a wait on this spy, because the model shows it only
        // after the window has reloaded.
        QSignalSpy reloaded(window, &ScheduleWindow::reloaded);
        QVERIFY(reloaded.wait());
        const ScheduleListModel& model = *window->model();
        QCOMPARE(column(model, ScheduleListModel::CategoryColumn),
                 QStringList({"房租", "工资", "水电费", "视频会员"}));
        // The first date not yet posted, even if it has passed: 房租 is posted up to January 1 and
        // goes on in February, while the unticked 水电费 stays at 2026-12-15.
        QCOMPARE(column(model, ScheduleListModel::NextColumn),
                 QStringList({"2027-02-01", "2027-01-10", "2026-12-15", "2027-01-20"}));
        QCOMPARE(column(model, ScheduleListModel::AmountColumn),
                 QStringList({"支出 3000", "收入 8000", "支出 180（每次确认）", "支出 25"}));
        QCOMPARE(column(model, ScheduleListModel::RepetitionColumn),
                 QStringList({"每月1日", "每月10日", "每月15日", "每月20日"}));
        saveScreenshot(*window, QStringLiteral("schedule-window"));

        // 添加: a yearly one on Feb 29.
        whenDialogShows<ScheduleEditDialog>([](ScheduleEditDialog& dialog) {
            named<QComboBox>(dialog, "categoryBox")->setEditText(QStringLiteral("车险"));
            named<QLineEdit>(dialog, "amountEdit")->setText(QStringLiteral("3500"));
            // Index 3 is the yearly unit, as the text 每年2月29日 below confirms.
            named<QComboBox>(dialog, "unitBox")->setCurrentIndex(3);
            // 2028 is a leap year, so the date exists. It lies ahead of the fixed clock, so it is
            // also the schedule's next date.
            named<QDateEdit>(dialog, "startDate")->setDate(QDate(2028, 2, 29));
            saveScreenshot(dialog, QStringLiteral("schedule-edit"));
            QTest::mouseClick(named<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        });
        // Returns only once the callback above has pressed OK and so ended the dialog's exec().
        QTest::mouseClick(named<QPushButton>(*window, "addButton"), Qt::LeftButton);
        QVERIFY(reloaded.wait());
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.index(4, ScheduleListModel::RepetitionColumn).data().toString(),
                 QStringLiteral("每年2月29日"));
        QCOMPARE(model.index(4, ScheduleListModel::NextColumn).data().toString(),
                 QStringLiteral("2028-02-29"));

        // 暂停 and 继续.
        window->list()->selectRow(3);
        QTest::mouseClick(named<QPushButton>(*window, "pauseButton"), Qt::LeftButton);
        QVERIFY(reloaded.wait());
        QCOMPARE(model.index(3, ScheduleListModel::StateColumn).data().toString(),
                 QStringLiteral("已暂停"));
        QCOMPARE(named<QPushButton>(*window, "pauseButton")->text(), QStringLiteral("继续"));

        // 编辑此后 on 房租: from a posted date it is refused, from February the rent rises.
        const QStringList posted = ledger.records();
        window->list()->selectRow(0);
        whenDialogShows<ScheduleEditDialog>([](ScheduleEditDialog& dialog) {
            QCOMPARE(named<QDateEdit>(dialog, "fromDate")->date(), QDate(2027, 2, 1));
            // The rent of January 1 is already posted, so a split from that date would cover an
            // existing record.
            named<QDateEdit>(dialog, "fromDate")->setDate(QDate(2027, 1, 1));
            named<QLineEdit>(dialog, "amountEdit")->setText(QStringLiteral("3200"));
            QTest::mouseClick(named<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        });
        QTest::mouseClick(named<QPushButton>(*window, "splitButton"), Qt::LeftButton);
        // The window reloads after a refused split too, so the same wait serves both outcomes.
        QVERIFY(reloaded.wait());
        QVERIFY(ledger.prompter.lastText().startsWith(QStringLiteral("该日期及以后已有记账")));
        whenDialogShows<ScheduleEditDialog>([](ScheduleEditDialog& dialog) {
            // The proposed date, February 1, is left as it is: the first one without a record.
            named<QLineEdit>(dialog, "amountEdit")->setText(QStringLiteral("3200"));
            QTest::mouseClick(named<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        });
        QTest::mouseClick(named<QPushButton>(*window, "splitButton"), Qt::LeftButton);
        QVERIFY(reloaded.wait());
        // A split ends the old schedule in row 0 and appends its successor as row 5, so five rows
        // become six.
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.index(0, ScheduleListModel::StateColumn).data().toString(),
                 QStringLiteral("已结束"));
        QCOMPARE(model.index(5, ScheduleListModel::AmountColumn).data().toString(),
                 QStringLiteral("支出 3200"));
        QCOMPARE(model.index(5, ScheduleListModel::NextColumn).data().toString(),
                 QStringLiteral("2027-02-01"));
        QCOMPARE(ledger.records(), posted);

        // 删除 asks first; the posted records stay.
        window->list()->selectRow(0);
        // Queued before the click, so that the answer is ready when the question is asked.
        ledger.prompter.queueAnswer(QMessageBox::Yes);
        QTest::mouseClick(named<QPushButton>(*window, "deleteButton"), Qt::LeftButton);
        QVERIFY(reloaded.wait());
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("确定要删除周期记账“房租”吗？已记账的记录不会删除。"));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(ledger.records(), posted);
        window->close();
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_MAIN(ScheduleWindowTest)
#include "ScheduleWindowTest.moc"
