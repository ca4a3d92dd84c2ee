#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "GateAnswer.h"
#include "LoggedInLedger.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/LedgerBackup.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/startup/Startup.h"
#include "core/store/Database.h"
#include "core/text/Gb18030.h"
#include "ui/common/ProgramLocale.h"
#include "ui/mainwin/MainWindow.h"
#include "ui/oplog/LogManagementWindow.h"
#include "ui/settings/AdvancedSettingsWindow.h"
#include "ui/settings/RestoreBackupWindow.h"
#include "ui/settings/SuperManagementWindow.h"

namespace {

// The boxes in the order of the keys they stand for: m1 to m8.
const char* const kBoxNames[] = {
    "protectEditBox",   "protectDeleteBox", "protectCompareChartBox", "protectItemChartBox",
    "protectExportBox", "logOnBox",         "lockRecordTimeBox",      "protectPrintBox"};
const QStringList kKeys = {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"};

QCheckBox* box(const QWidget& window, int index) {
    auto* found = window.findChild<QCheckBox*>(QString::fromLatin1(kBoxNames[index]));
    if (found == nullptr) {
        qFatal("no box %s", kBoxNames[index]);
    }
    return found;
}

QPushButton* button(const QWidget& window, const char* name) {
    auto* found = window.findChild<QPushButton*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no button %s", name);
    }
    return found;
}

// The window as the gate opens it: shown, modeless, deleting itself when closed.
QPointer<SuperManagementWindow> openWindow(LoggedInLedger& ledger, QWidget* parent = nullptr) {
    QPointer<SuperManagementWindow> window =
        new SuperManagementWindow(ledger.context, ledger.prompter, parent);
    window->show();
    return window;
}

// m1 to m8 as set.ini holds them ("" when missing).
QStringList fileValues(const LoggedInLedger& ledger) {
    QStringList values;
    for (const QString& key : kKeys) {
        values << ledger.context.settingsStore().readSetting(key, QString());
    }
    return values;
}

// The categories of account 3's records, in id order.
QStringList categories(LoggedInLedger& ledger) {
    QStringList names;
    RecordSet rs = ledger.context.ledgerDb().query(
        QStringLiteral("select lb from main_brov where userid = 3 order by id"));
    while (rs.next()) {
        names << rs.textAt(0);
    }
    return names;
}

void addRecords(LoggedInLedger& ledger, const QString& category, int count) {
    Transaction transaction(ledger.context.ledgerDb());
    for (int i = 0; i < count; ++i) {
        QVERIFY(ledger.context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid) "
                           "values ('2024-03-01 08:00:00', ?, 0, 1, '现金', ?, 3)"),
            {category, QString(60, QChar(u'注'))}));
    }
    QVERIFY(transaction.commit());
}

}  // namespace

class SuperManagementWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useProgramLocale(); }

    // "从备份还原…": the backups of the folder newest first with time, size and records per
    // account; a damaged file is refused with its message and nothing changes; the chosen good
    // backup, after the question, replaces the ledger's content, the ledger as it was is backed up
    // first, the log holds the entry, and the window reports the restore and closes.
    void restoreFromTheList() {
        LoggedInLedger ledger;
        ledger.enableLog();
        ledger.context.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        const QString folder = ledger.dir.path() + QStringLiteral("/data_bak");
        addRecords(ledger, QStringLiteral("餐饮"), 500);
        const LedgerBackup::Outcome good = LedgerBackup::make(
            ledger.context.ledgerDb(), folder, ledger.context.now(), ledger.context.folders());
        QVERIFY(good.ok);
        // A later backup cut short: the newest in the list, and damaged.
        const QString damaged = folder + QStringLiteral("/zb_20240306_080000.brov");
        QVERIFY(QFile::copy(good.backupPath, damaged));
        QVERIFY(QFile::resize(damaged, QFileInfo(damaged).size() / 2));
        addRecords(ledger, QStringLiteral("交通"), 2);
        const QStringList before = categories(ledger);
        ledger.context.now = [] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); };

        QPointer<SuperManagementWindow> window = openWindow(ledger);
        QSignalSpy restoredSpy(&ledger.context.ledgerEvents(), &LedgerEvents::replaced);
        QCOMPARE(button(*window, "restoreBackupButton")->text(), QStringLiteral("从备份还原…"));
        QTest::mouseClick(button(*window, "restoreBackupButton"), Qt::LeftButton);
        auto* restore =
            window->findChild<RestoreBackupWindow*>(QStringLiteral("restoreBackupWindow"));
        QVERIFY(restore != nullptr);
        QTRY_VERIFY(restore->isVisible());
        QCOMPARE(restore->windowTitle(), QStringLiteral("从备份还原"));
        QVERIFY(restore->windowModality() != Qt::NonModal);
        auto* list = restore->findChild<QTreeWidget*>(QStringLiteral("backupList"));
        QCOMPARE(list->topLevelItemCount(), 2);
        const QStringList headers = {list->headerItem()->text(0), list->headerItem()->text(1),
                                     list->headerItem()->text(2)};
        QCOMPARE(headers, QStringList({"备份时间", "大小", "各账本记录数"}));
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2024-03-06 08:00:00"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2024-03-05 14:07:09"));
        QVERIFY(list->topLevelItem(1)->text(1).endsWith(QStringLiteral(" KB")));
        // The records of the chosen backup are read from its file (the newest is chosen first);
        // the others wait for their turn.
        QTRY_COMPARE(list->topLevelItem(0)->text(2), QStringLiteral("无法读取"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("选中后读取"));

        // The damaged one: refused, the ledger and the folder as they were.
        const QStringList folderBefore = QDir(folder).entryList(QDir::Files, QDir::Name);
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(restore->findChild<QPushButton*>(QStringLiteral("restoreButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(ledger.prompter.shown.size(), 2);
        QCOMPARE(ledger.prompter.shown.at(0).text, RestoreBackupWindow::kConfirmText);
        QCOMPARE(ledger.prompter.shown.at(1).title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.shown.at(1).text,
                 BackupRestore::failureText(BackupRestore::Result::Damaged));
        QCOMPARE(categories(ledger), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), folderBefore);
        QVERIFY(restore->isVisible());
        QCOMPARE(restoredSpy.count(), 0);

        // The good one.
        list->setCurrentItem(list->topLevelItem(1));
        QTRY_COMPARE(list->topLevelItem(1)->text(2), QStringLiteral("家庭 500 笔"));
        QTest::mouseClick(restore->findChild<QPushButton*>(QStringLiteral("restoreButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(restoredSpy.count(), 1);
        QCOMPARE(restoredSpy.at(0).at(0).toBool(), true);  // by this copy
        QCOMPARE(ledger.prompter.shown.size(), 4);
        QCOMPARE(ledger.prompter.shown.at(3).title, QStringLiteral("Orlwen恭喜您："));
        QCOMPARE(ledger.prompter.shown.at(3).text, RestoreBackupWindow::kRestoredText);
        QCOMPARE(categories(ledger), QStringList(500, QStringLiteral("餐饮")));
        QVERIFY(
            QFileInfo::exists(folder + QStringLiteral("/zb_20240601_090000_before_restore.brov")));
        QCOMPARE(ledger.logTexts().last(), QStringLiteral("还原备份|zb_20240305_140709.brov"));
        QTRY_VERIFY(window.isNull());

        // The list shows the copy made before the restore as such, newest first.
        RestoreBackupWindow again(ledger.context, ledger.prompter);
        auto* rows = again.findChild<QTreeWidget*>(QStringLiteral("backupList"));
        QCOMPARE(rows->topLevelItemCount(), 3);
        QCOMPARE(rows->topLevelItem(0)->text(0),
                 QStringLiteral("2024-06-01 09:00:00（还原前的备份）"));
        QCOMPARE(rows->topLevelItem(1)->text(0), QStringLiteral("2024-03-06 08:00:00"));
    }

    // Another copy of the program restores a backup into the same ledger: this copy's next write
    // is refused, and once no modal window is open it says why and hands over to a new login.
    void anotherCopysRestoreSendsThisCopyToTheLogin() {
        LoggedInLedger ledger;
        const QString backups = ledger.dir.path() + QStringLiteral("/data_bak");
        ledger.context.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        const LedgerBackup::Outcome backup = LedgerBackup::make(
            ledger.context.ledgerDb(), backups, ledger.context.now(), ledger.context.folders());
        QVERIFY(backup.ok);
        addRecords(ledger, QStringLiteral("交通"), 3);

        MainWindow main(ledger.context, ledger.prompter);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitFor([&main] { return main.controller().isIdle(); }));
        QSignalSpy again(&main, &MainWindow::loginAgainRequested);

        AppContext other(ledger.dir.path());
        QCOMPARE(Startup::run(other, ledger.dir.executable()), Startup::Result::Ok);
        QCOMPARE(BackupRestore::restore(other, BackupRestore::entryOf(backup.backupPath), backups)
                     .result,
                 BackupRestore::Result::Restored);

        // A dialog of this copy is open when its write is refused: the login waits for it.
        QDialog dialog(&main);
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        {
            Transaction stale(ledger.context.ledgerDb());
            QVERIFY(!stale.isActive());
        }
        // The refusal's notice reaches the window thread; with the dialog open it waits.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(again.count(), 0);
        QVERIFY(main.isVisible());
        dialog.close();
        QVERIFY(QTest::qWaitFor([&again] { return again.count() == 1; }));
        QCOMPARE(ledger.prompter.lastText(), MainWindow::kLedgerReplacedText);
        QVERIFY(!main.isVisible());
        QCOMPARE(ledger.context.loggedInId(), 0);
        QCOMPARE(categories(ledger), QStringList());
    }

    // The restore as the user reaches it: 高级设置 from the main window's toolbar, 账本超级管理
    // behind the password, "从备份还原…", "还原". The settings windows close and the main window
    // hands over to a new login: hidden, nobody logged in, loginAgainRequested emitted once.
    void restoreFromTheMainWindowAsksForANewLogin() {
        LoggedInLedger ledger;
        QVERIFY(ledger.context.ledgerDb().execute(QStringLiteral("update admin_brov set pass = ?"),
                                                  {passwordDigest(QStringLiteral("123456"))}));
        ledger.context.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); };
        QVERIFY(LedgerBackup::make(ledger.context.ledgerDb(),
                                   ledger.dir.path() + QStringLiteral("/data_bak"),
                                   ledger.context.now(), ledger.context.folders())
                    .ok);
        ledger.context.now = [] { return QDateTime(QDate(2024, 6, 1), QTime(9, 0)); };
        addRecords(ledger, QStringLiteral("交通"), 3);

        MainWindow main(ledger.context, ledger.prompter);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitFor([&main] { return main.controller().isIdle(); }));
        QSignalSpy again(&main, &MainWindow::loginAgainRequested);

        bool reached = false;
        QTimer::singleShot(0, &main, [&reached] {
            AdvancedSettingsWindow* settings = nullptr;
            QVERIFY(QTest::qWaitFor([&settings] {
                settings = qobject_cast<AdvancedSettingsWindow*>(QApplication::activeModalWidget());
                return settings != nullptr;
            }));
            bool gate = false;
            answerGate(QStringLiteral("123456"), &gate);
            QTest::mouseClick(button(*settings, "superManagementButton"), Qt::LeftButton);
            QVERIFY(gate);
            SuperManagementWindow* super = settings->superManagement();
            QVERIFY(super != nullptr);
            QTest::mouseClick(button(*super, "restoreBackupButton"), Qt::LeftButton);
            auto* restore =
                super->findChild<RestoreBackupWindow*>(QStringLiteral("restoreBackupWindow"));
            QVERIFY(restore != nullptr);
            QTest::mouseClick(button(*restore, "restoreButton"), Qt::LeftButton);
            reached = true;
        });
        main.findChild<QAction*>(QStringLiteral("settingsTool"))->trigger();
        QVERIFY(reached);
        QTRY_COMPARE(again.count(), 1);
        QVERIFY(!main.isVisible());
        QCOMPARE(ledger.context.loggedInId(), 0);
        QCOMPARE(categories(ledger), QStringList());
        QCOMPARE(ledger.prompter.lastText(), RestoreBackupWindow::kRestoredText);
    }

    void showsTheTextsOfTheWindow() {
        LoggedInLedger ledger;
        QPointer<SuperManagementWindow> window = openWindow(ledger);
        QCOMPARE(window->windowTitle(), QStringLiteral("账本超级管理"));
        QVERIFY(!window->isModal());
        QCOMPARE(window->findChild<QGroupBox*>()->title(),
                 QStringLiteral("高级权限（操作时需要输入账本登录密码）"));
        const QStringList texts = {"修改收支", "删除收支",     "收支图表",           "项目图表",
                                   "导出表格", "开启操作日志", "锁定添加收支的时间", "打印本页"};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(box(*window, i)->text(), texts[i]);
        }
        QCOMPARE(button(*window, "manageLogButton")->text(), QStringLiteral("管理操作日志"));
        QCOMPARE(button(*window, "saveButton")->text(), QStringLiteral("保存设置"));
        QVERIFY(window->width() >= 269 && window->height() >= 311);
        window->close();
    }

    // Each box shows its own value from memory: the protections and the time lock from the
    // settings read at the main window's opening, the log box from the log switch. A pattern
    // and its inverse catch two boxes wired to each other's value.
    void boxesShowTheOptionsInForce_data() {
        QTest::addColumn<QString>("pattern");  // one letter per key m1..m8
        QTest::newRow("odd keys") << "yny nyny";
        QTest::newRow("even keys") << "nyn ynyn";
    }

    void boxesShowTheOptionsInForce() {
        QFETCH(QString, pattern);
        pattern.remove(u' ');
        LoggedInLedger ledger;
        auto yes = [&](int i) {
            return pattern[i] == u'y' ? QStringLiteral("是") : QStringLiteral("否");
        };
        LedgerSettings& memory = ledger.context.settings();
        memory.protectEdit = yes(0);
        memory.protectDelete = yes(1);
        memory.protectCompareChart = yes(2);
        memory.protectItemChart = yes(3);
        memory.protectExport = yes(4);
        memory.lockRecordTime = yes(6);
        memory.protectPrint = yes(7);
        if (pattern[5] == u'y') {
            ledger.enableLog();
        }
        QPointer<SuperManagementWindow> window = openWindow(ledger);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(box(*window, i)->isChecked(), pattern[i] == u'y');
        }
        window->close();
    }

    // "保存设置" stores every box, switches the log on from a missing file with the save as its
    // first entry, and closes the window.
    void saveStoresEveryBoxAndCloses() {
        LoggedInLedger ledger;
        QPointer<SuperManagementWindow> window = openWindow(ledger);
        const bool ticked[] = {true, false, true, false, false, true, true, true};
        for (int i = 0; i < 8; ++i) {
            box(*window, i)->setChecked(ticked[i]);
        }
        QSignalSpy saved(window.data(), &SuperManagementWindow::saved);
        QTest::mouseClick(button(*window, "saveButton"), Qt::LeftButton);
        QCOMPARE(saved.size(), 1);
        QTRY_VERIFY(window.isNull());

        QCOMPARE(fileValues(ledger), QStringList({"是", "否", "是", "否", "否", "是", "是", "是"}));
        const LedgerSettings& memory = ledger.context.settings();
        QCOMPARE(memory.protectEdit, QStringLiteral("是"));
        QCOMPARE(memory.protectCompareChart, QStringLiteral("是"));
        QCOMPARE(memory.protectExport, QStringLiteral("否"));
        QCOMPARE(memory.lockRecordTime, QStringLiteral("是"));
        QCOMPARE(memory.protectPrint, QStringLiteral("是"));
        QCOMPARE(ledger.context.logSwitch(), QStringLiteral("是"));
        QCOMPARE(ledger.logTexts(), QStringList{QStringLiteral("修改设置|修改超级设置")});
        QVERIFY(ledger.prompter.shown.isEmpty());
        // The snapshot row holds the saved file.
        RecordSet rs = ledger.context.ledgerDb().query(
            QStringLiteral("select nl from orlwen_set where name = 'brov_set' and userid = 3"));
        QVERIFY(rs.next());
        QCOMPARE(toGb18030(rs.text(QStringLiteral("nl"))),
                 ledger.dir.readData(QStringLiteral("set.ini")));
    }

    void closingWithoutSavingChangesNothing() {
        LoggedInLedger ledger;
        QPointer<SuperManagementWindow> window = openWindow(ledger);
        for (int i = 0; i < 8; ++i) {
            box(*window, i)->setChecked(true);
        }
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(fileValues(ledger), QStringList(8, QString()));
        QCOMPARE(ledger.context.settings().protectDelete, QStringLiteral("否"));
        QCOMPARE(ledger.context.logSwitch(), QStringLiteral("否"));
        QVERIFY(!ledger.context.logDb().isOpen());
    }

    // A log file that cannot be opened (a folder stands in its place): the user is told, the log
    // stays off and the other boxes are saved.
    void logThatCannotBeOpenedIsReportedAndStaysOff() {
        LoggedInLedger ledger;
        QVERIFY(QDir().mkpath(ledger.dir.dataDir() + QStringLiteral("log")));
        QPointer<SuperManagementWindow> window = openWindow(ledger);
        box(*window, 1)->setChecked(true);  // 删除收支
        box(*window, 5)->setChecked(true);  // 开启操作日志
        QTest::mouseClick(button(*window, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());

        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.shown[0].title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(ledger.prompter.shown[0].text, QStringLiteral("操作日志无法打开，日志没有开启！"));
        QCOMPARE(fileValues(ledger), QStringList({"否", "是", "否", "否", "否", "否", "否", "否"}));
        QCOMPARE(ledger.context.settings().protectDelete, QStringLiteral("是"));
        QCOMPARE(ledger.context.logSwitch(), QStringLiteral("否"));
        QVERIFY(!ledger.context.logDb().isOpen());
    }

    // "管理操作日志" opens the log window modally, owned by this window.
    void manageLogOpensTheLogWindow() {
        LoggedInLedger ledger;
        ledger.enableLog();
        QPointer<SuperManagementWindow> window = openWindow(ledger);
        // The log window lives only while it is open: look at it from inside its event loop.
        bool isLogWindow = false;
        QWidget* owner = nullptr;
        QString title;
        QTimer::singleShot(0, [&] {
            QWidget* opened = QApplication::activeModalWidget();
            if (opened != nullptr) {
                isLogWindow = qobject_cast<LogManagementWindow*>(opened) != nullptr;
                owner = opened->parentWidget();
                title = opened->windowTitle();
                opened->close();
            }
        });
        QTest::mouseClick(button(*window, "manageLogButton"), Qt::LeftButton);
        QVERIFY(isLogWindow);
        QCOMPARE(owner, window.data());
        QCOMPARE(title, QStringLiteral("日志管理"));
        window->close();
    }

    // A protection saved here applies to the main window's very next Delete, without a new
    // login: the gate is asked, and the records go only after the right password.
    void savedProtectionAppliesToTheNextDelete() {
        LoggedInLedger ledger;
        AppContext& context = ledger.context;
        QVERIFY(context.ledgerDb().execute(QStringLiteral("update admin_brov set pass = ?"),
                                           {passwordDigest(QStringLiteral("123456"))}));
        QVERIFY(
            context.settingsStore().writeSetting(QStringLiteral("加载方式"), QStringLiteral("a")));
        QVERIFY(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, userid) "
                           "values ('2024-05-01 08:00:00', '餐饮', 0, 12, '现金', 3)")));
        auto mainWindow = std::make_unique<MainWindow>(context, ledger.prompter);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        QTRY_VERIFY(mainWindow->controller().isIdle());
        QCOMPARE(mainWindow->controller().model().rowCount(), 1);
        auto* list = mainWindow->findChild<QTableView*>(QStringLiteral("recordList"));
        QVERIFY(list != nullptr);

        QPointer<SuperManagementWindow> window = openWindow(ledger, mainWindow.get());
        box(*window, 1)->setChecked(true);  // 删除收支
        QTest::mouseClick(button(*window, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());

        list->selectRow(0);
        QSignalSpy ended(&mainWindow->controller(), &RecordListController::deletionEnded);
        bool gateOpened = false;
        answerGate(QStringLiteral("123456"), &gateOpened);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(gateOpened);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(mainWindow->controller().model().rowCount(), 0);
    }
};

QTEST_MAIN(SuperManagementWindowTest)
#include "SuperManagementWindowTest.moc"
