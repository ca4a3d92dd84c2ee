/*
 * Drives the real main window through Qt Test and checks what a user would see, what the list
 * model and its filter hold, and what reaches the ledger and log databases. A window test builds a
 * Ledger, adds records, calls open() to show the window and wait for its first load, then finds
 * the widgets through Controls and sends clicks, keys or menu triggers. Loads and deletions end
 * through the event loop, so helpers such as loadWith and waitIdle wait for the controller before
 * results are compared. Modal windows hold up the call that opens them, so their scripted answers
 * are put in place before the input that opens them. The Ledger has to outlive its window, which
 * works on the ledger's context and prompter; the tests get this by declaring the ledger first.
 */
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "GateAnswer.h"
#include "RecordWindowAnswers.h"
#include "ScriptedPrompter.h"
#include "core/common/ProtectedOperation.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"
#include "support/ForeignLock.h"
#include "support/TempProgramDir.h"
#include "ui/accounts/LedgerUnlockWindow.h"
#include "ui/charts/ChartView.h"
#include "ui/charts/IncomeExpenseChartWindow.h"
#include "ui/charts/ItemChartWindow.h"
#include "ui/common/ProgramLocale.h"
#include "ui/mainwin/AccountStatusWindow.h"
#include "ui/mainwin/MainCommands.h"
#include "ui/mainwin/MainWindow.h"
#include "ui/print/FreePrintWindow.h"
#include "ui/print/PrintPreviewSettingsWindow.h"

namespace {

// A program folder with a fresh ledger database, one logged-in account and a fixed clock.
// Settings are written to set.ini before start-up, as a user's earlier session would have.
class Ledger {
public:
    // The order of the steps matters: the data folder exists before the context is built on it,
    // the settings are in place before start-up runs, and the account is inserted after start-up,
    // directly into its table. Only then is there a user id to log in with.
    explicit Ledger(const QDateTime& now, const QList<QPair<QString, QString>>& settings = {}) {
        QDir().mkpath(program.dataDir());
        context = std::make_unique<AppContext>(program.path());
        for (const auto& [key, value] : settings) {
            context->settingsStore().writeSetting(key, value);
        }
        // A QVERIFY here would merely return from the constructor and let the test go on with a
        // half-built ledger, so a failed start-up ends the whole test program instead.
        if (Startup::run(*context, program.executable()) != Startup::Result::Ok) {
            qFatal("start-up failed");
        }
        userId = addAccount(QStringLiteral("家庭账本"));
        context->setLoggedIn(QStringLiteral("家庭账本"), userId);
        // The clock is replaced before the main window is created, so date boxes, quick ranges and
        // "today" are worked out from the test's moment and the expected dates can be written as
        // constants.
        context->now = [now] { return now; };
    }

    // Stores the digest of "123456", the password that the gate tests type as the correct one. The
    // new row's id comes back through the last argument of execute and is what links records and
    // log entries to the account.
    int addAccount(const QString& name) {
        qint64 id = 0;
        context->ledgerDb().execute(
            QStringLiteral("insert into admin_brov (name, pass, wt, da) values (?, ?, ?, ?)"),
            {name, passwordDigest(QStringLiteral("123456")), QStringLiteral("问题"),
             QStringLiteral("答案")},
            &id);
        return static_cast<int>(id);
    }

    // Inserts straight into the table, past the add window, so no reload is set off and records
    // meant for the first load have to be added before open(). An owner of 0 stands for the
    // logged-in account. A null remark is stored as SQL NULL while an empty one is stored as empty
    // text, a difference that notContainingListsEmptyRemarks needs.
    qint64 addRecord(const QString& time, const QString& category, const QVariant& income,
                     const QVariant& expense, const QString& remark = QString(), int owner = 0) {
        qint64 id = 0;
        context->ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, ljr, bs, userid) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?)"),
            {time, category, income, expense, QStringLiteral("现金"), QStringLiteral("小王"),
             remark.isNull() ? QVariant() : QVariant(remark), owner == 0 ? userId : owner},
            &id);
        return id;
    }

    // Asks the database and not the list model, so a deletion test can tell rows that only left
    // the screen from rows that left the ledger. Records of other accounts are not counted.
    int recordCount() {
        RecordSet rows = context->ledgerDb().query(
            QStringLiteral("select count(*) as n from main_brov where userid = ?"), {userId});
        rows.next();
        return rows.integer(QStringLiteral("n"));
    }

    // Joins the two columns with a bar, oldest entry first, so an entry with an empty second
    // column reads "登录账本|". The tests that call it switch m6 to "是" beforehand.
    QStringList logEntries() {
        QStringList entries;
        RecordSet rows = context->logDb().query(
            QStringLiteral("select name, nl from log_orlwen where userid = ? order by id"),
            {userId});
        while (rows.next()) {
            entries << rows.text(QStringLiteral("name")) + QLatin1Char('|') +
                           rows.text(QStringLiteral("nl"));
        }
        return entries;
    }

    // Opens the main window, shown, and waits for the first load (when there is one).
    std::unique_ptr<MainWindow> open() {
        // The window gets the ledger's own context and prompter, which is why a test can queue
        // answers and read shown messages through the ledger after the window is up.
        auto window = std::make_unique<MainWindow>(*context, prompter);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qWarning("window not exposed");
        }
        // Both waits only warn when they run out, since open() has to return a window in any case;
        // the checks of the calling test then decide whether it fails.
        if (!waitIdle(*window)) {
            qWarning("first load did not end");
        }
        return window;
    }

    // Waits until no load or deletion works on the list and the after-load step has run.
    static bool waitIdle(MainWindow& window) {
        // qWaitFor keeps the event loop running while it polls, which queued results and timers
        // need in order to arrive. It gives up after Qt's default of five seconds and then returns
        // false, so callers check the result.
        return QTest::qWaitFor([&] { return window.controller().isIdle(); });
    }

    // Declared before the context because members are destroyed in reverse order: the context goes
    // first and the program folder it was built on after it.
    TempProgramDir program;
    std::unique_ptr<AppContext> context;
    ScriptedPrompter prompter;
    // Holds 0 until the constructor has added the account, which fits addRecord's use of 0 for
    // "the logged-in account", as that reads this field at the time of the call.
    int userId = 0;
};

// "e" is none of the modes a to d, so the window opens with an empty list. Tests use it when the
// first load should not fill the list or the status texts before their own command does.
const QPair<QString, QString> kNoInitialLoad{QStringLiteral("加载方式"), QStringLiteral("e")};

// A control of the window by its object name; the test program stops when there is none.
template <typename T>
T* named(const QObject& window, const char* name) {
    // The search covers the whole tree below the window and matches the type as well as the name,
    // so a widget of another class under the same name counts as absent. Since absence ends the
    // program, callers use the result without a null check.
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    }
    return found;
}

// The window's controls, found by their object names.
struct Controls {
    // Takes plain pointers to widgets that belong to the window, so a Controls object must not be
    // used after its window is gone. Building one looks up each listed widget, which means that
    // renaming any of these object names in the window stops every test that builds a Controls.
    explicit Controls(const MainWindow& window)
        : recordList(named<QTableView>(window, "recordList")),
          toolBar(named<QToolBar>(window, "mainToolBar")),
          balanceCheck(named<QCheckBox>(window, "balanceCheck")),
          fieldCombo(named<QComboBox>(window, "fieldCombo")),
          containsCombo(named<QComboBox>(window, "containsCombo")),
          keywordEdit(named<QLineEdit>(window, "keywordEdit")),
          keywordSearch(named<QPushButton>(window, "keywordSearch")),
          joinCombo(named<QComboBox>(window, "joinCombo")),
          dateFrom(named<QDateTimeEdit>(window, "dateFrom")),
          dateTo(named<QDateTimeEdit>(window, "dateTo")),
          dateSearch(named<QPushButton>(window, "dateSearch")),
          statusPart0(named<QLabel>(window, "statusPart0")),
          statusPart1(named<QLabel>(window, "statusPart1")),
          rangeMenu(named<QMenu>(window, "rangeMenu")),
          listMenu(named<QMenu>(window, "listMenu")),
          windowMenu(named<QMenu>(window, "windowMenu")),
          trayIcon(named<QSystemTrayIcon>(window, "trayIcon")) {}

    QTableView* recordList;
    QToolBar* toolBar;
    QCheckBox* balanceCheck;
    QComboBox* fieldCombo;
    QComboBox* containsCombo;
    QLineEdit* keywordEdit;
    QPushButton* keywordSearch;
    QComboBox* joinCombo;
    QDateTimeEdit* dateFrom;
    QDateTimeEdit* dateTo;
    QPushButton* dateSearch;
    QLabel* statusPart0;
    QLabel* statusPart1;
    QMenu* rangeMenu;
    QMenu* listMenu;
    QMenu* windowMenu;
    QSystemTrayIcon* trayIcon;
};

// Expects exactly this format; any other text gives an invalid QDateTime without a warning.
// Latin-1 is enough because the format holds only digits and ASCII punctuation.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Status part 0 shows its whole text and is at least as wide as its filter command asks.
bool part0ShowsWholeText(const QLabel* part0, int leastWidth) {
    // The text's advance is measured against the contents rectangle, which leaves out frame and
    // margins, as these cannot show text. A changed text gets its new width when the layout runs
    // later, so callers retry this check with QTRY_VERIFY.
    return part0->width() >= leastWidth &&
           part0->contentsRect().width() >= part0->fontMetrics().horizontalAdvance(part0->text());
}

// Compares the whole text and returns the first match, or null when there is none. An item whose
// text carries a key hint after a tab is not found by its caption alone. Callers that trigger the
// result at once rely on the item being there.
QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Runs a command of the window and waits for its load and after-load step.
template <typename Command>
bool loadWith(MainWindow& window, Command command) {
    // wait() counts only signals that arrive while it runs, so this suits commands whose load ends
    // through the event loop. A command that starts no load makes it return false after five
    // seconds. Failed loads count as finished too, which aBusyLedgerIsNotShownAsEmpty uses.
    QSignalSpy finished(&window.controller(), &RecordListController::finished);
    command();
    return finished.wait(5000);
}

// False means either that the menu has no such item or that its load did not end in time. The
// item's action is triggered directly, so the menu need not be open.
bool chooseRange(MainWindow& window, const QString& item) {
    QAction* action = menuAction(Controls(window).rangeMenu, item);
    if (action == nullptr) {
        return false;
    }
    return loadWith(window, [action] { action->trigger(); });
}

// The click goes to the header's viewport, whose coordinates sectionViewportPosition returns. Ten
// pixels into the section keeps clear of its edge, where a press could take hold of the resize
// handle instead of sorting.
void clickHeader(MainWindow& window, int column) {
    QHeaderView* header = Controls(window).recordList->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

// The texts come in the order in which the list shows the rows, so comparing them with a
// QStringList checks the sorting as well as the contents.
QStringList columnTexts(const RecordListModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.text(row, column);
    }
    return texts;
}

// Replaces the earlier selection. The numbers are positions in the list, 0 being the top row, not
// record ids. Selecting through column 1 is enough because the Rows flag extends it to the whole
// row, and column 0 is hidden. The current index is left as it was.
void selectRows(MainWindow& window, const QList<int>& rows) {
    QItemSelectionModel* selection = Controls(window).recordList->selectionModel();
    selection->clearSelection();
    for (int row : rows) {
        selection->select(window.controller().model().index(row, 1),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace

// Qt Test calls the static initMain before it creates the application object and initTestCase once
// before the first test. The other private slots are the tests; one with a partner named with the
// suffix _data runs once for each row that the partner adds. The tests share no state of their
// own: each window test makes its own ledger and window.
class MainWindowTest : public QObject {
    Q_OBJECT
public:
    // The chart tools open windows with a web view.
    static void initMain() { ChartView::prepareEngine(); }

private slots:
    // The window runs under the program's locale, as in the program.
    void initTestCase() { useProgramLocale(); }

    // With the clock at 2024-05-20 14:30, the date boxes have to span from the first of the month
    // at midnight to the end of that day. Of the two records only the one of the 20th falls into
    // the default range, hence one row and an expense of 12.00 without the 30 of the day before.
    void creationSetsCaptionDatesTrayAndLogsTheLogin() {
        Ledger ledger(at("2024-05-20 14:30:00"), {{QStringLiteral("m6"), QStringLiteral("是")}});
        ledger.addRecord(QStringLiteral("2024-05-20 08:00:00"), QStringLiteral("餐饮"), 0, 12);
        ledger.addRecord(QStringLiteral("2024-05-19 08:00:00"), QStringLiteral("餐饮"), 0, 30);
        auto window = ledger.open();
        const Controls ui(*window);

        QCOMPARE(window->windowTitle(), QStringLiteral("Orlwen记账本    [ 家庭账本 ]的账本"));
        QCOMPARE(ui.trayIcon->toolTip(), QStringLiteral("[ 家庭账本 ]的账本 Orlwen记账本V9"));
        QCOMPARE(ui.dateFrom->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(ui.dateFrom->dateTime(), at("2024-05-01 00:00:00"));
        QCOMPARE(ui.dateTo->dateTime(), at("2024-05-20 23:59:59"));
        QCOMPARE(ui.fieldCombo->currentIndex(), -1);
        QCOMPARE(ui.containsCombo->currentText(), QStringLiteral("包含"));
        QCOMPARE(ui.joinCombo->currentText(), QStringLiteral("并且"));

        // 加载方式 defaults to "今天".
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("今天的账目"));
        // Retried because the label gets its final width when the layout settles, after the text
        // has been set.
        QTRY_VERIFY(part0ShowsWholeText(ui.statusPart0, 80));
        QCOMPARE(window->controller().model().rowCount(), 1);
        QCOMPARE(ui.statusPart1->text(),
                 QStringLiteral("当前记录总收入：0.00 元，总支出：12.00 元，结余：-12.00 元"));
        QCOMPARE(ledger.logEntries(), QStringList{QStringLiteral("登录账本|")});
    }

    void snapshotRestoresMissingSettingsBeforeTheyAreRead() {
        Ledger ledger(at("2024-05-20 14:30:00"));
        ledger.addRecord(QStringLiteral("2023-01-01 08:00:00"), QStringLiteral("工资"), 100, 0);
        // Has the form of set.ini, section header and line ends included. It is stored for the
        // account in the ledger database, so it is still there when the file is deleted below.
        const QByteArray snapshot = QByteArray("[Orlwen记账本]\r\n加载方式=a\r\n");
        ledger.context->ledgerDb().execute(
            QStringLiteral("insert into orlwen_set (userid, name, nl) values (?, ?, ?)"),
            {ledger.userId, QStringLiteral("brov_set"), QString::fromUtf8(snapshot)});
        // Start-up has already run, so removing the file now leaves the stored snapshot as the one
        // source of 加载方式=a when the window opens. The record is from 2023 and the default range is
        // today, so a single listed row shows that the restored mode steered the first load.
        QFile::remove(ledger.context->settingsStore().settingsPath());
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(ledger.context->settings().loadMode, QStringLiteral("a"));
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("所有记录"));
        QCOMPARE(window->controller().model().rowCount(), 1);
    }

    void loadModeOtherThanAtoDLeavesTheListEmpty() {
        Ledger ledger(at("2024-05-20 14:30:00"), {kNoInitialLoad});
        // The record is dated today, so a fallback to the default range would list it. An empty
        // list therefore shows that no load filled it, not that nothing matched.
        ledger.addRecord(QStringLiteral("2024-05-20 08:00:00"), QStringLiteral("餐饮"), 0, 12);
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(window->controller().model().rowCount(), 0);
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("欢迎使用《Orlwen记账本》"));
    }

    // The twenty-one places of the toolbar, every tool enabled.
    void toolbarHasTwentyOnePlaces() {
        Ledger ledger(at("2024-05-20 14:30:00"), {kNoInitialLoad});
        auto window = ledger.open();
        const Controls ui(*window);
        // Lists the places in their order on the toolbar, 16 tools and 5 separators, so moving a
        // tool means moving its line here. The names are the object names by which other tests
        // find the actions.
        const struct {
            const char16_t* caption;  // nullptr: a separator
            const char* name;
        } tools[] = {
            {u"添加收支", "addTool"},
            {u"修改记录", "editTool"},
            {nullptr, nullptr},
            {u"删除记录", "deleteTool"},
            {nullptr, nullptr},
            {u"查看方式", "rangeTool"},
            {u"收支图表", "compareChartTool"},
            {u"项目图表", "itemChartTool"},
            {u"预算", "budgetTool"},
            {u"导出表格", "exportTool"},
            {u"导入账单", "importTool"},
            {nullptr, nullptr},
            {u"收支类别", "categoryListTool"},
            {u"收支账户", "accountListTool"},
            {nullptr, nullptr},
            {u"高级设置", "settingsTool"},
            {nullptr, nullptr},
            {u"打印本页", "printTool"},
            {u"借款管理", "loanTool"},
            {u"周期记账", "scheduleTool"},
            {u"修改历史", "historyTool"},
        };
        const QList<QAction*> actions = named<QToolBar>(*window, "mainToolBar")->actions();
        // Also protects the loop below: a failed QCOMPARE returns from the test, so tools[i] is
        // not read past the end of the table when the toolbar holds more actions.
        QCOMPARE(actions.size(), qsizetype(std::size(tools)));
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QAction* action = actions.at(i);
            const auto& tool = tools[i];
            QCOMPARE(action->isSeparator(), tool.caption == nullptr);
            if (tool.caption != nullptr) {
                QCOMPARE(action->text(), QString::fromUtf16(tool.caption));
                // Compares pointers, so the action at this place has to be the very one that
                // carries the object name, not a second action with the same caption.
                QCOMPARE(action, named<QAction>(*window, tool.name));
                QVERIFY2(action->isEnabled(), tool.name);
                // Every tool shows an icon with its caption, from the user's icon theme or
                // the fallback theme the set-up installs.
                QToolButton* button =
                    qobject_cast<QToolButton*>(ui.toolBar->widgetForAction(action));
                QVERIFY2(button != nullptr && !button->icon().isNull(), tool.name);
                QVERIFY2(!button->icon().pixmap(ui.toolBar->iconSize()).isNull(), tool.name);
                QVERIFY(button->toolButtonStyle() != Qt::ToolButtonTextOnly);
            }
        }
        // The button must share the menu object that Controls found, so the ranges compared next
        // are those the button opens.
        QCOMPARE(named<QToolButton>(*window, "rangeButton")->menu(), ui.rangeMenu);
        QStringList ranges;
        for (QAction* action : ui.rangeMenu->actions()) {
            ranges << action->text();
        }
        QCOMPARE(ranges,
                 QStringList({"所有记录", "今天", "昨天", "最近7天", "最近30天", "本月", "上月"}));
        // Separators go in as empty texts, which makes the comparison cover their places as well
        // as the captions.
        QStringList items;
        for (QAction* action : ui.windowMenu->actions()) {
            items << (action->isSeparator() ? QString() : action->text());
        }
        QCOMPARE(items, QStringList({"Tesmor官网", "下载最新版本", "", "退出Orlwen记账本"}));
        items.clear();
        for (QAction* action : ui.listMenu->actions()) {
            items << (action->isSeparator() ? QString() : action->text());
        }
        QCOMPARE(items, QStringList({"添加收支", "修改记录", "", "删除记录", "", "统计已选", "",
                                     "退出程序"}));
        // The exit's key works in the window while no menu is open.
        QAction* exit = menuAction(ui.listMenu, QStringLiteral("退出程序"));
        QCOMPARE(exit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // A shortcut acts through the widgets its action was added to. The window holds the exit
        // action itself, so the key does not depend on the popup list menu being shown.
        QVERIFY(window->actions().contains(exit));
    }

    // The menu bar holds every command of the window with its key, in the toolbar's order
    // within each menu; the items of the toolbar's commands are off while the toolbar is.
    void theMenuBarHoldsEveryCommandWithItsKey() {
        Ledger ledger(at("2024-05-20 14:30:00"), {kNoInitialLoad});
        auto window = ledger.open();
        const Controls ui(*window);
        QStringList titles;
        for (QAction* action : window->menuBar()->actions()) {
            titles << action->text();
        }
        QCOMPARE(titles, QStringList({"账本", "记录", "报表", "工具"}));
        // Every command with a caption but the tray's own exit is in exactly one menu.
        QHash<QString, QAction*> items;
        for (QAction* menuAction : window->menuBar()->actions()) {
            // Here menuAction is the loop variable and hides the helper function of that name
            // until the loop ends. Each title of the menu bar must have a menu, since it is used
            // without a null check.
            for (QAction* item : menuAction->menu()->actions()) {
                // A key that is shown but not bound stands in the text after a tab, as in
                // "删除记录\tDel". Cutting there gives the bare caption "删除记录", which is what the
                // command table holds.
                const QString caption = item->text().section(u'\t', 0, 0);
                // An item with an empty text is entered under the empty caption, so the whole menu
                // bar may hold at most one of those too before this check fails.
                QVERIFY2(!items.contains(caption), qPrintable(caption));
                items.insert(caption, item);
            }
        }
        // Walks the command table and not the menus, so a command that was added to the table
        // without a menu place is reported by its caption.
        for (const MainCommands::Row& row : MainCommands::rows()) {
            if (row.caption == nullptr || row.id == MainCommands::Id::TrayExit) {
                continue;
            }
            QVERIFY2(items.contains(QString::fromUtf16(row.caption)),
                     qPrintable(QString::fromUtf16(row.caption)));
        }
        QCOMPARE(items.value(QStringLiteral("查看方式"))->menu(), ui.rangeMenu);
        // One exit action for the menus and its key, so Ctrl+Q is never ambiguous.
        QCOMPARE(items.value(QStringLiteral("退出程序")),
                 menuAction(ui.listMenu, QStringLiteral("退出程序")));
        const struct {
            const char16_t* caption;
            QKeySequence key;
        } keys[] = {
            {u"添加收支", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {u"修改记录", QKeySequence(Qt::CTRL | Qt::Key_E)},
            {u"收支图表", QKeySequence(Qt::CTRL | Qt::Key_1)},
            {u"导出表格", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
            {u"打印本页", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {u"退出程序", QKeySequence(Qt::CTRL | Qt::Key_Q)},
            // Del is the list's own key (only while it has the focus), Ctrl+Z the history's:
            // shown, not bound.
            {u"删除记录", QKeySequence()},
            {u"撤销上次修改", QKeySequence()},
        };
        // An empty key sequence in the table means that the item must have no shortcut bound,
        // which is checked the same way as a real key.
        for (const auto& each : keys) {
            QCOMPARE(items.value(QString::fromUtf16(each.caption))->shortcut(), each.key);
        }
        QCOMPARE(items.value(QStringLiteral("删除记录"))->text(), QStringLiteral("删除记录\tDel"));
        // Ctrl+Z is the change history's own shortcut (one key, never ambiguous): shown.
        QCOMPARE(items.value(QStringLiteral("撤销上次修改"))->text(),
                 QStringLiteral("撤销上次修改\tCtrl+Z"));

        // A key runs its command while no menu is open.
        QSignalSpy totals(items.value(QStringLiteral("统计已选")), &QAction::triggered);
        // Qt delivers shortcuts to the active window only, so the key click has to wait until the
        // window system has made this one active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(totals.size(), 1);

        // Raises the controller's notification directly, which holds the window in its disabled
        // state without a load that could end between the checks. The exit stays enabled, so the
        // program can be left during a load.
        window->controller().commandsEnabledChanged(false);
        QVERIFY(!items.value(QStringLiteral("添加收支"))->isEnabled());
        QVERIFY(items.value(QStringLiteral("退出程序"))->isEnabled());
        window->controller().commandsEnabledChanged(true);
        QVERIFY(items.value(QStringLiteral("添加收支"))->isEnabled());
    }

    // At the default width every toolbar button is shown: none hides in the overflow.
    void everyToolFitsTheDefaultWidth() {
        Ledger ledger(at("2024-05-20 14:30:00"), {kNoInitialLoad});
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(window->width(), 1020);
        // The picture is saved only when the environment variable names a folder. Without it the
        // test behaves the same and writes no file.
        if (const QString shots = qEnvironmentVariable("ORLWEN_SCREENSHOT_DIR"); !shots.isEmpty()) {
            window->grab().save(shots + QStringLiteral("/main-window-toolbar.png"));
        }
        // This is the object name Qt gives the button that appears when a toolbar is too narrow
        // for its actions. The button may not exist at all, and that passes as well as a hidden
        // one.
        auto* extension =
            ui.toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(extension == nullptr || !extension->isVisible());
        // Goes over separators too, whose widgets have to lie inside the toolbar like the buttons.
        // A widget's geometry is relative to its parent, here the toolbar, so it can be compared
        // with the toolbar's own rectangle.
        for (QAction* action : ui.toolBar->actions()) {
            QWidget* shown = ui.toolBar->widgetForAction(action);
            QVERIFY2(shown != nullptr && shown->isVisible(), qPrintable(action->text()));
            QVERIFY(ui.toolBar->rect().contains(shown->geometry()));
        }
        // The check box beside the toolbar keeps its whole caption.
        QVERIFY(ui.balanceCheck->width() >= ui.balanceCheck->sizeHint().width());
    }

    void headerClicksSortAndMarkTheTitle() {
        Ledger ledger(at("2024-05-20 14:30:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        // The amounts are chosen so that sorting as numbers differs from sorting as text: upwards
        // the numbers run 12.5, 50, 100, whereas as texts "100" would come first and "50" last.
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("工资"), 50, 0);
        ledger.addRecord(QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("奖金"), 12.5, 0);
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("红包"), 100, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        RecordListModel& model = window->controller().model();
        QCOMPARE(columnTexts(model, 4), QStringList({"12.5", "100", "50"}));  // addtime desc

        const QStringList incomeOrders[] = {
            {"100", "50", "12.5"}, {"12.5", "50", "100"}, {"100", "50", "12.5"}};
        const QString incomeTitles[] = {"收入 ↓", "收入 ↑", "收入 ↓"};
        // The first click on a column that is not yet sorted sorts downwards, and each further
        // click turns the order round: 100, 50, 12.5, then 12.5, 50, 100, then back again.
        for (int click = 0; click < 3; ++click) {
            QVERIFY(loadWith(*window, [&] { clickHeader(*window, 4); }));
            QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), incomeTitles[click]);
            QCOMPARE(columnTexts(model, 4), incomeOrders[click]);
            // The arrow is joined to the title with a space, so a title without a space carries no
            // mark. Column 0, the hidden record id, is left out.
            for (int other : {1, 2, 3, 5, 6, 7, 8}) {
                QVERIFY(!model.headerData(other, Qt::Horizontal).toString().contains(u' '));
            }
        }
        // Changing the column starts downwards again although the income column was last sorted
        // downwards too, and it takes the arrow off the old title. The numbers in column 1 follow
        // the new order of the rows, from 1 at the top.
        QVERIFY(loadWith(*window, [&] { clickHeader(*window, 2); }));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("时间 ↓"));
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("收入"));
        QCOMPARE(columnTexts(model, 2), QStringList({"2024-05-03 08:00:00", "2024-05-02 08:00:00",
                                                     "2024-05-01 08:00:00"}));
        QCOMPARE(columnTexts(model, 1), QStringList({"1", "2", "3"}));
        QCOMPARE(ui.statusPart1->text(),
                 QStringLiteral("当前记录总收入：162.50 元，总支出：0.00 元，结余：162.50 元"));
        // Loads replace the rows but keep the columns as they were laid out.
        QTableView* list = ui.recordList;
        QVERIFY(list->isColumnHidden(0));
        // Widths of columns 1 to 7. The remark in column 8 takes the rest of the list, reckoned as
        // the list's width less 866: a list 1000 pixels wide would leave it 134. A change to one
        // of these widths has to keep the two figures in step.
        const int widths[] = {60, 150, 150, 100, 100, 150, 125};
        for (int column = 1; column <= 7; ++column) {
            QCOMPARE(list->columnWidth(column), widths[column - 1]);
        }
        QCOMPARE(list->columnWidth(8), list->width() - 866);
    }

    // Each row gives the clock, the menu item, the status text with its least width, both bounds
    // and the day count. The count decides the wording of the totals: from 2 days on they carry
    // daily averages, below that they do not.
    void quickRanges_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("days");
        // 31 March has no counterpart in February, so the step back by a month must still end up
        // in February, here with the 29 days of a leap year.
        QTest::newRow("上月 in a leap March") << at("2024-03-31 10:00:00") << "上月"
                                              << "上月的账目" << 80 << "2024-02-01 00:00:00"
                                              << "2024-02-29 23:59:59" << 29;
        // The month before January lies in the previous year, so the year has to step back
        // together with the month.
        QTest::newRow("上月 in January") << at("2024-01-15 10:00:00") << "上月"
                                         << "上月的账目" << 80 << "2023-12-01 00:00:00"
                                         << "2023-12-31 23:59:59" << 31;
        // On the first of a month the range is a single day. The count of 1 is below 2, so the
        // totals are expected without averages.
        QTest::newRow("本月 on the 1st") << at("2024-05-01 09:00:00") << "本月"
                                         << "本月的账目" << 80 << "2024-05-01 00:00:00"
                                         << "2024-05-01 23:59:59" << 1;
        QTest::newRow("本月 on the 20th") << at("2024-05-20 09:00:00") << "本月"
                                          << "本月的账目" << 80 << "2024-05-01 00:00:00"
                                          << "2024-05-20 23:59:59" << 20;
        // The one range here that keeps the time of day: it runs from exactly seven days before
        // the clock's moment up to that moment, not from midnight to midnight.
        QTest::newRow("最近7天") << at("2024-05-20 14:30:00") << "最近7天"
                                 << "最近7天的账目" << 110 << "2024-05-13 14:30:00"
                                 << "2024-05-20 14:30:00" << 7;
        // The day before 1 March 2024 is 29 February. This range carries a day count of 0, which
        // leaves out the averages.
        QTest::newRow("昨天") << at("2024-03-01 14:30:00") << "昨天"
                              << "昨天的账目" << 80 << "2024-02-29 00:00:00"
                              << "2024-02-29 23:59:59" << 0;
    }

    // Each range lists exactly the records inside its bounds, with the day count's totals.
    void quickRanges() {
        QFETCH(QDateTime, now);
        QFETCH(QString, item);
        QFETCH(QString, status);
        QFETCH(int, width);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, days);
        Ledger ledger(now, {kNoInitialLoad});
        // The bounds are needed as dates only to step one second beyond them; records and filter
        // are compared by the text form.
        const QDateTime first = at(qPrintable(from));
        const QDateTime last = at(qPrintable(to));
        // One record on each bound, one just outside each.
        ledger.addRecord(from, QStringLiteral("工资"), 100, 0);
        ledger.addRecord(to, QStringLiteral("餐饮"), 0, 40);
        // The two outside records carry 1000 each, so a bound that lets one in shows up in the
        // totals as well as in the list. For the leap-year row they are at 2024-01-31 23:59:59 and
        // 2024-03-01 00:00:00.
        ledger.addRecord(first.addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         QStringLiteral("早"), 1000, 0);
        ledger.addRecord(last.addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         QStringLiteral("晚"), 1000, 0);
        auto window = ledger.open();
        const Controls ui(*window);

        QVERIFY(chooseRange(*window, item));
        QCOMPARE(ui.statusPart0->text(), status);
        QTRY_VERIFY(part0ShowsWholeText(ui.statusPart0, width));
        QCOMPARE(window->controller().filter().dateFrom, from);
        QCOMPARE(window->controller().filter().dateTo, to);
        QCOMPARE(window->controller().filter().dayCount, days);
        // Both bounds belong to the range. The list shows the newest record first, so the upper
        // bound leads.
        QCOMPARE(columnTexts(window->controller().model(), 2), QStringList({to, from}));
        // With 29 days the averages come to 100 / 29 = 3.45, 40 / 29 = 1.38 and 60 / 29 = 2.07.
        // With 0 or 1 days the short wording is expected, which also keeps the test from dividing
        // by zero.
        const QString expected =
            days >= 2
                ? QStringLiteral(
                      "当前记录总收入：100.00 元（平均每天收入：%1元），总支出：40.00 "
                      "元（平均每天支出：%2元），结余：60.00 元（总平均每天收入：%3元）")
                      .arg(QString::number(100.0 / days, 'f', 2),
                           QString::number(40.0 / days, 'f', 2),
                           QString::number(60.0 / days, 'f', 2))
                : QStringLiteral("当前记录总收入：100.00 元，总支出：40.00 元，结余：60.00 元");
        QCOMPARE(ui.statusPart1->text(), expected);
    }

    // From 1 May 00:00 to 31 May 00:00 is 30 whole days, plus one makes 31, so an income of 310
    // averages 10.00 a day. The second record lies one second after the upper bound, and its 5.00
    // must not reach the totals.
    void dateSearchCountsWholeDaysPlusOne() {
        Ledger ledger(at("2024-06-10 10:00:00"), {kNoInitialLoad});
        ledger.addRecord(QStringLiteral("2024-05-31 00:00:00"), QStringLiteral("工资"), 310, 0);
        ledger.addRecord(QStringLiteral("2024-05-31 00:00:01"), QStringLiteral("工资"), 5, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        // The boxes are set after open(), since the window fills them with its own defaults when
        // it is created.
        ui.dateFrom->setDateTime(at("2024-05-01 00:00:00"));
        ui.dateTo->setDateTime(at("2024-05-31 00:00:00"));
        QVERIFY(loadWith(*window, [&] { QTest::mouseClick(ui.dateSearch, Qt::LeftButton); }));
        QCOMPARE(window->controller().filter().dayCount, 31);
        QCOMPARE(
            ui.statusPart0->text(),
            QStringLiteral("根据记账时间从 2024-05-01 00:00:00 到 2024-05-31 00:00:00 的筛选"));
        QTRY_VERIFY(part0ShowsWholeText(ui.statusPart0, 400));
        QCOMPARE(ui.statusPart1->text(),
                 QStringLiteral("当前记录总收入：310.00 元（平均每天收入：10.00元），总支出：0.00 "
                                "元（平均每天支出：0.00元），结余：310.00 元（总平均每天收入："
                                "10.00元）"));
    }

    // "或者" widens the list to records of the keyword or of the dates, never beyond the ledger.
    void orSearchStaysInsideTheLedger() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        const int other = ledger.addAccount(QStringLiteral("别人的账本"));
        // The expenses are powers of two, so the texts of column 5 tell which records were listed.
        // Records 1, 2 and 4 belong to the ledger, 8 and 16 to the other account; 4 matches
        // neither the keyword nor the May dates.
        ledger.addRecord(QStringLiteral("2024-01-05 10:00:00"), QStringLiteral("餐饮"), 0, 1,
                         QStringLiteral("聚餐"));
        ledger.addRecord(QStringLiteral("2024-05-05 10:00:00"), QStringLiteral("交通"), 0, 2,
                         QStringLiteral("地铁"));
        ledger.addRecord(QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("交通"), 0, 4,
                         QStringLiteral("打车"));
        ledger.addRecord(QStringLiteral("2024-01-06 10:00:00"), QStringLiteral("餐饮"), 0, 8,
                         QStringLiteral("聚餐"), other);
        ledger.addRecord(QStringLiteral("2024-05-06 10:00:00"), QStringLiteral("交通"), 0, 16,
                         QStringLiteral("地铁"), other);
        auto window = ledger.open();
        const Controls ui(*window);

        ui.fieldCombo->setCurrentText(QStringLiteral("收支类别"));
        ui.keywordEdit->setText(QStringLiteral("餐饮"));
        // Record 8 has the same category but another owner, so only record 1 may be listed.
        QVERIFY(loadWith(*window, [&] { QTest::mouseClick(ui.keywordSearch, Qt::LeftButton); }));
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("根据收支类别包含：餐饮 的筛选"));
        QTRY_VERIFY(part0ShowsWholeText(ui.statusPart0, 300));
        QCOMPARE(columnTexts(window->controller().model(), 5), QStringList({"1"}));

        ui.joinCombo->setCurrentText(QStringLiteral("或者"));
        ui.dateFrom->setDateTime(at("2024-05-01 00:00:00"));
        ui.dateTo->setDateTime(at("2024-05-31 23:59:59"));
        // Record 2 comes in by its date and record 1 by the keyword. Record 16 also lies in May:
        // if the "或者" were not grouped inside the condition on the account, it would be listed as
        // well.
        QVERIFY(loadWith(*window, [&] { QTest::mouseClick(ui.dateSearch, Qt::LeftButton); }));
        QCOMPARE(ui.statusPart0->text(),
                 QStringLiteral("根据收支类别包含：餐饮 或者 记账时间从 2024-05-01 00:00:00 到 "
                                "2024-05-31 23:59:59 的筛选"));
        QTRY_VERIFY(part0ShowsWholeText(ui.statusPart0, 650));
        QCOMPARE(columnTexts(window->controller().model(), 5), QStringList({"2", "1"}));

        // A quick range in between keeps the keyword for the next date search.
        QVERIFY(chooseRange(*window, QStringLiteral("今天")));
        ui.joinCombo->setCurrentText(QStringLiteral("并且"));
        // With "并且" both conditions must hold. The ledger's one 餐饮 record is from 5 January,
        // before the May dates, so nothing is left.
        QVERIFY(loadWith(*window, [&] { QTest::mouseClick(ui.dateSearch, Qt::LeftButton); }));
        QCOMPARE(window->controller().model().rowCount(), 0);
    }

    // In SQL a comparison with NULL is neither true nor false, so a plain "not like" would drop
    // record c, whose remark is NULL. The test wants it listed beside b, whose remark is empty,
    // and d, whose remark lacks the word; only a holds 报销.
    void notContainingListsEmptyRemarks() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        ledger.addRecord(QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("a"), 0, 1,
                         QStringLiteral("出差报销"));
        ledger.addRecord(QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("b"), 0, 2,
                         QStringLiteral(""));
        ledger.addRecord(QStringLiteral("2024-05-03 10:00:00"), QStringLiteral("c"), 0, 3,
                         QString());  // NULL remark
        ledger.addRecord(QStringLiteral("2024-05-04 10:00:00"), QStringLiteral("d"), 0, 4,
                         QStringLiteral("午饭"));
        auto window = ledger.open();
        const Controls ui(*window);
        ui.fieldCombo->setCurrentText(QStringLiteral("备注"));
        ui.containsCombo->setCurrentText(QStringLiteral("不包含"));
        ui.keywordEdit->setText(QStringLiteral("报销"));
        QVERIFY(loadWith(*window, [&] { ui.keywordSearch->click(); }));
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("根据备注不包含：报销 的筛选"));
        QCOMPARE(columnTexts(window->controller().model(), 3), QStringList({"d", "c", "b"}));
    }

    // Starts with a normal first load, so that the status texts have contents which a needless
    // reload or message would replace. The chosen field is still taken over into the filter, while
    // the keyword part stays inactive.
    void keywordSearchWithEmptyKeywordChangesNothingOnScreen() {
        Ledger ledger(at("2024-05-20 10:00:00"));
        ledger.addRecord(QStringLiteral("2024-05-20 10:00:00"), QStringLiteral("a"), 0, 1);
        auto window = ledger.open();
        const Controls ui(*window);
        const QString status0 = ui.statusPart0->text();
        const QString status1 = ui.statusPart1->text();
        ui.fieldCombo->setCurrentText(QStringLiteral("备注"));
        QTest::mouseClick(ui.keywordSearch, Qt::LeftButton);
        // Checked straight after the click, because an unwanted load would have been started by it
        // and could be over again later.
        QVERIFY(!window->controller().isLoading());
        QCOMPARE(ui.statusPart0->text(), status0);
        QCOMPARE(ui.statusPart1->text(), status1);
        QCOMPARE(window->controller().filter().mode, QStringLiteral("备注"));
        QVERIFY(!window->controller().filter().keywordActive);
    }

    void keywordsAreValuesNotSql() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        ledger.addRecord(QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("a"), 0, 1,
                         QStringLiteral("it's 100%"));
        ledger.addRecord(QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("b"), 0, 2,
                         QStringLiteral("plain"));
        auto window = ledger.open();
        const Controls ui(*window);
        ui.fieldCombo->setCurrentText(QStringLiteral("备注"));
        // The quote in this text would end a string literal if the keyword were written into the
        // statement. Used as a value it is simply a text that no remark contains: the list is
        // empty and both records remain in the ledger.
        ui.keywordEdit->setText(QStringLiteral("'); delete from main_brov; --"));
        QVERIFY(loadWith(*window, [&] { ui.keywordSearch->click(); }));
        QCOMPARE(window->controller().model().rowCount(), 0);
        QCOMPARE(ledger.recordCount(), 2);
        // The counterpart: a keyword with a quote in it must still find the remark that holds it.
        ui.keywordEdit->setText(QStringLiteral("it's"));
        QVERIFY(loadWith(*window, [&] { ui.keywordSearch->click(); }));
        QCOMPARE(columnTexts(window->controller().model(), 3), QStringList({"a"}));
    }

    void timeModeBShowsTheWeekday() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("时间模式"), QStringLiteral("b")},
                       {QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("a"), 0, 1);
        auto window = ledger.open();
        // In this mode the list drops the time of day and shows the weekday; 1 May 2024 was a
        // Wednesday.
        QCOMPARE(window->controller().model().text(0, 2), QStringLiteral("2024-05-01 星期三"));
    }

    // The highlight colours reach the screen: the rows the mode selects are drawn in the
    // background colour of set.ini (0x00BBGGRR), the others in white.
    void colouringModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<bool>>("highlighted");
        // Rows, newest first: 05-03 ×2, 05-02, 05-01 ×2.
        QTest::newRow("every other row") << 1 << QList<bool>{true, false, true, false, true};
        // Rows of the same day share a colour, and the colour changes with the date: both rows of
        // 05-03 are plain, 05-02 is coloured, both rows of 05-01 are plain again.
        QTest::newRow("every other day") << 2 << QList<bool>{false, false, true, false, false};
    }

    void colouringModes() {
        QFETCH(int, mode);
        QFETCH(QList<bool>, highlighted);
        const QColor background(0x20, 0x40, 0xC0);
        // Puts the colour into the setting's order, blue in the high byte: 0xC0, 0x40, 0x20 gives
        // 0xC04020, which is written as the decimal number 12599328. The three parts differ, so a
        // mix-up of red and blue would show in the drawn pixels.
        const int bgr = background.blue() << 16 | background.green() << 8 | background.red();
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")},
                       {QStringLiteral("着色方式"), QString::number(mode)},
                       {QStringLiteral("前景色"), QString::number(0xFFFFFF)},
                       {QStringLiteral("背景色"), QString::number(bgr)}});
        for (const char* time :
             {"2024-05-01 08:00:00", "2024-05-01 09:00:00", "2024-05-02 08:00:00",
              "2024-05-03 08:00:00", "2024-05-03 09:00:00"}) {
            ledger.addRecord(QString::fromLatin1(time), QStringLiteral("a"), 0, 1);
        }
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(window->controller().model().rowCount(), 5);
        // A selected or current row is painted with its own highlight, which would cover the
        // colours under test.
        ui.recordList->clearSelection();
        ui.recordList->setCurrentIndex(QModelIndex());
        const QImage image = ui.recordList->viewport()->grab().toImage();
        // Samples a point three pixels inside the cell's top left corner, off the grid lines. The
        // texts are centred or set further in, and the short category "a" leaves this corner as
        // background.
        const int x = ui.recordList->columnViewportPosition(3) + 3;
        for (int row = 0; row < 5; ++row) {
            const int y = ui.recordList->rowViewportPosition(row) + 3;
            // The grabbed image is in device pixels while the view's positions are logical ones.
            // On a screen with ratio 2 the point 13, 8 is found at 26, 16.
            const QColor drawn =
                image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio());
            QCOMPARE(drawn, highlighted[row] ? background : QColor(Qt::white));
        }
    }

    void balanceColumnShowsPerRecordBalanceAndNarrowsTheRemark() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("a"), 0, 30);
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("b"), 12.5, 2);
        auto window = ledger.open();
        const Controls ui(*window);
        // Taken before the column appears, because the new column gets its 60 pixels from the
        // remark and gives them back when it goes.
        const int remarkWidth = ui.recordList->columnWidth(8);
        QTest::mouseClick(ui.balanceCheck, Qt::LeftButton);
        QCOMPARE(window->controller().model().headerData(9, Qt::Horizontal).toString(),
                 QStringLiteral("结余"));
        QCOMPARE(ui.recordList->columnWidth(9), 60);
        QCOMPARE(ui.recordList->columnWidth(8), remarkWidth - 60);
        // The balance is income less expense for each record alone, not a running sum: 12.5 - 2 =
        // 10.5 and 0 - 30 = -30, newest first.
        QCOMPARE(columnTexts(window->controller().model(), 9), QStringList({"10.5", "-30"}));
        QCOMPARE(window->controller()
                         .model()
                         .data(window->controller().model().index(1, 9), Qt::TextAlignmentRole)
                         .toInt() &
                     Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        // The column stays through a reload, and goes when unchecked.
        QVERIFY(chooseRange(*window, QStringLiteral("所有记录")));
        // A load replaces the rows, so the balance has to be worked out again for the new ones
        // while the box stays ticked. Row 1 is the older record.
        QCOMPARE(window->controller().model().text(1, 9), QStringLiteral("-30"));
        QTest::mouseClick(ui.balanceCheck, Qt::LeftButton);
        // Nine columns are the hidden id in column 0 and columns 1 to 8; the balance would be the
        // tenth.
        QCOMPARE(window->controller().model().columnCount(), 9);
        QCOMPARE(ui.recordList->columnWidth(8), remarkWidth);
    }

    void widerWindowWidensTheRemark() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        auto window = ledger.open();
        const Controls ui(*window);
        const int before = ui.recordList->columnWidth(8);
        QCOMPARE(before, ui.recordList->width() - 866);
        // The other columns have fixed widths, so the full 100 pixels have to go to the remark.
        // The resize reaches the list through the event loop, hence the retry in the check below.
        window->resize(window->width() + 100, window->height());
        QTRY_COMPARE(ui.recordList->columnWidth(8), before + 100);
    }

    void deletingThreeRows() {
        Ledger ledger(at("2024-05-20 10:00:00"), {{QStringLiteral("加载方式"), QStringLiteral("a")},
                                                  {QStringLiteral("m6"), QStringLiteral("是")}});
        // Category and income both carry the day, so the texts show which records survive. The
        // pattern "2024-05-0%1" holds for single-digit days only.
        for (int day = 1; day <= 5; ++day) {
            ledger.addRecord(QStringLiteral("2024-05-0%1 08:00:00").arg(day),
                             QStringLiteral("类%1").arg(day), day, 0);
        }
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(columnTexts(window->controller().model(), 3),
                 QStringList({"类5", "类4", "类3", "类2", "类1"}));
        // Rows 0, 2 and 3 are 类5, 类3 and 类2. The gap at row 1 matters: removing a row shifts those
        // below it, so a deletion that did not allow for that would take the wrong ones.
        selectRows(*window, {0, 2, 3});

        // Cancel deletes nothing.
        ledger.prompter.queueAnswer(QMessageBox::Cancel);
        // deletionEnded is emitted for each of the three attempts below: the cancelled one, the
        // completed one and the one without a selection. The spy's size therefore counts attempts,
        // not deleted records.
        QSignalSpy ended(&window->controller(), &RecordListController::deletionEnded);
        ui.recordList->setFocus();
        QTest::keyClick(ui.recordList, Qt::Key_Delete);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ledger.prompter.shown.last().text,
                 QStringLiteral("您确定要删除选择好的这3个记录吗？删除后无法恢复的！"));
        QCOMPARE(ledger.prompter.shown.last().title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.shown.last().icon, Prompter::Icon::Question);
        QCOMPARE(ledger.prompter.shown.last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(ledger.recordCount(), 5);
        QCOMPARE(window->controller().model().rowCount(), 5);

        // The cancelled attempt left the selection in place, so the same three rows are deleted
        // now. No answer is queued this time, and the prompter then lets the question through.
        QTest::keyClick(ui.recordList, Qt::Key_Delete);
        // Accepts both timings: either the deletion is still running and the toolbar is off, or it
        // has already ended by the time the key click returns.
        QVERIFY(!ui.toolBar->isEnabled() || ended.size() == 2);
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(ledger.recordCount(), 2);
        QCOMPARE(columnTexts(window->controller().model(), 3), QStringList({"类4", "类1"}));
        // 类4 was the second row and 类1 the fifth when they were loaded. They keep these numbers
        // because the deleted rows are taken out of the model without a new load.
        QCOMPARE(columnTexts(window->controller().model(), 1),
                 QStringList({"2", "5"}));  // no reload
        // The text includes the time the deletion took, which differs from run to run, so only its
        // beginning and its end are compared.
        const QString status0 = ui.statusPart0->text();
        QVERIFY2(status0.startsWith(QStringLiteral("选择的 3 个记录已删除完毕！共耗时：")) &&
                     status0.endsWith(QStringLiteral("秒")),
                 qPrintable(status0));
        QCOMPARE(ui.statusPart1->text(), QStringLiteral("删除成功！"));
        QCOMPARE(ledger.logEntries(), QStringList({QStringLiteral("登录账本|"),
                                                   QStringLiteral("删除记录|共删除了3个记录")}));
        QVERIFY(ui.toolBar->isEnabled());
        QVERIFY(ui.keywordSearch->isEnabled());
        QVERIFY(ui.dateSearch->isEnabled());

        // Nothing selected: the message, and nothing deleted.
        ui.recordList->clearSelection();
        // Even without a selection the attempt is reported as ended, which is what the wait below
        // relies on. The message offers just the OK button.
        QTest::keyClick(ui.recordList, Qt::Key_Delete);
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(ledger.prompter.shown.last().text, QStringLiteral("至少选择一个记录才能删除！"));
        QCOMPARE(ledger.prompter.shown.last().buttons,
                 QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(ledger.recordCount(), 2);
    }

    // A deletion that fails part-way deletes nothing, keeps the rows and does not claim success.
    void failedDeletionKeepsEveryRecord() {
        Ledger ledger(at("2024-05-20 10:00:00"), {{QStringLiteral("加载方式"), QStringLiteral("a")},
                                                  {QStringLiteral("m6"), QStringLiteral("是")}});
        ledger.addRecord(QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("a"), 1, 0);
        // The record in the middle of the list is the guarded one, so the deletion has a record on
        // either side of it and may already have removed one when it fails.
        const qint64 guarded =
            ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("b"), 2, 0);
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("c"), 3, 0);
        // The trigger makes the database itself refuse this one record. SQLite takes no bound
        // parameters inside a trigger, so the id is written into the statement's text.
        QVERIFY(ledger.context->ledgerDb().execute(
            QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON main_brov WHEN old.id = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'kept'); END")
                .arg(guarded)));
        auto window = ledger.open();
        const Controls ui(*window);
        selectRows(*window, {0, 1, 2});
        QSignalSpy ended(&window->controller(), &RecordListController::deletionEnded);
        QTest::keyClick(ui.recordList, Qt::Key_Delete);
        QTRY_COMPARE(ended.size(), 1);
        // All three records are still there, so whatever was deleted before the refusal has been
        // undone along with it. The model must not run ahead of the ledger and keeps its three
        // rows too.
        QCOMPARE(ledger.recordCount(), 3);
        QCOMPARE(window->controller().model().rowCount(), 3);
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("所有记录"));
        QCOMPARE(ui.statusPart1->text(), QStringLiteral("删除失败！"));
        // The m6 switch is on, yet the failed deletion leaves no entry beside the login.
        QCOMPARE(ledger.logEntries(), QStringList{QStringLiteral("登录账本|")});
    }

    // With m2 = "是" the Delete key goes through the password gate: only a correct password
    // deletes, and the confirmation is still asked after it.
    void deleteKeyGoesThroughTheGate_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("remaining");
        // Two of the three records are selected, so a deletion that goes through leaves one. The
        // empty password in the last row stands for a gate that is closed without an answer.
        QTest::newRow("correct password") << "123456" << 1;
        QTest::newRow("wrong password") << "654321" << 3;
        QTest::newRow("gate closed") << "" << 3;
    }

    void deleteKeyGoesThroughTheGate() {
        QFETCH(QString, password);
        QFETCH(int, remaining);
        Ledger ledger(at("2024-05-20 10:00:00"), {{QStringLiteral("加载方式"), QStringLiteral("a")},
                                                  {QStringLiteral("m2"), QStringLiteral("是")}});
        for (int day = 1; day <= 3; ++day) {
            ledger.addRecord(QStringLiteral("2024-05-0%1 08:00:00").arg(day), QStringLiteral("a"),
                             day, 0);
        }
        auto window = ledger.open();
        const Controls ui(*window);
        selectRows(*window, {0, 1});
        QSignalSpy ended(&window->controller(), &RecordListController::deletionEnded);
        bool opened = false;
        // The answer is arranged before the key is pressed because the gate is modal: keyClick
        // does not return until the gate is closed. After it returns, the flag shows whether the
        // gate was opened at all.
        answerGate(password.isEmpty() ? QString() : password, &opened);
        QTest::keyClick(ui.recordList, Qt::Key_Delete);
        QVERIFY(opened);
        // The requested operation is noted even when the password is wrong or the gate is closed,
        // so this value alone does not say that it may run; that takes the pending-operation
        // timer.
        QCOMPARE(ledger.context->pendingOperation,
                 protectedOperationCode(ProtectedOperation::DeleteRecords));
        if (remaining == 1) {
            // The deletion starts from the timer after the gate has closed, so its end has to be
            // waited for.
            QTRY_COMPARE(ended.size(), 1);
            QCOMPARE(ledger.prompter.shown.last().text,
                     QStringLiteral("您确定要删除选择好的这2个记录吗？删除后无法恢复的！"));
        } else {
            // The gate has closed without arming the pending-operation timer, the one way from
            // the gate to the operation: nothing is left to run.
            QVERIFY(!named<QTimer>(*window, "pendingOperationTimer")->isActive());
            QCOMPARE(ended.size(), 0);
        }
        QCOMPARE(ledger.recordCount(), remaining);
        QCOMPARE(window->controller().model().rowCount(), remaining);
    }

    // While a load runs, Delete neither deletes nor asks for the password of a deletion that
    // could not run.
    void deleteKeyDuringALoadAsksNothing() {
        Ledger ledger(at("2024-05-20 10:00:00"), {{QStringLiteral("加载方式"), QStringLiteral("a")},
                                                  {QStringLiteral("m2"), QStringLiteral("是")}});
        // One transaction around the inserts saves a commit for each of the 20000 records. So many
        // are needed to keep the load below running while the key is pressed.
        ledger.context->ledgerDb().beginTransaction();
        for (int i = 0; i < 20000; ++i) {
            ledger.addRecord(QStringLiteral("2023-01-01 08:00:00"), QStringLiteral("old"), 1, 0);
        }
        ledger.context->ledgerDb().commitTransaction();
        auto window = ledger.open();
        const Controls ui(*window);
        QVERIFY(Ledger::waitIdle(*window));
        // Rows are selected so that the key has something to delete; without them a quiet key
        // press would prove nothing about the running load.
        selectRows(*window, {0, 1});
        menuAction(ui.rangeMenu, QStringLiteral("所有记录"))->trigger();
        // Confirms that the load has begun and is still running, which is the condition the test
        // is about.
        QVERIFY(!ui.toolBar->isEnabled());
        // A gate would be opened modally inside the key press, and its event loop would run this
        // closer; so once the key press has returned, gateShown is final.
        bool gateShown = false;
        QTimer::singleShot(0, window.get(), [&gateShown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                gateShown = true;
                modal->close();
            }
        });
        QTest::keyClick(ui.recordList, Qt::Key_Delete);
        QVERIFY(!gateShown);
        // 0 means that no protected operation was noted, so nothing waits to be run once the load
        // is over.
        QCOMPARE(ledger.context->pendingOperation, 0);
        QVERIFY(Ledger::waitIdle(*window));
        QCOMPARE(ledger.recordCount(), 20000);
    }

    // Records added in the add window reach the list through the reload timer, loaded by
    // 加载方式2.
    void addedRecordsReloadTheList() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {kNoInitialLoad, {QStringLiteral("加载方式2"), QStringLiteral("aa")}});
        ledger.addRecord(QStringLiteral("2023-05-20 10:00:00"), QStringLiteral("旧"), 1, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(window->controller().model().rowCount(), 0);
        bool opened = false;
        // The add window is answered inside the trigger() call below, so its category and amount
        // are handed over beforehand. The opened flag is therefore final when trigger() returns.
        RecordWindowAnswers::saveOneRecord(ledger.prompter, QStringLiteral("工资"),
                                           QStringLiteral("88"), &opened);
        // Made before the command, because the spy records nothing emitted earlier. The wait
        // further down sees the load that the reload timer starts after the add window has closed.
        QSignalSpy finished(&window->controller(), &RecordListController::finished);
        named<QAction>(*window, "addTool")->trigger();
        QVERIFY(opened);
        QVERIFY(finished.wait(5000));
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("所有记录"));
        // The old record is from 2023 and was not in the list at the start. Its appearance shows
        // that "aa" loaded the full ledger, not just the added record or today's.
        QCOMPARE(columnTexts(window->controller().model(), 3), QStringList({"工资", "旧"}));
        QCOMPARE(window->controller().model().text(0, 4), QStringLiteral("88"));
    }

    void doubleClickOnEmptySpaceOpensTheAddWindow() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-20 09:00:00"), QStringLiteral("a"), 1, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        QTableView* list = ui.recordList;
        // A current row is set first, so that the last check can see the double click take it
        // away.
        list->setCurrentIndex(window->controller().model().index(0, 1));
        bool opened = false;
        RecordWindowAnswers::closeAddWindow(&opened);
        // A hundred pixels below the top of the only row. The check that follows makes sure no
        // record lies there, as a double click on one would lead to editing instead.
        const QPoint below(list->columnViewportPosition(3) + 5, list->rowViewportPosition(0) + 100);
        QVERIFY(!list->indexAt(below).isValid());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(opened);
        QVERIFY(!list->currentIndex().isValid());
    }

    void listToolbarButtonsOpenTheListEditor() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        auto window = ledger.open();
        const struct {
            const char* tool;
            const char16_t* caption;
        } cases[] = {{"categoryListTool", u"收支类别管理"}, {"accountListTool", u"收支账户管理"}};
        // Both buttons lead to the same kind of window, and its caption tells which list it edits.
        // The flag and the caption start afresh in each round, so the first round cannot make the
        // second pass.
        for (const auto& c : cases) {
            bool opened = false;
            QString caption;
            RecordWindowAnswers::closeListEditor(&caption, &opened);
            QAction* tool = named<QAction>(*window, c.tool);
            QVERIFY(tool->isEnabled());
            tool->trigger();
            QVERIFY(opened);
            QCOMPARE(caption, QString::fromUtf16(c.caption));
        }
    }

    // Right click in the list pops up the list menu, elsewhere the window menu.
    void rightClicksPopUpTheirMenus() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        auto window = ledger.open();
        const Controls ui(*window);
        // The events are sent directly, so no pointer has to be moved. For a table they must go to
        // the viewport, the widget that fills the scroll area and receives mouse input over the
        // cells.
        QContextMenuEvent inList(QContextMenuEvent::Mouse, QPoint(20, 20), QPoint(20, 20));
        QApplication::sendEvent(ui.recordList->viewport(), &inList);
        QTRY_VERIFY(ui.listMenu->isVisible());
        // Closed before the second event, so that the later check can tell whether the click on
        // the status bar opened the wrong menu.
        ui.listMenu->hide();
        QVERIFY(!ui.windowMenu->isVisible());
        QContextMenuEvent onStatus(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(ui.statusPart0, &onStatus);
        QTRY_VERIFY(ui.windowMenu->isVisible());
        QVERIFY(!ui.listMenu->isVisible());
        ui.windowMenu->hide();
    }

    // Without a system tray, hiding to the tray minimises: a hidden window without a tray icon
    // could never come back. A double click on the tray icon restores it.
    void trayClicksToggleTheWindow_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void trayClicksToggleTheWindow() {
        QFETCH(bool, trayAvailable);
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        auto window = ledger.open();
        // Replaces the question whether a tray exists, so both rows run on any desktop whether it
        // has a tray or not. It has to be set before the first tray click.
        window->setTrayAvailability([trayAvailable] { return trayAvailable; });
        const Controls ui(*window);
        QCOMPARE(ui.trayIcon->contextMenu(), ui.windowMenu);
        // Emits the icon's own signal in place of a real click, which would need a tray to click
        // in. Trigger is Qt's reason for a single click.
        emit ui.trayIcon->activated(QSystemTrayIcon::Trigger);
        if (trayAvailable) {
            QVERIFY(!window->isVisible());
        } else {
            // Qt counts a minimised window as visible, so this check rules out hiding and the next
            // one confirms the minimising. That one is retried because the window system reports
            // the new state later.
            QVERIFY(window->isVisible());
            QTRY_VERIFY(window->isMinimized());
        }
        emit ui.trayIcon->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(window->isVisible());
        QTRY_VERIFY(!window->isMinimized());
    }

    // With m1 = "是" a double click on a record passes the gate, then the edit window gets the
    // record's id and row texts, and its save rewrites the row in place.
    void editingThroughTheGateRewritesTheRow() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")},
                       {QStringLiteral("m1"), QStringLiteral("是")},
                       {QStringLiteral("时间模式"), QStringLiteral("c")}});
        // The newer record takes row 0, so the record to be edited is in row 1 and its row number
        // and position cannot be confused with the default first row.
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("交通"), 0, 3);
        const qint64 id = ledger.addRecord(QStringLiteral("2024-05-01 08:30:00"),
                                           QStringLiteral("工资"), 100, 0, QStringLiteral("五月"));
        auto window = ledger.open();
        const Controls ui(*window);
        QTableView* list = ui.recordList;
        bool gateOpened = false;
        bool editOpened = false;
        QStringList given;
        answerGate(QStringLiteral("123456"), &gateOpened);
        // Two windows come one after the other, and both answers are in place before the double
        // click: the gate is passed inside the click, while the edit window opens from the timer
        // afterwards. That is why gateOpened is checked at once and editOpened is waited for.
        RecordWindowAnswers::saveEditedRemark(QStringLiteral("五月工资"), &given, &editOpened);
        const QPoint second(list->columnViewportPosition(3) + 5, list->rowViewportPosition(1) + 5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(gateOpened);
        QCOMPARE(ledger.context->pendingOperation,
                 protectedOperationCode(ProtectedOperation::EditRecord));
        QTRY_VERIFY(editOpened);
        QCOMPARE(window->controller().editRecordId(), QString::number(id));
        // The texts are those the list shows, without the id and the row number. In this time mode
        // the first one is the date alone, although the record holds 08:30:00 as well.
        QCOMPARE(window->controller().editRecordTexts(),
                 QStringList({"2024-05-01", "工资", "100", "0", "现金", "小王", "五月"}));
        // Compares what the edit window was given with the list's texts from the second on,
        // leaving out the time, which the list shows here as a date alone.
        QCOMPARE(given.mid(1), window->controller().editRecordTexts().mid(1));
        // The changed remark stands in the same row without a new load, and the neighbouring row
        // still has its empty one. The query below then makes sure that the ledger holds the
        // change and not just the model.
        QCOMPARE(window->controller().model().text(1, 8), QStringLiteral("五月工资"));
        QCOMPARE(window->controller().model().text(0, 8), QString());
        QCOMPARE(ui.statusPart1->text(), QStringLiteral("修改成功"));
        RecordSet stored = ledger.context->ledgerDb().query(
            QStringLiteral("select bs from main_brov where id = ?"), {id});
        QVERIFY(stored.next());
        QCOMPARE(stored.text(QStringLiteral("bs")), QStringLiteral("五月工资"));
    }

    // "收支图表" and "项目图表" open their windows, not modal; with m3 or m4 = "是" only after
    // the gate took the ledger's password, and not at all when it was closed.
    void chartToolsOpenTheirWindowsThroughTheGate_data() {
        // There are three cases for each tool: switch off, switch on with the right password, and
        // switch on with the gate closed. An empty password beside "否" is not used, since no gate
        // is expected there.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("switchKey");
        QTest::addColumn<QString>("switchValue");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("收支图表") << "compareChartTool"
                                  << "m3"
                                  << "否"
                                  << "" << true;
        QTest::newRow("收支图表 gate") << "compareChartTool"
                                       << "m3"
                                       << "是"
                                       << "123456" << true;
        QTest::newRow("收支图表 closed") << "compareChartTool"
                                         << "m3"
                                         << "是"
                                         << "" << false;
        QTest::newRow("项目图表") << "itemChartTool"
                                  << "m4"
                                  << "否"
                                  << "" << true;
        QTest::newRow("项目图表 gate") << "itemChartTool"
                                       << "m4"
                                       << "是"
                                       << "123456" << true;
        QTest::newRow("项目图表 closed") << "itemChartTool"
                                         << "m4"
                                         << "是"
                                         << "" << false;
    }
    void chartToolsOpenTheirWindowsThroughTheGate() {
        QFETCH(QString, tool);
        QFETCH(QString, switchKey);
        QFETCH(QString, switchValue);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        Ledger ledger(at("2024-05-20 10:00:00"), {{switchKey, switchValue}});
        auto window = ledger.open();
        const bool gated = switchValue == QStringLiteral("是");
        bool gateOpened = false;
        if (gated) {
            answerGate(password, &gateOpened);
        }
        named<QAction>(*window, qPrintable(tool))->trigger();
        // Works both ways: the gate must appear when the switch is on and must not appear when it
        // is off. The gate is modal, so the flag is final once trigger() has returned.
        QCOMPARE(gateOpened, gated);
        // Counts both kinds of chart window together, so a total of 1 also rules out that the
        // other chart was opened beside the right one.
        auto charts = [&] {
            return window->findChildren<IncomeExpenseChartWindow*>().size() +
                   window->findChildren<ItemChartWindow*>().size();
        };
        if (opens) {
            QTRY_COMPARE(charts(), qsizetype(1));
            // The cast gives both branches of the conditional a common type, as the two window
            // classes are otherwise unrelated pointers.
            QWidget* chart =
                tool == QStringLiteral("compareChartTool")
                    ? static_cast<QWidget*>(window->findChild<IncomeExpenseChartWindow*>())
                    : window->findChild<ItemChartWindow*>();
            QVERIFY(chart != nullptr);
            QVERIFY(chart->isVisible());
            QVERIFY(!chart->isModal());
            // A window that is not modal outlives the call that opened it, so it has to delete
            // itself on closing; otherwise each use of the tool would leave one behind until the
            // main window goes.
            QVERIFY(chart->testAttribute(Qt::WA_DeleteOnClose));
        } else {
            // The gate closed without arming the pending-operation timer, the one way from the
            // gate to the operation: nothing is left to run.
            QVERIFY(!named<QTimer>(*window, "pendingOperationTimer")->isActive());
            QCOMPARE(charts(), qsizetype(0));
        }
    }

    // "打印本页" opens the free print window on the list as shown, not modal, with either
    // 打印方式; with m8 = "是" only after the gate took the ledger's password.
    void printToolOpensTheFreePrint_data() {
        QTest::addColumn<QString>("printMode");
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        // The three rows all use print mode "a"; printToolOpensTheMultiFunctionPrint covers "b".
        // They differ in the m8 switch and in how the gate is answered.
        QTest::newRow("a") << "a"
                           << "否"
                           << "" << true;
        QTest::newRow("gate") << "a"
                              << "是"
                              << "123456" << true;
        QTest::newRow("gate closed") << "a"
                                     << "是"
                                     << "" << false;
    }
    void printToolOpensTheFreePrint() {
        QFETCH(QString, printMode);
        QFETCH(QString, gate);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("打印方式"), printMode},
                       {QStringLiteral("m8"), gate},
                       {QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("工资"), 10, 0);
        auto window = ledger.open();
        const bool gated = gate == QStringLiteral("是");
        bool gateOpened = false;
        if (gated) {
            answerGate(password, &gateOpened);
        }
        named<QAction>(*window, "printTool")->trigger();
        QCOMPARE(gateOpened, gated);
        if (!opens) {
            // With the timer idle, the print window cannot still appear after the check, so no
            // waiting is needed before its absence is taken as final.
            QVERIFY(!named<QTimer>(*window, "pendingOperationTimer")->isActive());
            QVERIFY(window->findChild<FreePrintWindow*>() == nullptr);
            return;
        }
        QTRY_VERIFY(window->findChild<FreePrintWindow*>() != nullptr);
        auto* print = window->findChild<FreePrintWindow*>();
        QVERIFY(print->isVisible());
        QVERIFY(!print->isModal());
        QVERIFY(print->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(print->windowTitle(), QStringLiteral("打印本页设置"));
        QCOMPARE(named<QLineEdit>(*print, "titleEdit")->text(), QStringLiteral("Orlwen记账本"));
        // The list's columns after the hidden record id.
        auto* columns = named<QListWidget>(*print, "columnList");
        const QStringList titles = window->controller().model().columnTitles();
        // The first title belongs to the hidden id and is not offered, so entry 0 of the print
        // window is title 1 of the list, entry 1 is title 2, and so on.
        QCOMPARE(columns->count(), titles.size() - 1);
        for (int i = 0; i < columns->count(); ++i) {
            QCOMPARE(columns->item(i)->text(), titles.at(i + 1));
        }
    }

    // With 打印方式 other than "a", "打印本页" opens the multi-function print settings on the
    // record list itself, its hidden column 0 offered too.
    void printToolOpensTheMultiFunctionPrint() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("打印方式"), QStringLiteral("b")},
                       {QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("工资"), 10, 0);
        auto window = ledger.open();
        named<QAction>(*window, "printTool")->trigger();
        // Retried because the window may be opened from the event loop after trigger() has
        // returned. The check for FreePrintWindow below makes sure that just the one kind was
        // opened.
        QTRY_VERIFY(window->findChild<PrintPreviewSettingsWindow*>() != nullptr);
        auto* print = window->findChild<PrintPreviewSettingsWindow*>();
        QVERIFY(print->isVisible());
        QVERIFY(!print->isModal());
        QVERIFY(window->findChild<FreePrintWindow*>() == nullptr);
        QCOMPARE(print->windowTitle(), QStringLiteral("打印预览设置"));
        auto* columns = named<QListWidget>(*print, "columnList");
        // Here the number of entries equals the number of titles, with no 1 taken off as in the
        // free print.
        QCOMPARE(columns->count(), window->controller().model().columnTitles().size());
        print->close();
    }

    void selectionTotals() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("a"), 10, 0);
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("b"), 0, 2.5);
        // Stays unselected in both rounds. Its 1000 would stand out if the totals were taken over
        // the whole list and not over the selection.
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("c"), 1000, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        QAction* totals = menuAction(ui.listMenu, QStringLiteral("统计已选"));
        // A single row is below the minimum of two, so the status bar shows a hint in place of
        // totals.
        selectRows(*window, {1});
        totals->trigger();
        QTRY_COMPARE(ui.statusPart1->text(), QStringLiteral("最少要选择两行账目才能统计的"));
        // Rows 0 and 1 hold an income of 10 and an expense of 2.5, so the balance is 7.50.
        selectRows(*window, {0, 1});
        totals->trigger();
        QTRY_COMPARE(
            ui.statusPart1->text(),
            QStringLiteral("选择的 2 行账目中，总收入：10.00元，总支出：2.50元，结余：7.50元"));
    }

    void ctrlAInListSelectsEveryRowAndInKeywordBoxItsText() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        for (int day = 1; day <= 3; ++day) {
            ledger.addRecord(QStringLiteral("2024-05-0%1 08:00:00").arg(day), QStringLiteral("a"),
                             day, 0);
        }
        auto window = ledger.open();
        const Controls ui(*window);
        ui.keywordEdit->setText(QStringLiteral("关键字"));
        ui.keywordEdit->setFocus();
        // Clears any selection that the box may have made when it took the focus, so the selected
        // text below can come from the key alone.
        ui.keywordEdit->deselect();
        QTest::keyClick(ui.keywordEdit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(ui.keywordEdit->selectedText(), QStringLiteral("关键字"));
        // Ctrl+A has a meaning in both places, so the key in the box must not reach the list as
        // well.
        QCOMPARE(ui.recordList->selectionModel()->selectedRows(1).size(), 0);

        // The key is sent straight to the list although the keyword box had the focus until now;
        // afterwards the list is expected to hold it.
        QTest::keyClick(ui.recordList, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(ui.recordList->selectionModel()->selectedRows(1).size(), 3);
        QVERIFY(ui.recordList->hasFocus());
    }

    // A load that cannot read the ledger, because another program holds it, says so in the
    // status bar instead of showing 0.00 totals; the next load after the ledger is free works.
    void aBusyLedgerIsNotShownAsEmpty() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        ledger.addRecord(QStringLiteral("2024-05-20 08:00:00"), QStringLiteral("a"), 5, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        // Holds the database file the way another program would. It is taken after open(), so
        // start-up, the inserts and the first step of the window are not affected.
        ForeignLock other(ledger.program.dataDir() + QStringLiteral("zb.brov"),
                          ForeignLock::Kind::Exclusive);
        QVERIFY(other.holding());
        // Cuts the time a statement waits for the lock, so the load gives up well within the five
        // seconds that loadWith allows.
        ledger.context->ledgerDb().setBusyTimeout(100);
        // The result is kept and not checked yet, so that the lock is released first and does not
        // stay held when a check ends the test early.
        const bool loaded = chooseRange(*window, QStringLiteral("今天"));
        other.release();
        QVERIFY(loaded);
        QCOMPARE(ui.statusPart1->text(),
                 QStringLiteral("数据加载失败，账本数据库可能正忙或已损坏！"));
        // A failed load has to give the commands back like a successful one, or the user could not
        // try again.
        QVERIFY(ui.toolBar->isEnabled());
        QVERIFY(chooseRange(*window, QStringLiteral("今天")));
        QCOMPARE(ui.statusPart1->text(),
                 QStringLiteral("当前记录总收入：5.00 元，总支出：0.00 元，结余：5.00 元"));
    }

    void statusBarClickShowsAccountStatus() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        ledger.addRecord(QStringLiteral("2024-05-03 08:00:00"), QStringLiteral("a"), 100, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        // On the 20th the range covers 20 days, so an income of 100 averages 5.00 a day. The
        // range's status text then becomes the caption of the status window.
        QVERIFY(chooseRange(*window, QStringLiteral("本月")));
        QTest::mouseClick(ui.statusPart1, Qt::LeftButton);
        AccountStatusWindow* status = window->findChild<AccountStatusWindow*>();
        QVERIFY(status != nullptr);
        QVERIFY(status->isVisible());
        QCOMPARE(status->windowTitle(), QStringLiteral("本月的账目"));
        // The status bar shows the totals in one line; the window breaks the same figures into
        // three paragraphs parted by an empty line.
        const QStringList paragraphs = status->textLabel()->text().split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs, QStringList({"当前记录总收入：100.00 元（平均每天收入：5.00元）",
                                          "总支出：0.00 元（平均每天支出：0.00元）",
                                          "结余：100.00 元（总平均每天收入：5.00元）"}));
        QCOMPARE(status->size(), QSize(950, 192));
        QCOMPARE(status->pictureLabel()->size(), QSize(128, 128));
        const QRect main = window->frameGeometry();
        // The window sits 50 pixels above the lower edge of the main window and centred across it.
        // Under a main window 1020 pixels wide it starts (1020 - 950) / 2 = 35 pixels in from the
        // left.
        QCOMPARE(status->frameGeometry().top(), main.top() + main.height() - 192 - 50);
        QCOMPARE(status->frameGeometry().left(), main.left() + (main.width() - 950) / 2);
        status->close();
    }

    // A load started while another runs supersedes it: the list ends up with the second one.
    void newerLoadSupersedesTheRunningOne() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        // The many old records make the first load slow enough for the second to begin before it
        // ends; the single transaction keeps the set-up short.
        ledger.context->ledgerDb().beginTransaction();
        for (int i = 0; i < 20000; ++i) {
            ledger.addRecord(QStringLiteral("2023-01-01 08:00:00"), QStringLiteral("old"), 1, 0);
        }
        ledger.context->ledgerDb().commitTransaction();
        ledger.addRecord(QStringLiteral("2024-05-20 08:00:00"), QStringLiteral("today"), 7, 0);
        auto window = ledger.open();
        const Controls ui(*window);
        QSignalSpy loaded(&window->controller(), &RecordListController::loaded);
        // The checks that follow run without returning to the event loop, so the load cannot end
        // in between and the disabled controls and the waiting text can be relied on.
        menuAction(ui.rangeMenu, QStringLiteral("所有记录"))->trigger();
        QVERIFY(!ui.toolBar->isEnabled());
        QVERIFY(!ui.keywordSearch->isEnabled());
        QVERIFY(!ui.dateSearch->isEnabled());
        QCOMPARE(ui.statusPart1->text(), QStringLiteral("正在加载数据中，请稍等……"));
        // The toolbar is off, but the item's own action still has to be enabled, as trigger() does
        // nothing on a disabled action.
        menuAction(ui.rangeMenu, QStringLiteral("今天"))->trigger();
        QVERIFY(Ledger::waitIdle(*window));
        // Two loads were started but just one reports loaded: the superseded one must deliver
        // neither its 20000 rows nor its totals.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(columnTexts(window->controller().model(), 3), QStringList({"today"}));
        QCOMPARE(ui.statusPart1->text(),
                 QStringLiteral("当前记录总收入：7.00 元，总支出：0.00 元，结余：7.00 元"));
        QVERIFY(ui.toolBar->isEnabled());
    }

    // Status part 0 grows to its text (the deletion's, a date search's); part 1 cuts a text
    // wider than the window and shows it whole as its tooltip.
    void statusTextsAreShownWholeOrWithTheirTooltip() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        // The large amounts make the totals so long that, together with the averages, they cannot
        // fit into status part 1.
        for (int day = 1; day <= 3; ++day) {
            ledger.addRecord(QStringLiteral("2024-05-0%1 08:00:00").arg(day),
                             QStringLiteral("餐饮"), 12345678.9, 87654321.25);
        }
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("所有记录"));

        selectRows(*window, {0, 1});
        QSignalSpy ended(&window->controller(), &RecordListController::deletionEnded);
        ui.recordList->setFocus();
        QTest::keyClick(ui.recordList, Qt::Key_Delete);
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(ui.statusPart0->text().startsWith(QStringLiteral("选择的 2 个记录已删除完毕！")));
        QTRY_VERIFY(part0ShowsWholeText(ui.statusPart0, 70));

        // From 1 to 20 May is 20 days, enough for the averages to be added. That gives long texts
        // in both parts at once, with part 0 taking the room it needs first.
        ui.dateFrom->setDateTime(at("2024-05-01 00:00:00"));
        ui.dateTo->setDateTime(at("2024-05-20 23:59:59"));
        QVERIFY(loadWith(*window, [&] { QTest::mouseClick(ui.dateSearch, Qt::LeftButton); }));
        QTRY_VERIFY(part0ShowsWholeText(ui.statusPart0, 400));

        // The totals with their averages do not fit beside it.
        const QString totals = ui.statusPart1->text();
        QVERIFY(totals.contains(QStringLiteral("平均每天收入")));
        QVERIFY(ui.statusPart1->contentsRect().width() <
                ui.statusPart1->fontMetrics().horizontalAdvance(totals));
        // A tooltip normally follows a resting pointer. Sending the help event directly asks for
        // it without one.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), ui.statusPart1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(ui.statusPart1, &help);
        QTRY_COMPARE(QToolTip::text(), totals);
        // The tooltip is shared by the whole application, so it is taken down here and does not
        // stay for the next test.
        QToolTip::hideText();
    }

    // The command table a new window adds its row to: each command once, each toolbar action
    // with a name of its own, and each operation the password guards (but 账本超级管理, which the
    // advanced settings guard) behind exactly one command, which the gate runs after the password.
    void commandTableNamesEachCommandOnce() {
        QSet<QString> names;
        for (const MainCommands::Row& row : MainCommands::rows()) {
            if (row.caption == nullptr) {
                continue;
            }
            // Compares addresses: if two rows had the same id, find could return just one of them
            // and the check would fail on the other. It needs rows() to return the same table on
            // each call.
            QCOMPARE(MainCommands::find(row.id), &row);
            if (row.objectName != nullptr) {
                const QString name = QString::fromLatin1(row.objectName);
                QVERIFY2(!names.contains(name), row.objectName);
                names.insert(name);
            }
        }
        const ProtectedOperation operations[] = {
            ProtectedOperation::SuperManagement, ProtectedOperation::EditRecord,
            ProtectedOperation::DeleteRecords,   ProtectedOperation::CompareChart,
            ProtectedOperation::ItemChart,       ProtectedOperation::Export,
            ProtectedOperation::Print,
        };
        for (const ProtectedOperation operation : operations) {
            // Counts the commands behind one operation. None would mean that the gate has nothing
            // to run after the password, and two would make the choice of guardedBy depend on the
            // order of the table.
            const auto guarding =
                std::count_if(MainCommands::rows().begin(), MainCommands::rows().end(),
                              [operation](const auto& row) { return row.guard == operation; });
            QCOMPARE(guarding, operation == ProtectedOperation::SuperManagement ? 0 : 1);
            // guardedBy is asked only where a command exists, since its result is used without a
            // null check.
            if (guarding == 1) {
                QCOMPARE(MainCommands::guardedBy(operation)->guard, operation);
            }
        }
    }

    // While a load runs every tool looks disabled, and enabled again afterwards.
    void everyToolLooksDisabledWhileTheToolbarIsOff() {
        Ledger ledger(at("2024-05-20 10:00:00"), {kNoInitialLoad});
        auto window = ledger.open();
        const Controls ui(*window);
        QList<QWidget*> buttons;
        for (QAction* action : ui.toolBar->actions()) {
            if (!action->isSeparator()) {
                buttons << ui.toolBar->widgetForAction(action);
            }
        }
        // Every tool of the command table (their places: toolbarHasTwentyOnePlaces).
        const auto tools = std::count_if(
            MainCommands::rows().begin(), MainCommands::rows().end(), [](const auto& row) {
                // The places are bit flags, so a command can stand in several places at once. Rows
                // without a caption carry the toolbar flag as well but have no button to look at,
                // so they are left out of the count.
                return (row.places & MainCommands::ToolBar) != 0 && row.caption != nullptr;
            });
        QCOMPARE(buttons.size(), qsizetype(tools));
        // Sent directly in place of a real load, so the disabled state lasts until the opposite
        // call below and each button can be checked in peace.
        window->controller().commandsEnabledChanged(false);
        for (QWidget* button : buttons) {
            QVERIFY(!button->isEnabled());
            // A button can be disabled and still be painted as usual. The colour group of its
            // palette decides how it is drawn, so that is checked too.
            QCOMPARE(button->palette().currentColorGroup(), QPalette::Disabled);
        }
        window->controller().commandsEnabledChanged(true);
        for (QWidget* button : buttons) {
            QVERIFY(button->isEnabled());
            QVERIFY(button->palette().currentColorGroup() != QPalette::Disabled);
        }
    }

    // "统计单笔结余" with a selected row: the row's highlight covers its new 结余 cell.
    void balanceColumnJoinsTheSelectedRows() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("a"), 0, 30);
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("b"), 12.5, 2);
        auto window = ledger.open();
        const Controls ui(*window);
        // The row is selected while the balance column does not exist yet. A column that is
        // inserted later does not join a selection by itself, so the window has to extend it.
        selectRows(*window, {1});
        QTest::mouseClick(ui.balanceCheck, Qt::LeftButton);
        QItemSelectionModel* selection = ui.recordList->selectionModel();
        const RecordListModel& model = window->controller().model();
        QVERIFY(selection->isSelected(model.index(1, RecordListModel::BalanceColumn)));
        // True only when the selection covers the full width of the row, so it would fail if the
        // new cell were left out.
        QVERIFY(selection->isRowSelected(1));
        QVERIFY(!selection->isSelected(model.index(0, RecordListModel::BalanceColumn)));
    }

    // Enter in the keyword box searches; the user starts in the record list, in the middle of
    // the screen; the date boxes' calendars speak Chinese while the program's formats stay.
    void keywordEnterFocusPlaceAndChineseCalendar() {
        Ledger ledger(at("2024-05-20 10:00:00"),
                      {{QStringLiteral("加载方式"), QStringLiteral("a")}});
        ledger.addRecord(QStringLiteral("2024-05-01 08:00:00"), QStringLiteral("餐饮"), 0, 30);
        // Fourteen nines are more digits than Qt's default number formatting keeps; it would turn
        // them into 1e+14. The list must show them in full.
        ledger.addRecord(QStringLiteral("2024-05-02 08:00:00"), QStringLiteral("交通"),
                         99999999999999.0, 2);
        auto window = ledger.open();
        const Controls ui(*window);
        QCOMPARE(window->focusWidget(), ui.recordList);

        // Centred on the screen, or pinned to its top left corner when the screen is smaller.
        const QRect available = window->screen()->availableGeometry();
        const QRect placed = window->frameGeometry();
        // Window systems place a frame only roughly, so two pixels are allowed sideways.
        // Vertically the tolerance is the height of the frame around the contents, as the title
        // bar may or may not be counted in.
        if (placed.width() <= available.width() && placed.height() <= available.height()) {
            QVERIFY(qAbs(placed.center().x() - available.center().x()) <= 2);
            QVERIFY(qAbs(placed.center().y() - available.center().y()) <=
                    placed.height() - window->height());
        } else {
            QVERIFY(placed.left() >= available.left() && placed.top() >= available.top());
            QVERIFY(placed.left() <= available.left() + 2);
        }

        ui.fieldCombo->setCurrentText(QStringLiteral("收支类别"));
        ui.keywordEdit->setFocus();
        ui.keywordEdit->setText(QStringLiteral("交通"));
        // The field is chosen beforehand, so Return in the box has the same effect as the search
        // button, with the same status text.
        QVERIFY(loadWith(*window, [&] { QTest::keyClick(ui.keywordEdit, Qt::Key_Return); }));
        QCOMPARE(ui.statusPart0->text(), QStringLiteral("根据收支类别包含：交通 的筛选"));
        QCOMPARE(columnTexts(window->controller().model(), 3), QStringList({"交通"}));
        QCOMPARE(columnTexts(window->controller().model(), 4), QStringList({"99999999999999"}));

        // Qt numbers months from 1 for January and weekdays from 1 for Monday. The names come from
        // the calendar's locale, while the texts of the boxes and the list keep the fixed number
        // format.
        QCOMPARE(ui.dateFrom->calendarWidget()->locale().monthName(1), QStringLiteral("一月"));
        QCOMPARE(ui.dateFrom->calendarWidget()->locale().dayName(1, QLocale::ShortFormat),
                 QStringLiteral("周一"));
        QCOMPARE(ui.dateFrom->text(), QStringLiteral("2024-05-01 00:00:00"));
        QCOMPARE(ui.dateTo->text(), QStringLiteral("2024-05-20 23:59:59"));
        QCOMPARE(columnTexts(window->controller().model(), 2),
                 QStringList({"2024-05-02 08:00:00"}));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
