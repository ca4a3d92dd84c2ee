#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sqlite3.h>

#include "LoggedInLedger.h"
#include "core/backup/LedgerBackup.h"
#include "core/recordlist/DateRanges.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/records/RecordBatch.h"
#include "core/session/CloseController.h"
#include "support/FileBytes.h"
#include "ui/mainwin/BackupProgressWindow.h"
#include "ui/mainwin/ClosePromptWindow.h"
#include "ui/mainwin/MainWindow.h"

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kBackupFailed = QStringLiteral("自动备份失败，请检查备份位置是否可以写入！");

// A logged-in ledger with the log on, set.ini written before the main window opens, and the
// program's end counted instead of leaving the test program.
struct ClosingLedger {
    LoggedInLedger ledger;
    std::unique_ptr<MainWindow> window;
    int ends = 0;
    int clicks = 0;

    // realEnd: the window ends the program its own way (leaving the event loop) instead of
    // counting the end.
    explicit ClosingLedger(const QList<QPair<QString, QString>>& settings, bool realEnd = false,
                           bool trayAvailable = true) {
        ledger.enableLog();
        for (const auto& [key, value] : settings) {
            ledger.context.settingsStore().writeSetting(key, value);
        }
        ledger.context.now = [this] { return kNow.addSecs(clicks); };
        addRecord(QStringLiteral("餐饮"), QStringLiteral("12.5"));
        window = std::make_unique<MainWindow>(ledger.context, ledger.prompter);
        window->setTrayAvailability([trayAvailable] { return trayAvailable; });
        if (!realEnd) {
            window->setProgramEnd([this] { ++ends; });
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(QTest::qWaitFor([this] { return window->controller().isIdle(); }));
    }

    // The close button: one click per second of the fixed clock, so backups do not share a name.
    // Returns once the backup the click started (copied on a worker) has ended.
    void clickClose() {
        window->close();
        ++clicks;
        QVERIFY(QTest::qWaitFor([this] { return !window->session().isBackingUp(); }));
    }
    BackupProgressWindow* progress() const {
        return window->findChild<BackupProgressWindow*>(QStringLiteral("backupProgress"));
    }
    void triggerTrayExit() {
        for (QAction* action : window->findChild<QMenu*>(QStringLiteral("windowMenu"))->actions()) {
            if (action->text() == QStringLiteral("退出Orlwen记账本")) {
                action->trigger();
            }
        }
    }
    // "退出程序" (Ctrl+Q) of the list menu.
    QAction* exitAction() const {
        for (QAction* action : window->findChild<QMenu*>(QStringLiteral("listMenu"))->actions()) {
            if (action->text() == QStringLiteral("退出程序")) {
                return action;
            }
        }
        return nullptr;
    }
    ClosePromptWindow* prompt() const {
        return window->findChild<ClosePromptWindow*>(QStringLiteral("closePrompt"));
    }
    QString defaultFolder() const { return ledger.dir.path() + QStringLiteral("/data_bak"); }
    QStringList backups(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The log entries after the login's.
    QStringList closeEntries() {
        QStringList entries = ledger.logTexts();
        entries.removeAll(QStringLiteral("登录账本|"));
        return entries;
    }
    void addRecord(const QString& category, const QString& expense) {
        const BatchOutcome saved = RecordBatch::save(
            ledger.context.ledgerDb(), 3, QStringLiteral("2024-03-05 10:00:00"),
            {EntryRow{
                .category = category, .expense = expense, .account = QStringLiteral("现金")}});
        QVERIFY(saved.committed);
    }
    // Loads every record and returns the categories the list shows.
    QStringList shownCategories() {
        QSignalSpy finished(&window->controller(), &RecordListController::finished);
        window->controller().showRange(QuickRange::AllRecords);
        if (!finished.wait(5000)) {
            return {QStringLiteral("<no load>")};
        }
        QStringList categories;
        const RecordListModel& model = window->controller().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            categories << model.index(row, 3).data().toString();
        }
        categories.sort();
        return categories;
    }
    // The window is out of the way: hidden in the tray, or minimised where there is none.
    bool putAway() const { return !window->isVisible() || window->isMinimized(); }
};

// The backup folder after clicks (at least one) on a ledger that did not change: the first
// click's backup, since the later copies were the same and were not kept, and the help file.
QStringList expectedBackups(int clicks) {
    Q_ASSERT(clicks > 0);
    return {LedgerBackup::fileName(kNow), LedgerBackup::helpFileName()};
}

}  // namespace

class ClosingTest : public QObject {
    Q_OBJECT
private slots:
    // Mode "a": every click hides the window, logs and backs up; after the window is back the
    // list reloads and new records are added and shown.
    void modeAHidesLogsBacksUpAndKeepsWorking() {
        ClosingLedger c({{QStringLiteral("关闭方式"), QStringLiteral("a")}});
        for (int i = 0; i < 2; ++i) {
            c.clickClose();
            QTRY_VERIFY(c.putAway());
            c.window->showNormal();
            QTRY_VERIFY(!c.putAway());
        }
        QCOMPARE(c.ends, 0);
        QVERIFY(c.prompt() == nullptr);
        QCOMPARE(c.closeEntries(), QStringList(2, QStringLiteral("关闭账本|")));
        QCOMPARE(c.backups(c.defaultFolder()), expectedBackups(2));
        QCOMPARE(readFileBytes(c.defaultFolder() + u'/' + LedgerBackup::helpFileName()),
                 LedgerBackup::helpFileBytes(c.ledger.context.folders()));

        c.addRecord(QStringLiteral("交通"), QStringLiteral("3"));
        QCOMPARE(c.shownCategories(), QStringList({"交通", "餐饮"}));
        QVERIFY(c.ledger.prompter.shown.isEmpty());
    }

    // An empty (or unknown) mode asks; "取消" leaves the backup, the log entry and a working
    // program, and set.ini as it was.
    void askingAndCancelKeepsTheProgram_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("c");
    }
    void askingAndCancelKeepsTheProgram() {
        QFETCH(QString, mode);
        ClosingLedger c({{QStringLiteral("关闭方式"), mode}});
        c.clickClose();
        ClosePromptWindow* prompt = c.prompt();
        QVERIFY(prompt != nullptr);
        QTRY_VERIFY(prompt->isVisible());
        QCOMPARE(prompt->windowTitle(), QStringLiteral("关闭提示："));
        QVERIFY(prompt->windowModality() != Qt::NonModal);
        QStringList labels;
        for (const QLabel* label : prompt->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                labels << label->text();
            }
        }
        QCOMPARE(labels, QStringList{QStringLiteral("您点击了关闭按钮，您是想：")});
        auto* tray = prompt->findChild<QRadioButton*>(QStringLiteral("trayChoice"));
        auto* exit = prompt->findChild<QRadioButton*>(QStringLiteral("exitChoice"));
        auto* dontAsk = prompt->findChild<QCheckBox*>(QStringLiteral("dontAskAgain"));
        auto* ok = prompt->findChild<QPushButton*>(QStringLiteral("okButton"));
        auto* cancel = prompt->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QVERIFY(tray && exit && dontAsk && ok && cancel);
        QCOMPARE(tray->text(), QStringLiteral("最小化到系统托盘区，不退出程序"));
        QCOMPARE(exit->text(), QStringLiteral("退出程序"));
        QCOMPARE(dontAsk->text(), QStringLiteral("不再提醒"));
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QVERIFY(exit->isChecked());
        QVERIFY(!tray->isChecked());
        QVERIFY(!dontAsk->isChecked());

        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(c.prompt() == nullptr);
        QCOMPARE(c.ends, 0);
        QVERIFY(c.window->isVisible() && !c.window->isMinimized());
        QCOMPARE(c.closeEntries(), QStringList{QStringLiteral("关闭账本|")});
        QCOMPARE(c.backups(c.defaultFolder()), expectedBackups(1));
        QCOMPARE(c.ledger.context.settingsStore().readSetting(QStringLiteral("关闭方式"),
                                                              QStringLiteral("<absent>")),
                 mode);
        c.addRecord(QStringLiteral("交通"), QStringLiteral("3"));
        QCOMPARE(c.shownCategories(), QStringList({"交通", "餐饮"}));
    }

    // "确定" stores the mode the answer gives and acts on it; the next click follows that mode.
    void promptAnswerDecidesThisAndTheNextClose_data() {
        QTest::addColumn<bool>("toTray");
        QTest::addColumn<bool>("dontAskAgain");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ends");
        QTest::newRow("exit, do not ask again") << false << true << "b" << true;
        QTest::newRow("tray, do not ask again") << true << true << "a" << false;
        QTest::newRow("exit, ask again") << false << false << "" << true;
        QTest::newRow("tray, ask again") << true << false << "" << false;
    }
    void promptAnswerDecidesThisAndTheNextClose() {
        QFETCH(bool, toTray);
        QFETCH(bool, dontAskAgain);
        QFETCH(QString, mode);
        QFETCH(bool, ends);
        ClosingLedger c({});
        c.clickClose();
        QTRY_VERIFY(c.prompt() != nullptr && c.prompt()->isVisible());
        QTest::mouseClick(
            c.prompt()->findChild<QRadioButton*>(toTray ? "trayChoice" : "exitChoice"),
            Qt::LeftButton);
        if (dontAskAgain) {
            QTest::mouseClick(c.prompt()->findChild<QCheckBox*>("dontAskAgain"), Qt::LeftButton);
        }
        QTest::mouseClick(c.prompt()->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        QTRY_VERIFY(c.prompt() == nullptr);
        QCOMPARE(c.ends, ends ? 1 : 0);
        QCOMPARE(c.putAway(), !ends);
        QCOMPARE(c.ledger.context.settings().closeMode, mode);
        QCOMPARE(c.ledger.context.settingsStore().readSetting(QStringLiteral("关闭方式"),
                                                              QStringLiteral("<absent>")),
                 mode);

        // The next click: "b" ends at once, "a" hides at once, empty asks again.
        c.window->showNormal();
        QTRY_VERIFY(!c.putAway());
        c.clickClose();
        if (mode == QStringLiteral("b")) {
            QCOMPARE(c.ends, 2);
            QVERIFY(c.prompt() == nullptr);
        } else if (mode == QStringLiteral("a")) {
            QTRY_VERIFY(c.putAway());
            QVERIFY(c.prompt() == nullptr);
        } else {
            QVERIFY(c.prompt() != nullptr);
        }
        QCOMPARE(c.closeEntries(), QStringList(2, QStringLiteral("关闭账本|")));
        QCOMPARE(c.backups(c.defaultFolder()), expectedBackups(2));
    }

    // 是否备份 = "否": the log entry, and nothing written to any backup folder.
    void backupSwitchedOffWritesNothing() {
        ClosingLedger c({{QStringLiteral("关闭方式"), QStringLiteral("b")},
                         {QStringLiteral("是否备份"), QStringLiteral("否")}});
        const QString custom = c.ledger.dir.path() + QStringLiteral("/我的备份");
        c.ledger.context.settingsStore().writeSetting(QStringLiteral("备份位置"), custom);
        c.clickClose();
        QCOMPARE(c.ends, 1);
        QCOMPARE(c.closeEntries(), QStringList{QStringLiteral("关闭账本|")});
        QVERIFY(!QFileInfo::exists(custom));
        QVERIFY(!QFileInfo::exists(c.defaultFolder()));
        QVERIFY(c.ledger.prompter.shown.isEmpty());
    }

    // 备份位置 is read at the click: a folder made there with its parents; one that cannot be
    // written is reported, and the close goes on.
    void backupLocationReadAtTheClick() {
        ClosingLedger c({{QStringLiteral("关闭方式"), QStringLiteral("a")}});
        const QString custom = c.ledger.dir.path() + QStringLiteral("/我的备份/账本");
        c.ledger.context.settingsStore().writeSetting(QStringLiteral("备份位置"), custom);
        c.clickClose();
        QCOMPARE(c.backups(custom), expectedBackups(1));
        QVERIFY(!QFileInfo::exists(c.defaultFolder()));

        QVERIFY(writeFileBytes(c.ledger.dir.path() + QStringLiteral("/plain"), "x"));
        c.ledger.context.settingsStore().writeSetting(
            QStringLiteral("备份位置"), c.ledger.dir.path() + QStringLiteral("/plain/bak"));
        c.window->showNormal();
        c.clickClose();
        QCOMPARE(c.ledger.prompter.shown.size(), 1);
        QCOMPARE(c.ledger.prompter.shown.last().title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(c.ledger.prompter.shown.last().text, kBackupFailed);
        QTRY_VERIFY(c.putAway());
        QCOMPARE(c.closeEntries(), QStringList(2, QStringLiteral("关闭账本|")));
    }

    // The end of the desktop session, as the session manager's two requests reach the program:
    // the save request (QGuiApplication::commitDataRequest, here called directly since Qt makes
    // no QSessionManager for a test) and then the quit request, which Qt's session management
    // sends to the application as QEvent::Quit. The log entry and the backup are written once,
    // at the save request or, without one, at the quit request; the quit request ends the
    // program whatever the close mode, also from the tray or with the close prompt open, and
    // nothing asks.
    void sessionEndLogsBacksUpAndEndsWithoutAsking_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("before");  // "tray": hidden by a click; "prompt": asking
        QTest::addColumn<bool>("saveRequest");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("backups");
        const auto row = [](const char* name, const char* mode, const char* backup,
                            const char* before, bool saveRequest, int entries, int backups) {
            QTest::newRow(name) << QString::fromUtf8(mode) << QString::fromUtf8(backup)
                                << QString::fromUtf8(before) << saveRequest << entries << backups;
        };
        row("mode that asks", "", "是", "", true, 1, 1);
        row("quit request alone", "", "是", "", false, 1, 1);
        row("hidden in the tray", "a", "是", "tray", true, 2, 2);
        row("prompt open", "", "是", "prompt", true, 2, 2);
        row("backup switched off", "b", "否", "", true, 1, 0);
    }
    void sessionEndLogsBacksUpAndEndsWithoutAsking() {
        QFETCH(QString, mode);
        QFETCH(QString, backup);
        QFETCH(QString, before);
        QFETCH(bool, saveRequest);
        QFETCH(int, entries);
        QFETCH(int, backups);
        ClosingLedger c({{QStringLiteral("关闭方式"), mode}, {QStringLiteral("是否备份"), backup}});
        if (!before.isEmpty()) {
            c.clickClose();
            QTRY_VERIFY(before == QStringLiteral("tray")
                            ? c.putAway()
                            : c.prompt() != nullptr && c.prompt()->isVisible());
        }
        const bool promptBefore = c.prompt() != nullptr;

        if (saveRequest) {
            c.window->session().commitSession();
            // The session may still cancel the logout: the program goes on meanwhile.
            QCOMPARE(c.ends, 0);
            QCOMPARE(c.closeEntries().size(), entries);
        }
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        QCOMPARE(c.ends, 1);
        QCOMPARE(c.closeEntries(), QStringList(entries, QStringLiteral("关闭账本|")));
        QCOMPARE(c.backups(c.defaultFolder()),
                 backups == 0 ? QStringList() : expectedBackups(backups));
        QVERIFY(c.ledger.prompter.shown.isEmpty());
        QCOMPARE(c.prompt() != nullptr, promptBefore);
    }

    // A close whose copy takes long (a large ledger; here the copy also waits for the ledger's
    // connection, which the test holds): the window shows the progress and keeps painting and
    // running its timers, takes no second close, and the tray's exit meanwhile ends the program
    // only once the backup is in place. The hide of mode "a" is dropped for that end.
    void longBackupShowsProgressAndEndsAfterIt() {
        constexpr int kRecords = 20000;
        ClosingLedger c({{QStringLiteral("关闭方式"), QStringLiteral("a")}});
        {
            Database& db = c.ledger.context.ledgerDb();
            Transaction transaction(db);
            for (int i = 0; i < kRecords; ++i) {
                QVERIFY(db.execute(
                    QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid) "
                                   "values ('2024-03-01 08:00:00', ?, 0, 1, '现金', ?, 3)"),
                    {QStringLiteral("类%1").arg(i), QString(40, QChar(u'备'))}));
            }
            QVERIFY(transaction.commit());
        }
        QRecursiveMutex& connection = c.ledger.context.ledgerDb().mutex();
        connection.lock();
        auto release = qScopeGuard([&connection] { connection.unlock(); });

        c.window->close();
        QVERIFY(c.window->session().isBackingUp());
        BackupProgressWindow* progress = c.progress();
        QVERIFY(progress != nullptr);
        QTRY_VERIFY(progress->isVisible());
        QCOMPARE(progress->windowTitle(), QStringLiteral("Orlwen记账本"));
        QCOMPARE(progress->windowModality(), Qt::WindowModal);
        QCOMPARE(progress->findChild<QLabel*>(QStringLiteral("backupLabel"))->text(),
                 QStringLiteral("正在备份数据，请稍候……"));
        auto* bar = progress->findChild<QProgressBar*>(QStringLiteral("backupProgressBar"));
        QCOMPARE(bar->text(), QStringLiteral("0%"));

        // The window thread is free: timers fire and the window paints.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(1);
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(!c.window->grab().isNull());
        QVERIFY(c.window->isVisible() && !c.putAway());

        // A second click, 退出程序 and the tray's exit while the copy runs: nothing more is
        // written and the program goes on until the backup has ended.
        c.window->close();
        c.exitAction()->trigger();
        c.triggerTrayExit();
        QCOMPARE(c.ends, 0);
        QCOMPARE(c.closeEntries(), QStringList{QStringLiteral("关闭账本|")});
        QVERIFY(c.progress() == progress);

        release.dismiss();
        connection.unlock();
        QTRY_COMPARE(c.ends, 1);
        QVERIFY(!c.window->session().isBackingUp());
        QTRY_VERIFY(c.progress() == nullptr);
        QCOMPARE(c.backups(c.defaultFolder()), expectedBackups(1));
        QCOMPARE(c.closeEntries(), QStringList{QStringLiteral("关闭账本|")});
        QVERIFY(c.ledger.prompter.shown.isEmpty());
    }

    // The session ends while a close's backup is copied: that backup is the session's, the
    // session's log entry is written, and the program ends once the copy is in place.
    void sessionEndDuringACloseBackupEndsAfterIt() {
        ClosingLedger c({{QStringLiteral("关闭方式"), QStringLiteral("a")}});
        QRecursiveMutex& connection = c.ledger.context.ledgerDb().mutex();
        connection.lock();
        auto release = qScopeGuard([&connection] { connection.unlock(); });
        c.window->close();
        QVERIFY(c.window->session().isBackingUp());
        c.window->session().commitSession();
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        QCOMPARE(c.ends, 0);
        release.dismiss();
        connection.unlock();
        QTRY_COMPARE(c.ends, 1);
        QCOMPARE(c.backups(c.defaultFolder()), expectedBackups(1));
        QCOMPARE(c.closeEntries(), QStringList(2, QStringLiteral("关闭账本|")));
        QVERIFY(c.ledger.prompter.shown.isEmpty());
    }

    // "退出程序" in the list menu and Ctrl+Q end the program the way the close prompt's 退出程序
    // does, whatever the close mode: the log entry, the backup, then the end, with no prompt. In
    // mode "a" (or without a tray) they are the main window's only way out.
    void exitCommandLogsBacksUpAndEnds_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("key");
        QTest::addColumn<bool>("trayAvailable");
        QTest::newRow("menu, mode a") << QStringLiteral("a") << false << true;
        QTest::newRow("Ctrl+Q, mode a, no tray") << QStringLiteral("a") << true << false;
        QTest::newRow("Ctrl+Q, asking mode") << QString() << true << true;
        QTest::newRow("menu, mode b") << QStringLiteral("b") << false << true;
    }
    void exitCommandLogsBacksUpAndEnds() {
        QFETCH(QString, mode);
        QFETCH(bool, key);
        QFETCH(bool, trayAvailable);
        ClosingLedger c({{QStringLiteral("关闭方式"), mode}}, false, trayAvailable);
        QAction* exit = c.exitAction();
        QVERIFY(exit != nullptr);
        QCOMPARE(exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        if (key) {
            c.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(c.window.get()));
            QTest::keyClick(c.window.get(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            exit->trigger();
        }
        QTRY_COMPARE(c.ends, 1);
        QVERIFY(!c.window->session().isBackingUp());
        QCOMPARE(c.closeEntries(), QStringList{QStringLiteral("关闭账本|")});
        QCOMPARE(c.backups(c.defaultFolder()), expectedBackups(1));
        QVERIFY(c.prompt() == nullptr);
        QVERIFY(c.ledger.prompter.shown.isEmpty());
        QCOMPARE(c.ledger.context.settings().closeMode, mode);
    }

    // The prompt's first choice says what it does on this desktop: with a tray it hides the
    // window there, without one it minimises the window (a hidden window without a tray icon
    // could never come back), and the choice does what it says.
    void promptsTrayChoiceSaysWhatItDoes_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<QString>("text");
        QTest::newRow("tray") << true << QStringLiteral("最小化到系统托盘区，不退出程序");
        QTest::newRow("no tray") << false << QStringLiteral("最小化到任务栏，不退出程序");
    }
    void promptsTrayChoiceSaysWhatItDoes() {
        QFETCH(bool, trayAvailable);
        QFETCH(QString, text);
        ClosingLedger c({}, false, trayAvailable);
        c.clickClose();
        QTRY_VERIFY(c.prompt() != nullptr && c.prompt()->isVisible());
        auto* tray = c.prompt()->findChild<QRadioButton*>(QStringLiteral("trayChoice"));
        QCOMPARE(tray->text(), text);
        // On the indicator: a button's middle lies beyond a short text, outside its click area.
        QTest::mouseClick(tray, Qt::LeftButton, {}, QPoint(6, tray->height() / 2));
        QVERIFY(tray->isChecked());
        QTest::mouseClick(c.prompt()->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        QTRY_VERIFY(c.prompt() == nullptr);
        QCOMPARE(c.ends, 0);
        if (trayAvailable) {
            QTRY_VERIFY(!c.window->isVisible());
        } else {
            QVERIFY(c.window->isVisible());
            QTRY_VERIFY(c.window->isMinimized());
        }
    }

    // The tray menu's exit ends the program without a log entry or a backup.
    void trayExitEndsWithoutLogOrBackup() {
        ClosingLedger c({{QStringLiteral("关闭方式"), QStringLiteral("a")}});
        auto* menu = c.window->findChild<QMenu*>(QStringLiteral("windowMenu"));
        QVERIFY(menu != nullptr);
        QAction* exit = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("退出Orlwen记账本")) {
                exit = action;
            }
        }
        QVERIFY(exit != nullptr);
        exit->trigger();
        QCOMPARE(c.ends, 1);
        QVERIFY(c.closeEntries().isEmpty());
        QVERIFY(!QFileInfo::exists(c.defaultFolder()));
    }

    // The real end of the program by each way out: the event loop is left, and the close button's
    // handling does not run again on the way out (no second log entry or backup, no prompt, no
    // hiding instead of ending).
    void everyWayOutLeavesTheEventLoop_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("closeEntries");  // also the number of backups
        QTest::newRow("close mode b") << QStringLiteral("b") << QStringLiteral("close") << 1;
        QTest::newRow("prompt's exit") << QString() << QStringLiteral("prompt") << 1;
        QTest::newRow("tray exit, mode a") << QStringLiteral("a") << QStringLiteral("tray") << 0;
        QTest::newRow("tray exit, mode empty") << QString() << QStringLiteral("tray") << 0;
        QTest::newRow("session end") << QString() << QStringLiteral("session") << 1;
        QTest::newRow("退出程序, mode a") << QStringLiteral("a") << QStringLiteral("exit") << 1;
        QTest::newRow("session end in the tray") << "a" << QStringLiteral("tray, session") << 2;
    }
    void everyWayOutLeavesTheEventLoop() {
        QFETCH(QString, mode);
        QFETCH(QString, way);
        QFETCH(int, closeEntries);
        ClosingLedger c({{QStringLiteral("关闭方式"), mode}}, true);
        QTimer::singleShot(0, c.window.get(), [&c, way] {
            if (way.endsWith(QStringLiteral("session"))) {
                if (way.startsWith(QStringLiteral("tray"))) {
                    c.clickClose();  // hides the window
                }
                c.window->session().commitSession();
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
                return;
            }
            if (way == QStringLiteral("tray")) {
                for (QAction* action :
                     c.window->findChild<QMenu*>(QStringLiteral("windowMenu"))->actions()) {
                    if (action->text() == QStringLiteral("退出Orlwen记账本")) {
                        action->trigger();
                    }
                }
                return;
            }
            if (way == QStringLiteral("exit")) {
                c.exitAction()->trigger();
                return;
            }
            c.clickClose();
            if (way == QStringLiteral("prompt") && c.prompt() != nullptr) {
                QTest::mouseClick(c.prompt()->findChild<QPushButton*>("okButton"), Qt::LeftButton);
            }
        });
        // A refused end fails the test instead of leaving it waiting.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QCOMPARE(c.closeEntries(), QStringList(closeEntries, QStringLiteral("关闭账本|")));
        const QStringList written = c.backups(c.defaultFolder());
        QCOMPARE(written, closeEntries == 0 ? QStringList() : expectedBackups(closeEntries));
        QVERIFY(c.prompt() == nullptr || !c.prompt()->isVisible());
    }

    // Ending the program while a deletion of many records runs, the way main() ends it (the
    // window goes, then the context drains the pool and closes the databases): the ledger is
    // sound and the deletion is whole or absent.
    void endingDuringADeletionLeavesItWholeOrAbsent() {
        constexpr int kRecords = 20000;
        ClosingLedger c({{QStringLiteral("关闭方式"), QStringLiteral("b")},
                         {QStringLiteral("是否备份"), QStringLiteral("否")},
                         {QStringLiteral("加载方式"), QStringLiteral("a")}});
        {
            Database& db = c.ledger.context.ledgerDb();
            Transaction transaction(db);
            for (int i = 1; i < kRecords; ++i) {
                QVERIFY(db.execute(
                    QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, userid) "
                                   "values ('2024-03-01 08:00:00', ?, 0, 1, '现金', 3)"),
                    {QStringLiteral("类%1").arg(i)}));
            }
            QVERIFY(transaction.commit());
        }
        QCOMPARE(c.shownCategories().size(), kRecords);
        auto* list = c.window->findChild<QTableView*>(QStringLiteral("recordList"));
        list->selectAll();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);  // the prompter confirms
        QVERIFY(c.window->controller().isDeleting());
        c.clickClose();
        QCOMPARE(c.ends, 1);

        c.window.reset();
        c.ledger.context.teardown();
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open((c.ledger.dir.dataDir() + QStringLiteral("zb.brov")).toUtf8(), &raw),
                 SQLITE_OK);
        auto scalar = [raw](const char* sql) {
            sqlite3_stmt* statement = nullptr;
            QString value;
            if (sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                value = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            }
            sqlite3_finalize(statement);
            return value;
        };
        QCOMPARE(scalar("PRAGMA integrity_check"), QStringLiteral("ok"));
        const QString left = scalar("select count(*) from main_brov");
        sqlite3_close(raw);
        QVERIFY2(left == QStringLiteral("0") || left == QString::number(kRecords),
                 qPrintable(left));
    }
};

QTEST_MAIN(ClosingTest)
#include "ClosingTest.moc"
