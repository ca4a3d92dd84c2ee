#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

#include "GateAnswer.h"
#include "ScriptedPrompter.h"
#include "TypeText.h"
#include "WaitForLists.h"
#include "core/backup/LedgerBackup.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/startup/AppContext.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "support/TempProgramDir.h"
#include "ui/accounts/LoginWindow.h"
#include "ui/loans/AddLoansWindow.h"
#include "ui/loans/LoanManagementWindow.h"
#include "ui/loans/RepaymentWindow.h"
#include "ui/mainwin/ClosePromptWindow.h"
#include "ui/mainwin/MainWindow.h"
#include "ui/oplog/LogManagementWindow.h"
#include "ui/records/AddRecordsWindow.h"
#include "ui/records/ListEditorWindow.h"
#include "ui/settings/AdvancedSettingsWindow.h"
#include "ui/settings/SuperManagementWindow.h"

namespace {

const QString kRemind = QStringLiteral("Orlwen提醒您：");
const QString kName = QStringLiteral("小王的家");
const QString kPassword = QStringLiteral("mima2024");
// A Friday; the clock stands still, so every time the program writes is known.
const QDateTime kNow(QDate(2024, 5, 17), QTime(14, 3, 9));

template <typename T>
T* named(const QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qWarning("no child %s", name);
    }
    return child;
}

// Runs work on the modal window of type Window that the next step opens, from inside its event
// loop once it is up (other modal windows may already be open beneath it), then closes it if the
// work left it open. *opened tells whether it came up. The work runs from a timer event: work run
// from a posted event may wait in vain for results that workers post meanwhile.
template <typename Window>
void whenModal(bool* opened, std::function<void(Window&)> work) {
    *opened = false;
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, opened, work] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window == nullptr && ++*tries < 1000) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        *opened = window != nullptr;
        if (window == nullptr) {
            return;
        }
        QPointer<Window> guard(window);
        work(*window);
        if (guard != nullptr && guard->isVisible()) {
            guard->close();
        }
    });
    poll->start();
}

// Types into whatever has the focus, as a user does, and presses Enter.
void typeAndEnter(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    typeText(focus, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Replaces a box's text by typing.
void retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
}

QStringList gridRow(const QTableWidget& grid, int row) {
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column) {
        const QTableWidgetItem* item = grid.item(row, column);
        cells << (item != nullptr ? item->text() : QString());
    }
    return cells;
}

QStringList modelRow(const QAbstractItemModel& model, int row, int from, int to) {
    QStringList cells;
    for (int column = from; column <= to; ++column) {
        cells << model.index(row, column).data().toString();
    }
    return cells;
}

}  // namespace

// One user's day with the program on a new program folder, told in chapters that build on each
// other: the real windows open from each other as the program opens them, messages and file
// dialogs are answered by script, and the end runs the real event loop. A chapter after a failed
// one is skipped.
class JourneyTest : public QObject {
    Q_OBJECT

    TempProgramDir m_dir;
    std::unique_ptr<AppContext> m_context;
    ScriptedPrompter m_prompter;
    std::unique_ptr<MainWindow> m_main;
    bool m_broken = false;

    const RecordListModel& records() const { return m_main->controller().model(); }
    QLabel* mainStatus(int part) const {
        return named<QLabel>(*m_main, part == 0 ? "statusPart0" : "statusPart1");
    }
    QStringList logTexts() const {
        QStringList texts;
        RecordSet rs =
            m_context->logDb().query(QStringLiteral("select name, nl from log_orlwen order by id"));
        while (rs.next()) {
            texts << rs.text(QStringLiteral("name")) + u'|' + rs.text(QStringLiteral("nl"));
        }
        return texts;
    }
    QString setting(const char* key) const {
        return m_context->settingsStore().readSetting(QString::fromUtf8(key),
                                                      QStringLiteral("<absent>"));
    }

    // Opens the list editor of a toolbar tool and saves the given lines in it.
    void saveChoiceList(const char* tool, const QString& lines) {
        bool opened = false;
        whenModal<ListEditorWindow>(&opened, [lines](ListEditorWindow& editor) {
            QSignalSpy read(&editor, &ListEditorWindow::listRead);
            QVERIFY(editor.saveButton()->isEnabled() || read.wait());
            QVERIFY(editor.saveButton()->isEnabled() || read.wait());
            editor.editBox()->setFocus();
            editor.editBox()->selectAll();
            typeText(editor.editBox(), lines);
            QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
        });
        named<QAction>(*m_main, tool)->trigger();
        QVERIFY(opened);
    }

    // Opens 高级设置 from the toolbar and runs work on it.
    void inAdvancedSettings(const std::function<void(AdvancedSettingsWindow&)>& work) {
        bool opened = false;
        whenModal<AdvancedSettingsWindow>(&opened, work);
        named<QAction>(*m_main, "settingsTool")->trigger();
        QVERIFY(opened);
    }

    // In the open 高级设置: "账本超级管理" through the password gate; the window it opens.
    static SuperManagementWindow* openSuperManagement(AdvancedSettingsWindow& settings) {
        bool gate = false;
        answerGate(kPassword, &gate);
        QTest::mouseClick(named<QPushButton>(settings, "superManagementButton"), Qt::LeftButton);
        if (!gate) {
            qWarning("no password gate");
        }
        return settings.superManagement();
    }

private slots:
    void init() {
        if (m_broken) {
            QSKIP("an earlier chapter failed");
        }
    }
    void cleanup() { m_broken = m_broken || QTest::currentTestFailed(); }

    // The first start: no account yet, so the login window opens on "添加账户". The new account
    // logs in, and the main window takes over from the login window.
    void createAnAccountAndLogIn() {
        // The per-user key lives inside the program folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
        m_context = std::make_unique<AppContext>(m_dir.path());
        m_context->now = [] { return kNow; };

        // Opened and handed over as the program's start does it.
        auto* login = new LoginWindow(*m_context, m_prompter, m_dir.executable());
        QVERIFY(login->startupSucceeded());
        login->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<LoginWindow> loginAlive(login);
        connect(login, &LoginWindow::loginSucceeded, login, [this, login] {
            m_main = std::make_unique<MainWindow>(*m_context, m_prompter);
            QApplication::setQuitOnLastWindowClosed(false);
            m_main->show();
            login->deleteLater();
        });
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        // The account list is read on a worker; without accounts the window turns to this tab.
        QTRY_COMPARE(login->tabs()->tabText(login->tabs()->currentIndex()),
                     QStringLiteral("添加账户"));

        retype(named<QLineEdit>(*login, "newName"), kName);
        retype(named<QLineEdit>(*login, "newPassword"), kPassword);
        retype(named<QLineEdit>(*login, "confirmPassword"), kPassword);
        retype(named<QComboBox>(*login, "newQuestion")->lineEdit(), QStringLiteral("我的小学"));
        retype(named<QLineEdit>(*login, "newAnswer"), QStringLiteral("实验小学"));
        QTest::mouseClick(named<QPushButton>(*login, "addButton"), Qt::LeftButton);
        QTRY_COMPARE(m_prompter.shown.size(), 1);
        QCOMPARE(m_prompter.shown.last().title, QStringLiteral("Orlwen恭喜您："));
        QCOMPARE(m_prompter.lastText(), QStringLiteral("添加账户成功！"));

        // Back on "登录账本" with the new account chosen.
        QTRY_COMPARE(login->tabs()->tabText(login->tabs()->currentIndex()),
                     QStringLiteral("登录账本"));
        QTRY_COMPARE(named<QComboBox>(*login, "accountList")->currentText(), kName);
        retype(named<QLineEdit>(*login, "loginPassword"), kPassword);
        QTest::mouseClick(named<QPushButton>(*login, "loginButton"), Qt::LeftButton);
        QTRY_VERIFY(m_main != nullptr);
        QTRY_VERIFY(loginAlive.isNull());

        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QTRY_VERIFY(m_main->controller().isIdle());
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Orlwen记账本    [ 小王的家 ]的账本"));
        QCOMPARE(m_context->loggedInName(), kName);
        QCOMPARE(records().rowCount(), 0);
        QCOMPARE(m_prompter.shown.size(), 1);
    }

    // The choice lists are filled from the toolbar, then a batch of records is typed into the
    // add window, one amount as arithmetic; the list shows them with their totals.
    void addRecordsAndSeeThemListed() {
        saveChoiceList("categoryListTool", QStringLiteral("餐饮\n交通\n工资"));
        saveChoiceList("accountListTool", QStringLiteral("现金\n银行卡"));
        QCOMPARE(fromGb18030(m_dir.readData(QStringLiteral("收支账户.zqv"))),
                 QStringLiteral("现金\r\n银行卡"));

        QSignalSpy loaded(&m_main->controller(), &RecordListController::finished);
        bool opened = false;
        QStringList typed;
        whenModal<AddRecordsWindow>(&opened, [this, &typed](AddRecordsWindow& add) {
            QVERIFY(QTest::qWaitForWindowActive(&add));
            waitForLists(add);
            QCOMPARE(add.dateBox()->dateTime(), kNow);
            // Enter moves along a row and on to the next one.
            const QStringList keys = {"餐饮", "",     "12.5+3*2", "现金",   "小王", "午饭和晚饭",
                                      "工资", "8000", "",         "银行卡", "",     "五月"};
            for (const QString& key : keys) {
                typeAndEnter(key);
            }
            typed = gridRow(*add.grid(), 0) + gridRow(*add.grid(), 1);
            m_prompter.queueAnswer(QMessageBox::No);  // no further batch
            QTest::mouseClick(add.addButton(), Qt::LeftButton);
            QTRY_VERIFY(!add.isVisible());
        });
        QTest::mouseClick(m_main->findChild<QToolBar*>(QStringLiteral("mainToolBar"))
                              ->widgetForAction(named<QAction>(*m_main, "addTool")),
                          Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(typed, QStringList({"餐饮", "", "18.5", "现金", "小王", "午饭和晚饭", "工资",
                                     "8000", "", "银行卡", "", "五月"}));
        QCOMPARE(m_prompter.shown.last().text,
                 QStringLiteral("已保存成功 2 个记录，是否继续添加新收支记录？"));

        // The list reloads today's records by itself (it may have done so while the window
        // closed).
        QVERIFY(!loaded.isEmpty() || loaded.wait());
        QCOMPARE(records().rowCount(), 2);
        QStringList rows;
        for (int row = 0; row < records().rowCount(); ++row) {
            rows << modelRow(records(), row, 2, 8).join(u'|');
        }
        rows.sort();
        QCOMPARE(rows, QStringList({"2024-05-17 14:03:09|工资|8000|0|银行卡||五月",
                                    "2024-05-17 14:03:09|餐饮|0|18.5|现金|小王|午饭和晚饭"}));
        QCOMPARE(mainStatus(1)->text(),
                 QStringLiteral("当前记录总收入：8000.00 元，总支出：18.50 元，结余：7981.50 元"));
    }

    // 高级设置: the weekday instead of the time, expense rows coloured, the close button asks and
    // backs up. The open list takes the display settings at once.
    void changeTheDisplayInAdvancedSettings() {
        const int mealRow = records().text(0, 3) == QStringLiteral("餐饮") ? 0 : 1;
        QCOMPARE(records().index(mealRow, 3).data(RecordListModel::RowBackgroundRole).toUInt(),
                 0xFFFFFFFFu);

        inAdvancedSettings([](AdvancedSettingsWindow& settings) {
            named<QRadioButton>(settings, "time1")->click();  // 日期+星期几
            auto* colourMode = named<QComboBox>(settings, "colourMode");
            colourMode->setCurrentIndex(colourMode->findText(QStringLiteral("支出着色")));
            named<QRadioButton>(settings, "close2")->click();  // 提示选择项
            QVERIFY(named<QCheckBox>(settings, "backupCheck")->isChecked());
            QTest::mouseClick(named<QPushButton>(settings, "saveSettings"), Qt::LeftButton);
        });
        QCOMPARE(setting("时间模式"), QStringLiteral("b"));
        QCOMPARE(setting("关闭方式"), QString());
        QCOMPARE(setting("是否备份"), QStringLiteral("是"));

        QTRY_VERIFY(m_main->controller().isIdle());
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(records().text(row, 2), QStringLiteral("2024-05-17 星期五"));
        }
        const QModelIndex meal = records().index(mealRow, 3);
        const QModelIndex salary = records().index(1 - mealRow, 3);
        QCOMPARE(meal.data(RecordListModel::RowBackgroundRole).toUInt(), 0xFFFF0000u);
        QCOMPARE(meal.data(RecordListModel::RowForegroundRole).toUInt(), 0xFFFFFFFFu);
        QCOMPARE(salary.data(RecordListModel::RowBackgroundRole).toUInt(), 0xFFFFFFFFu);
    }

    // 账本超级管理 opens only with the ledger password; there the log goes on.
    void switchTheLogOnBehindThePassword() {
        QVERIFY(!m_context->logDb().isOpen());
        inAdvancedSettings([](AdvancedSettingsWindow& settings) {
            // A wrong password keeps the window shut.
            bool gate = false;
            answerGate(QStringLiteral("wrong"), &gate);
            QTest::mouseClick(named<QPushButton>(settings, "superManagementButton"),
                              Qt::LeftButton);
            QVERIFY(gate);
            QVERIFY(settings.superManagement() == nullptr);

            SuperManagementWindow* super = openSuperManagement(settings);
            QVERIFY(super != nullptr);
            QTRY_VERIFY(super->isVisible());
            auto* logOn = named<QCheckBox>(*super, "logOnBox");
            QVERIFY(!logOn->isChecked());
            logOn->click();
            QTest::mouseClick(named<QPushButton>(*super, "saveButton"), Qt::LeftButton);
            QTRY_VERIFY(settings.superManagement() == nullptr);
            settings.reject();
        });
        QCOMPARE(m_prompter.shown.last().text, QStringLiteral("密码输入错误！"));
        QCOMPARE(m_context->logSwitch(), QStringLiteral("是"));
        QVERIFY(m_context->logDb().isOpen());
    }

    // 借款管理: two loans typed into the add window, a repayment on one, its 未还金额 follows; the
    // repaid loan cannot be deleted; the list is exported.
    void lendBorrowAndRepay() {
        named<QAction>(*m_main, "loanTool")->trigger();
        auto* loans = m_main->findChild<LoanManagementWindow*>();
        QVERIFY(loans != nullptr);
        auto* list = named<QTableView>(*loans, "loanList");
        QSignalSpy shown(loans, &LoanManagementWindow::loansShown);
        QVERIFY(shown.wait());
        QCOMPARE(list->model()->rowCount(), 0);
        const auto names = [list] {
            QStringList texts;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                texts << list->model()->index(row, 2).data().toString();
            }
            return texts;
        };

        QTest::mouseClick(named<QPushButton>(*loans, "loanAdd"), Qt::LeftButton);
        auto* add = loans->findChild<AddLoansWindow*>();
        QVERIFY(add != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(add));
        waitForLists(*add);
        const QStringList keys = {"张三", "", "借出", "500",    "现金",   "买车",
                                  "李四", "", "借入", "1000*2", "银行卡", ""};
        for (const QString& key : keys) {
            typeAndEnter(key);
        }
        QCOMPARE(gridRow(*add->grid(), 1), QStringList({"李四", "", "借入", "2000", "银行卡", ""}));
        m_prompter.queueAnswer(QMessageBox::No);
        shown.clear();
        QTest::mouseClick(add->addButton(), Qt::LeftButton);
        QVERIFY(shown.wait());
        QVERIFY(loans->findChild<AddLoansWindow*>() == nullptr);
        QCOMPARE(names().size(), 2);
        const int zhang = static_cast<int>(names().indexOf(QStringLiteral("张三")));
        const int li = static_cast<int>(names().indexOf(QStringLiteral("李四")));
        QVERIFY(zhang >= 0 && li >= 0);
        QCOMPARE(modelRow(*list->model(), zhang, 2, 9),
                 QStringList({"张三", "2024-05-17", "", "借出", "500", "500", "现金", "买车"}));
        QCOMPARE(modelRow(*list->model(), li, 5, 7), QStringList({"借入", "2000", "2000"}));
        QCOMPARE(named<QLabel>(*loans, "loanStatus1")->text(),
                 QStringLiteral("当前记录总借出：500.00 元，总未还入：500.00 元，总借入：2000.00 "
                                "元，总未还出：2000.00 元"));

        // 张三 repays 200 in cash.
        list->selectRow(zhang);
        bool opened = false;
        whenModal<RepaymentWindow>(&opened, [](RepaymentWindow& repay) {
            QSignalSpy loaded(&repay, &RepaymentWindow::repaymentsLoaded);
            QVERIFY(repay.list()->topLevelItemCount() > 0 || loaded.wait());
            waitForLists(repay);
            repay.accountBox()->setCurrentIndex(
                repay.accountBox()->findText(QStringLiteral("现金")));
            retype(repay.amountBox(), QStringLiteral("200"));
            loaded.clear();
            QTest::mouseClick(repay.registerButton(), Qt::LeftButton);
            QVERIFY(loaded.wait());
            QCOMPARE(repay.list()->topLevelItemCount(), 1);
            QCOMPARE(repay.outstanding(), 300.0);
        });
        QTest::mouseClick(named<QPushButton>(*loans, "loanRepay"), Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(modelRow(*list->model(), zhang, 6, 7), QStringList({"500", "300"}));

        // The repaid loan stays.
        list->selectRow(zhang);
        const qsizetype before = m_prompter.shown.size();
        QSignalSpy checked(loans, &LoanManagementWindow::deletionChecked);
        named<QAction>(*loans, "loanDeleteAction")->trigger();
        QVERIFY(checked.wait());
        QCOMPARE(m_prompter.shown.size(), before + 1);
        QCOMPARE(m_prompter.shown.last().title, kRemind);
        QCOMPARE(m_prompter.lastText(),
                 QStringLiteral("该借款记录有还款信息，无法删除，请取消所有还款后再删除。"));
        QCOMPARE(names().size(), 2);

        // The list as shown, into a file the user names.
        const QString path = m_dir.path() + QStringLiteral("/五月借款.csv");
        m_prompter.queueSaveFile(path);
        named<QAction>(*loans, "loanExportAction")->trigger();
        QTRY_COMPARE(m_prompter.lastText(), QStringLiteral("导出表格成功！"));
        const QStringList lines = fromGb18030(readFileBytes(path)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(),
                 QStringLiteral("序号,名字,借款日期,订单号,类型,借款金额,未还金额,收支账户,备注"));
        QVERIFY(lines.contains(
            QStringLiteral("%1,张三,2024-05-17,,借出,500,300,现金,买车").arg(zhang + 1)));
        QVERIFY(lines.contains(
            QStringLiteral("%1,李四,2024-05-17,,借入,2000,2000,银行卡,").arg(li + 1)));
        // The register stays open until the program ends.
    }

    // 日志管理, reached through 账本超级管理, shows what was done since the log went on.
    void readTheLog() {
        QStringList shown;
        inAdvancedSettings([&shown](AdvancedSettingsWindow& settings) {
            SuperManagementWindow* super = openSuperManagement(settings);
            QVERIFY(super != nullptr);
            bool opened = false;
            whenModal<LogManagementWindow>(&opened, [&shown](LogManagementWindow& log) {
                QSignalSpy loaded(&log, &LogManagementWindow::entriesShown);
                QTest::mouseClick(named<QPushButton>(log, "logAll"), Qt::LeftButton);
                QVERIFY(loaded.wait());
                const QAbstractItemModel* model = named<QTableView>(log, "logList")->model();
                // The database stamps the entries with the real local time.
                for (int row = 0; row < model->rowCount(); ++row) {
                    QVERIFY(!model->index(row, 2).data().toString().isEmpty());
                    shown << modelRow(*model, row, 3, 4).join(u'|');
                }
            });
            QTest::mouseClick(named<QPushButton>(*super, "manageLogButton"), Qt::LeftButton);
            QVERIFY(opened);
            super->close();
            settings.reject();
        });
        // Newest first; nothing from before the log went on.
        const QString path = m_dir.path() + QStringLiteral("/五月借款.csv");
        QCOMPARE(shown, QStringList({QStringLiteral("导出表格|导出借款表格：") + path,
                                     QStringLiteral("还款登记|张三 于2024-05-17还款200元。"),
                                     QStringLiteral("添加借款|共 2 笔，借出500元，借入2000元"),
                                     QStringLiteral("修改设置|修改超级设置")}));
    }

    // The close button asks (关闭方式 empty); "退出程序" ends the event loop. The close was logged
    // and the ledger backed up with its help file.
    void closeAndExit() {
        QTimer::singleShot(1, m_main.get(), [this] {
            // The prompt comes once the backup, copied on a worker, is in place.
            m_main->close();
            ClosePromptWindow* prompt = nullptr;
            QTRY_VERIFY((prompt = m_main->findChild<ClosePromptWindow*>(
                             QStringLiteral("closePrompt"))) != nullptr);
            QTRY_VERIFY(prompt->isVisible());
            QVERIFY(named<QRadioButton>(*prompt, "exitChoice")->isChecked());
            QTest::mouseClick(named<QPushButton>(*prompt, "okButton"), Qt::LeftButton);
        });
        // A refused end fails the test instead of leaving it waiting.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(QApplication::exec(), 0);

        QCOMPARE(logTexts().last(), QStringLiteral("关闭账本|"));
        // What the program's end does after the loop: the window, then the running work and
        // the databases.
        m_main.reset();
        m_context->teardown();
        const QDir backups(m_dir.path() + QStringLiteral("/data_bak"));
        QCOMPARE(backups.entryList(QDir::Files, QDir::Name),
                 QStringList({LedgerBackup::fileName(kNow), LedgerBackup::helpFileName()}));
        QCOMPARE(readFileBytes(backups.filePath(LedgerBackup::helpFileName())),
                 LedgerBackup::helpFileBytes(m_context->folders()));
    }
};

QTEST_MAIN(JourneyTest)
#include "JourneyTest.moc"
