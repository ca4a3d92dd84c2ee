/*
 * Drives the bill import window from outside, through its buttons, tables and labels, over a real
 * ledger in a scratch directory. Each test builds its own Ledger, queues the answers the scripted
 * prompter will give, starts a reading or an import, and waits for the window's signal before
 * checking. Files are read in the background, so nothing about a preview may be checked before
 * that wait has ended. Messages and questions are collected in the prompter's shown list, file and
 * password dialogs in its asked records. The ledger is declared before the windows because they go
 * on using its context and prompter until they are destroyed.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

#include <memory>

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include "LoggedInLedger.h"
#include "Screenshot.h"
#include "core/import/ImportBillsController.h"
#include "core/import/ImportPreferences.h"
#include "core/import/ImportPreviewModel.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/records/ChoiceListFiles.h"
#include "core/text/Gb18030.h"
#include "support/BillFixtures.h"
#include "support/ForeignLock.h"
#include "ui/import/CategoryRulesWindow.h"
#include "ui/import/ColumnMappingWindow.h"
#include "ui/import/ImportBillsWindow.h"
#include "ui/import/ImportUndoWindow.h"
#include "ui/mainwin/MainWindow.h"

namespace {

// Finds a descendant by its object name and type, at any depth below the parent. The result is
// never null, so callers use it without a check, and it still belongs to its parent. The names are
// part of the contract with the windows: renaming a widget there breaks the lookup here.
template <typename T>
T* named(QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        // This aborts the whole test program, not just the running test, because a helper that
        // returns a value cannot leave the calling test the way QVERIFY does.
        qFatal("no child %s", name);
    }
    return child;
}

// Account 3 "家庭" with the log on and lists of categories, accounts and handlers.
struct Ledger : LoggedInLedger {
    Ledger() {
        // Without the log switched on, the tests that compare the last entry of logTexts() would
        // have nothing to read.
        enableLog();
        // The clock is fixed so that the time stored with an import is known beforehand: the list
        // of imports is expected to show exactly 2025-04-02 09:00:00.
        context.now = [] { return QDateTime(QDate(2025, 4, 2), QTime(9, 0)); };
        // Tests rely on what is in these lists and on what is not. 加油 and 招行卡 are picked from
        // them, while 运动 and 宠物 are left out on purpose so that the import has to offer them.
        // Adding those two here would make that question disappear.
        writeList(QStringLiteral("收支类别"),
                  QStringLiteral("餐饮\r\n日用品\r\n交通\r\n加油\r\n人情往来\r\n理财"));
        writeList(QStringLiteral("收支账户"), QStringLiteral("支付宝\r\n招行卡\r\n现金"));
        writeList(QStringLiteral("经手人"), QStringLiteral("小明\r\n小红"));
    }
    // Counts the stored records of account 3 straight from the database, past the list models and
    // their delayed reloading. A query that gives no row yields -1, which can never pass for a
    // real count, zero included.
    int records() {
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select count(*) as n from main_brov where userid = 3"));
        return rs.next() ? rs.integer(QStringLiteral("n")) : -1;
    }
};

// The window's preview of a file, waited for.
bool waitForPreview(ImportBillsWindow& window, const std::function<void()>& start) {
    // The spy is connected before the action starts. QSignalSpy::wait() only accepts a signal that
    // comes while it waits, so a preview shown before start() returns would end in a timeout and
    // false.
    QSignalSpy shown(&window, &ImportBillsWindow::previewShown);
    start();
    // Waits at most ten seconds, then also asks that the controller be idle, since the tests go on
    // to click buttons that are disabled while it works. Answers the action will need must be
    // queued before this helper is called.
    return shown.wait(10000) && !window.controller().isBusy();
}

// A month of made-up Alipay app rows (2023 layout, GB18030), as a user downloads it.
QByteArray alipayMonth() {
    // Plain UTF-8 literals keep the table readable; they are decoded field by field below and
    // encoded to GB18030 once at the end. The fields are later joined without quoting, so none of
    // them may contain a comma, which would shift the columns after it.
    struct Row {
        const char* time;
        const char* category;
        const char* counterparty;
        const char* item;
        const char* direction;
        const char* amount;
        const char* method;
        const char* status;
    };
    const Row rows[] = {
        {"2025-03-01 08:12:40", "餐饮美食", "瑞幸咖啡", "生椰拿铁", "支出", "15.90",
         "招商银行(9876)", "交易成功"},
        {"2025-03-01 12:30:02", "餐饮美食", "老乡鸡", "午餐套餐", "支出", "28.00", "余额宝",
         "交易成功"},
        {"2025-03-02 19:45:11", "日用百货", "盒马鲜生", "蔬菜水果", "支出", "86.34", "花呗",
         "交易成功"},
        {"2025-03-03 08:05:00", "交通出行", "上海地铁", "地铁出行", "支出", "4.00", "余额宝",
         "交易成功"},
        {"2025-03-03 21:10:33", "充值缴费", "中国移动", "话费充值", "支出", "50.00",
         "招商银行(9876)", "交易成功"},
        {"2025-03-04 07:50:27", "餐饮美食", "包子铺", "早餐", "支出", "7.50", "余额宝", "交易成功"},
        {"2025-03-05 20:00:00", "投资理财", "余额宝", "余额宝-单次转入", "不计收支", "2000.00",
         "招商银行(9876)", "交易成功"},
        {"2025-03-06 05:12:00", "投资理财", "余额宝", "余额宝-2025.03.05-收益发放", "不计收支",
         "0.41", "", "交易成功"},
        {"2025-03-06 13:14:15", "服饰装扮", "优衣库官方旗舰店", "纯棉T恤", "支出", "99.00", "花呗",
         "交易成功"},
        {"2025-03-08 10:20:30", "退款", "优衣库官方旗舰店", "退款-纯棉T恤", "不计收支", "99.00",
         "花呗", "退款成功"},
        {"2025-03-08 18:40:31", "餐饮美食", "好味面馆", "牛肉面", "不计收支", "26.00", "",
         "交易关闭"},
        {"2025-03-09 11:11:11", "转账红包", "王芳", "转账收款", "收入", "200.00", "", "交易成功"},
        {"2025-03-10 09:00:00", "交通出行", "滴滴出行", "快车", "支出", "23.70", "招商银行(9876)",
         "交易成功"},
        {"2025-03-12 15:30:00", "文化休闲", "万达影城", "电影票2张", "支出", "78.00", "花呗",
         "交易成功"},
        {"2025-03-14 19:05:45", "餐饮美食", "海底捞", "晚餐", "支出", "356.00", "招商银行(9876)",
         "交易成功"},
        {"2025-03-15 10:00:00", "信用借还", "花呗", "花呗主动还款-2025年02月账单", "不计收支",
         "612.30", "招商银行(9876)", "还款成功"},
        {"2025-03-16 16:22:10", "医疗健康", "大药房", "感冒药", "支出", "32.50", "余额宝",
         "交易成功"},
        {"2025-03-18 08:30:00", "其他", "中国石化加油站", "92号汽油", "支出", "300.00",
         "招商银行(9876)", "交易成功"},
        {"2025-03-20 12:00:00", "日用百货", "全家便利店", "饮料零食", "支出", "18.60", "余额宝",
         "交易成功"},
        {"2025-03-22 14:40:00", "住房物业", "物业管理处", "三月物业费", "支出", "420.00",
         "招商银行(9876)", "交易成功"},
        {"2025-03-25 09:15:00", "其他", "菜鸟驿站", "快递寄件", "支出", "12.00", "余额宝",
         "交易成功"},
        {"2025-03-28 20:20:20", "餐饮美食", "美团外卖", "黄焖鸡米饭", "支出", "24.80", "花呗",
         "交易成功"},
        {"2025-03-31 23:00:00", "转账红包", "李雷", "AA聚餐", "收入", "120.00", "", "交易成功"},
    };
    // The preamble states how many records follow, and %1 takes that from the table, here 23. The
    // two must agree, because the window adds a note to its label when the stated count differs
    // from the rows read. Adding a row therefore only means changing the 23 expected by the
    // screenshot test.
    QString text = QStringLiteral(
                       "---------------------------------------------------------------------------"
                       "---------\r\n"
                       "导出信息：\r\n姓名：李小明\r\n起始时间：[2025-03-01 00:00:00]    "
                       "终止时间：[2025-03-31 "
                       "23:59:59]\r\n共%1笔记录\r\n"
                       "------------------------支付宝支付科技有限公司  "
                       "电子客户回单------------------------\r\n"
                       "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/"
                       "付款方式,交易状态,交易订单号,"
                       "商家订单号,备注,\r\n")
                       .arg(std::size(rows));
    int n = 0;
    for (const Row& r : rows) {
        ++n;
        // The running number is padded to five digits, so row 1 ends in 00001 and row 23 in 00023.
        // That gives each trade its own order number.
        const QString id =
            QStringLiteral("20250300220014010100000%1").arg(n, 5, 10, QLatin1Char('0'));
        QString txid = id;
        // A refund carries the order number of its purchase plus a suffix. The purchase is taken
        // to be the row directly above: the refund is row 10, so it gets the number ending in
        // 00009 and then _0308, matching the 99.00 purchase in row 9. Putting a row between the
        // two would tie the refund to the wrong trade.
        if (QString::fromUtf8(r.category) == QStringLiteral("退款")) {
            txid = QStringLiteral("20250300220014010100000%1_0308")
                       .arg(n - 1, 5, 10, QLatin1Char('0'));
        }
        // Twelve fields in the order of the header's twelve columns, with a tab after the order
        // number and a lone tab for the merchant's number. The comma that closes the line matches
        // the one that closes the header.
        text += QStringList{QString::fromUtf8(r.time),
                            QString::fromUtf8(r.category),
                            QString::fromUtf8(r.counterparty),
                            QString(),
                            QString::fromUtf8(r.item),
                            QString::fromUtf8(r.direction),
                            QString::fromUtf8(r.amount),
                            QString::fromUtf8(r.method),
                            QString::fromUtf8(r.status),
                            txid + u'\t',
                            QString(u'\t'),
                            QString()}
                    .join(u',') +
                QStringLiteral(",\r\n");
    }
    return toGb18030(text);
}

}  // namespace

// The private slots are the test functions; Qt Test finds and runs them by itself. Nothing is kept
// in members, so the tests share no state and can be run singly or in another order.
class ImportBillsWindowTest : public QObject {
    Q_OBJECT
private slots:
    // A bill whose dates read either way asks once which way; "否" reads it again day first, and
    // the same file opened again is not asked about again.
    void ambiguousDatesAreAskedAboutOncePerFile() {
        Ledger ledger;
        ImportBillsWindow window(ledger.context, ledger.prompter);
        const QString path = billFixture(QStringLiteral("ambiguous.qif"));
        // Queued before the file is opened, because the question comes up during the reading that
        // waitForPreview starts.
        ledger.prompter.queueAnswer(QMessageBox::No);
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("账单中的日期既可以读作“月/日/年”，也可以读作“日/月/年”。\n"
                                "选“是”按“月/日/年”读取，选“否”按“日/月/年”读取。"));
        // The first record's date can be 1 February or 2 January. After 否 it is read day first,
        // giving 2025-02-01.
        QCOMPARE(window.controller().model().candidate(0).time,
                 QStringLiteral("2025-02-01 00:00:00"));

        // On the second opening the number of questions stays at one and no answer is queued. The
        // same record now comes out month first, as 2025-01-02, so the earlier 否 is not applied to
        // this reading.
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QCOMPARE(window.controller().model().candidate(0).time,
                 QStringLiteral("2025-01-02 00:00:00"));
    }

    // Another program holding the ledger: "撤销导入" returns at once with the window's commands
    // waiting, and the list of imports opens once the ledger is free.
    void importListIsReadOffTheWindowThread() {
        Ledger ledger;
        ImportBillsWindow window(ledger.context, ledger.prompter);
        ForeignLock other(ledger.dir.dataDir() + QStringLiteral("zb.brov"),
                          ForeignLock::Kind::Exclusive);
        // If the lock were not really held, the list could be read at once and the checks made
        // during the wait would prove nothing.
        QVERIFY(other.holding());
        QSignalSpy listShown(&window, &ImportBillsWindow::importListShown);
        named<QPushButton>(window, "undoImportsButton")->click();
        // These three checks run before the event loop gets a turn, so they show the state the
        // click itself leaves behind: busy, button disabled, no list window yet.
        QVERIFY(window.controller().isBusy());
        QVERIFY(!named<QPushButton>(window, "undoImportsButton")->isEnabled());
        QVERIFY(window.findChild<ImportUndoWindow*>() == nullptr);
        other.release();
        // Only after the release can the reading finish. The list then opens with no rows, as
        // nothing has been imported into this fresh ledger.
        QVERIFY(listShown.wait());
        QVERIFY(!window.controller().isBusy());
        QVERIFY(named<QPushButton>(window, "undoImportsButton")->isEnabled());
        QCOMPARE(
            named<QTableWidget>(*window.findChild<ImportUndoWindow*>(), "importList")->rowCount(),
            0);
    }

    // The toolbar button after 导出表格 opens the window; a chosen file fills the preview with
    // the bill's kind and count, badges and greyed rows.
    void toolbarOpensTheWindowAndAChosenFileIsPreviewed() {
        Ledger ledger;
        MainWindow main(ledger.context, ledger.prompter);
        named<QAction>(main, "importTool")->trigger();
        // The window is looked up as a child of the main window, which is how it is reached after
        // the toolbar action. With no file read yet there is nothing ticked, so importing must be
        // disabled.
        auto* window = main.findChild<ImportBillsWindow*>();
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QStringLiteral("导入账单"));
        QVERIFY(!named<QPushButton>(*window, "importButton")->isEnabled());

        // The path is queued first because the click asks for a file straight away and the
        // prompter answers from its queue.
        ledger.prompter.queueOpenFile(billFixture(QStringLiteral("alipay-2023-gb18030.csv")));
        QVERIFY(waitForPreview(*window,
                               [&] { named<QPushButton>(*window, "chooseFileButton")->click(); }));
        QCOMPARE(ledger.prompter.asked.size(), 1);
        QCOMPARE(ledger.prompter.asked[0].title, QStringLiteral("选择账单文件"));
        QCOMPARE(ledger.prompter.asked[0].filters,
                 QStringList(
                     {QStringLiteral("账单文件 (*.csv *.xlsx *.xls *.zip *.ofx *.qfx *.qif *.txt)"),
                      QStringLiteral("所有文件 (*)")}));
        QCOMPARE(named<QLabel>(*window, "formatLabel")->text(),
                 QStringLiteral("支付宝账单，共 9 笔"));
        auto* table = named<QTableView>(*window, "previewTable");
        QAbstractItemModel* model = table->model();
        // Row 5 is the closed trade. It stays in the preview with its badge and the skipped mark
        // instead of being dropped, so row numbers keep matching the order of the bill.
        QCOMPARE(model->rowCount(), 9);
        QCOMPARE(model->index(5, ImportPreviewModel::StatusColumn).data().toString(),
                 QStringLiteral("已关闭"));
        QVERIFY(model->index(5, 0).data(ImportPreviewModel::SkippedRole).toBool());
        // The badges add up to the nine rows: 4 + 2 + 1 + 1 + 1. Ticked by default are the four
        // new rows, the refund and the one to be confirmed, which makes 6; the neutral and closed
        // rows are left out.
        QCOMPARE(named<QLabel>(*window, "countsLabel")->text(),
                 QStringLiteral("新 4，不计收支 2，已关闭 1，退款 1，需确认 1；已选 6 笔"));
        QVERIFY(named<QPushButton>(*window, "importButton")->isEnabled());
    }

    // Edit a row, remember its category as a rule, import with one handler, the main list
    // reloads; the same file again offers nothing new; the undo takes the records away.
    void editRememberImportAgainAndUndo() {
        Ledger ledger;
        MainWindow main(ledger.context, ledger.prompter);
        // The list after an import shows every record (the main window read its settings when it
        // was made).
        ledger.context.settings().loadModeAfterAdding = QStringLiteral("aa");
        ImportBillsWindow window(ledger.context, ledger.prompter);
        // This import window is built by the test and not by the main window's toolbar action, so
        // the link that reloads the main list has to be made here. Without it the row counts
        // expected of the main list below would never be reached.
        QObject::connect(&window, &ImportBillsWindow::recordsChanged, &main,
                         [&] { main.controller().reloadAfterAdding(); });
        const QString path = billFixture(QStringLiteral("alipay-2023-gb18030.csv"));
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        QAbstractItemModel* model = named<QTableView>(window, "previewTable")->model();

        // Row 8 (中国石化加油站) is 需确认: given 加油 and remembered.
        const QModelIndex category = model->index(8, ImportPreviewModel::CategoryColumn);
        // Giving the row a category settles the doubt about it, so its badge turns from 需确认 to 新.
        // Its tick does not change, which is why the total below grows by one only for the closed
        // trade.
        QVERIFY(model->setData(category, QStringLiteral("加油")));
        QCOMPARE(model->index(8, ImportPreviewModel::StatusColumn).data().toString(),
                 QStringLiteral("新"));
        // The remember button works on the table's current row, so that row has to be made current
        // first; setData on the model does not move the selection.
        named<QTableView>(window, "previewTable")->setCurrentIndex(category);
        named<QPushButton>(window, "rememberButton")->click();
        // What was remembered is shown.
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral(
                     "已记住：交易对方或商品说明含“中国石化加油站”的记录，收支类别为“加油”。"));
        // Cleared so that shown.first() below is the message of the import and not the one about
        // the remembered rule.
        ledger.prompter.shown.clear();
        // The account of row 0 is changed by hand; the handler is chosen for all.
        QVERIFY(model->setData(model->index(0, ImportPreviewModel::AccountColumn),
                               QStringLiteral("招行卡")));
        named<QComboBox>(window, "handlerCombo")->setCurrentText(QStringLiteral("小明"));
        // The closed trade is ticked by hand: the user decides.
        QVERIFY(model->setData(model->index(5, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(named<QLabel>(window, "countsLabel")->text(),
                 QStringLiteral("新 5，不计收支 2，已关闭 1，退款 1；已选 7 笔"));

        // After storing, the window reads the bill again, and the wait ends with that second
        // preview. The checks that follow therefore see the state after the import, not the one
        // before.
        QVERIFY(
            waitForPreview(window, [&] { named<QPushButton>(window, "importButton")->click(); }));
        QCOMPARE(ledger.prompter.shown.first().title, QStringLiteral("Orlwen恭喜您："));
        QCOMPARE(ledger.prompter.shown.first().text, QStringLiteral("已导入 7 笔记录。"));
        QCOMPARE(ledger.records(), 7);
        QCOMPARE(ledger.logTexts().last(),
                 QStringLiteral("导入账单|alipay-2023-gb18030.csv，共 7 笔"));
        // The main list reloads in its own time, so the count is polled until it fits instead of
        // being compared once.
        QTRY_COMPARE(main.controller().model().rowCount(), 7);
        // Ordered by id, the two records come in the order of the bill: row 0 first, with the
        // account set by hand and the handler chosen for all, then row 8 with the category given
        // to it.
        RecordSet stored = ledger.context.ledgerDb().query(
            QStringLiteral("select lb, fl, ljr from main_brov where bs like '中国石化%' or bs like "
                           "'瑞幸%' order by id"));
        QVERIFY(stored.next());
        QCOMPARE(stored.text("fl") + stored.text("ljr"), QStringLiteral("招行卡小明"));
        QVERIFY(stored.next());
        QCOMPARE(stored.text("lb"), QStringLiteral("加油"));

        // The preview was read again: every row is known now and nothing is ticked.
        QCOMPARE(named<QLabel>(window, "countsLabel")->text(),
                 QStringLiteral("新 0，已导入 7，不计收支 2；已选 0 笔"));
        QVERIFY(!named<QPushButton>(window, "importButton")->isEnabled());

        // A new window remembers the rule and the card's account.
        ImportBillsWindow again(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(again, [&] {
            again.openFile(billFixture(QStringLiteral("alipay-2023-gb18030.csv")));
        }));
        // In the first window only row 0 had its account set by hand. Finding that account on row
        // 8 of a new window shows that the choice was kept for the card and not for the single
        // row.
        QCOMPARE(again.controller().model().candidate(8).category, QStringLiteral("加油"));
        QCOMPARE(again.controller().model().candidate(8).account, QStringLiteral("招行卡"));
        QCOMPARE(again.controller().model().tickedCount(), 0);

        // 撤销导入: the list of imports, a confirmation, the records gone, the list reloaded.
        QSignalSpy listShown(&window, &ImportBillsWindow::importListShown);
        named<QPushButton>(window, "undoImportsButton")->click();
        QVERIFY(listShown.wait());
        auto* undoWindow = window.findChild<ImportUndoWindow*>();
        QVERIFY(undoWindow != nullptr);
        QCOMPARE(undoWindow->windowTitle(), QStringLiteral("撤销导入"));
        auto* list = named<QTableWidget>(*undoWindow, "importList");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("2025-04-02 09:00:00"));
        QCOMPARE(list->item(0, 1)->text(), QStringLiteral("alipay-2023-gb18030.csv"));
        QCOMPARE(list->item(0, 2)->text(), QStringLiteral("7"));
        // One record was edited since: the question says how many go and how many stay;
        // 取消 keeps everything.
        QVERIFY(ledger.context.ledgerDb().execute(
            QStringLiteral("update main_brov set bs = '改过' where lb = '加油'")));
        ledger.prompter.queueAnswer(QMessageBox::Cancel);
        // A cancelled undo changes no records, so the wait is for undoAnswered and not for a new
        // preview. The count of 7 is checked after it to prove that nothing was deleted.
        QSignalSpy answered(&window, &ImportBillsWindow::undoAnswered);
        named<QPushButton>(*undoWindow, "undoImportButton")->click();
        QVERIFY(answered.wait());
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("这次导入的 7 笔记录中，有 1 笔在导入后被修改过，是否一并撤销？\n"
                                "选“是”删除全部 7 笔；选“否”只删除未修改的 6 笔，保留修改过的 1 "
                                "笔；选“取消”不撤销。"));
        QCOMPARE(ledger.prompter.shown.last().buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(ledger.records(), 7);

        // 否: the six records as imported go, the edited one stays under the import.
        const auto undoWith = [&](QMessageBox::StandardButton answer) {
            QSignalSpy shown(&window, &ImportBillsWindow::importListShown);
            named<QPushButton>(window, "undoImportsButton")->click();
            if (!shown.wait()) {
                return false;
            }
            // A list answered before is closed and on its way out; the new one is the last.
            undoWindow = window.findChildren<ImportUndoWindow*>().last();
            ledger.prompter.queueAnswer(answer);
            return waitForPreview(
                window, [&] { named<QPushButton>(*undoWindow, "undoImportButton")->click(); });
        };
        QVERIFY(undoWith(QMessageBox::No));
        QCOMPARE(
            ledger.prompter.lastText(),
            QStringLiteral("已撤销这次导入，删除了 6 笔记录，保留了 1 笔导入后修改过的记录。"));
        QCOMPARE(ledger.records(), 1);
        QCOMPARE(ledger.logTexts().last(),
                 QStringLiteral("撤销导入|alipay-2023-gb18030.csv，共 6 笔"));
        // The edited record is still stored, so its row stays 已导入 and the other six return to
        // their own badges: 4 + 1 + 2 + 1 + 1 makes nine. The ticks are back to the defaults, four
        // new rows and the refund, so the closed trade ticked by hand earlier is not counted.
        QCOMPARE(named<QLabel>(window, "countsLabel")->text(),
                 QStringLiteral("新 4，已导入 1，不计收支 2，已关闭 1，退款 1；已选 5 笔"));

        // 是 for the rest: the edited record goes too.
        QVERIFY(undoWith(QMessageBox::Yes));
        // The import stays in the list as long as one of its records is left, and its count is
        // what remains, 1, not the 7 first imported.
        QCOMPARE(named<QTableWidget>(*undoWindow, "importList")->item(0, 2)->text(),
                 QStringLiteral("1"));
        // This undo shows two messages, the question and then the result, so the question is the
        // last but one. It is asked even though no unchanged record is left.
        QCOMPARE(ledger.prompter.shown.at(ledger.prompter.shown.size() - 2).text,
                 QStringLiteral("这次导入的 1 笔记录中，有 1 笔在导入后被修改过，是否一并撤销？\n"
                                "选“是”删除全部 1 笔；选“否”只删除未修改的 0 笔，保留修改过的 1 "
                                "笔；选“取消”不撤销。"));
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("已撤销这次导入，删除了 1 笔记录。"));
        QCOMPARE(ledger.records(), 0);
        QCOMPARE(ledger.logTexts().last(),
                 QStringLiteral("撤销导入|alipay-2023-gb18030.csv，共 1 笔"));
        QTRY_COMPARE(main.controller().model().rowCount(), 0);
        // Back to the state before the import with one difference: the remembered rule survives
        // the undo, so row 8 is 新 at once. That gives five new rows where the first preview had
        // four and one to confirm.
        QCOMPARE(named<QLabel>(window, "countsLabel")->text(),
                 QStringLiteral("新 5，不计收支 2，已关闭 1，退款 1；已选 6 笔"));
    }

    // A preview read before another window (or copy of the program) imported the same bill: its
    // import stores only what is still missing and says how many rows it skipped.
    void stalePreviewSkipsRowsImportedMeanwhile() {
        Ledger ledger;
        const QString path = billFixture(QStringLiteral("alipay-2023-gb18030.csv"));
        // Both previews are read before either window imports, so each offers the same six rows by
        // default.
        ImportBillsWindow early(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(early, [&] { early.openFile(path); }));
        ImportBillsWindow other(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(other, [&] { other.openFile(path); }));
        // The other window imports two of the rows the early one offers.
        QAbstractItemModel* otherModel = named<QTableView>(other, "previewTable")->model();
        // All ticks are cleared first so that exactly rows 0 and 1 are imported, two of the six
        // that the early window still has ticked.
        named<QPushButton>(other, "tickNoneButton")->click();
        QVERIFY(otherModel->setData(otherModel->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(otherModel->setData(otherModel->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(waitForPreview(other, [&] { named<QPushButton>(other, "importButton")->click(); }));
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("已导入 2 笔记录。"));

        // The early window still shows all six as ticked. The check against stored records is made
        // at import time: 6 ticked less 2 already there leaves 4, and 2 + 4 gives the six records
        // counted below.
        QVERIFY(waitForPreview(early, [&] { named<QPushButton>(early, "importButton")->click(); }));
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("已导入 4 笔记录，跳过了 2 笔已导入过的记录。"));
        QCOMPARE(ledger.records(), 6);
    }

    // A category the ledger's list lacks is offered to be added to it at import.
    void categoriesOutsideTheListAreOfferedAtImport() {
        Ledger ledger;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("支付宝.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A short UTF-8 table without a preamble and with fewer columns than a full export. The
        // first category leads to one in the ledger's list, the other two do not.
        file.write(
            QStringLiteral("交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n"
                           "2025-03-01 10:00:00,餐饮美食,面馆,牛肉面,支出,18.00,交易成功,C1,\n"
                           "2025-03-02 10:00:00,运动户外,体育用品店,跳绳,支出,30.00,交易成功,C2,\n"
                           "2025-03-03 10:00:00,宠物,宠物店,猫粮,支出,60.00,交易成功,C3,\n")
                .toUtf8());
        // Closing writes out what is still buffered; the window opens the file by its path and
        // would otherwise see only part of it.
        file.close();
        ImportBillsWindow window(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        const ImportPreviewModel& model = window.controller().model();
        // A category outside the list marks its row for confirmation, but the row stays ticked,
        // since all three are imported below.
        QCOMPARE(model.candidate(1).status, CandidateStatus::NeedsReview);
        ledger.prompter.queueAnswer(QMessageBox::Yes);
        QVERIFY(
            waitForPreview(window, [&] { named<QPushButton>(window, "importButton")->click(); }));
        // The question comes before the result message, hence first(). The missing categories are
        // named in the order of the bill.
        QCOMPARE(ledger.prompter.shown.first().text,
                 QStringLiteral("以下收支类别不在收支类别列表中：运动、宠物\n"
                                "是否把它们加入收支类别列表？"));
        QCOMPARE(ledger.records(), 3);
        const QStringList list = ChoiceListFiles::listItems(
            ChoiceListFiles::readListText(ledger.context.dataDir(), ChoiceListFiles::kCategories)
                .text);
        // New categories are added at the end in the order they were named, and the entries
        // already there keep their places.
        QCOMPARE(list.mid(list.size() - 2), QStringList({"运动", "宠物"}));
        QCOMPARE(list.first(), QStringLiteral("餐饮"));
    }

    // A zipped bill with a password: asked for, asked again when wrong, then read.
    void aZippedBillAsksForItsPassword() {
        Ledger ledger;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("交易明细.zip"));
        {
            // The block ends before the window is created, so the archive is complete and its file
            // closed when it is read.
            const QByteArray csv =
                QStringLiteral(
                    "交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n"
                    "2025-03-01 10:00:00,餐饮美食,面馆,牛肉面,支出,18.00,交易成功,Z1,\n")
                    .toUtf8();
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QuaZip zip(&file);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QuaZipFile entry(&zip);
            // The checksum of the uncompressed data is computed beforehand because the encryption
            // of a zip entry needs it when the entry is opened, before any data has been written.
            const auto crc = static_cast<quint32>(crc32(
                0, reinterpret_cast<const Bytef*>(csv.constData()), static_cast<uInt>(csv.size())));
            QVERIFY(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("明细.csv")),
                               "8642", crc));
            entry.write(csv);
            entry.close();
            zip.close();
        }
        ImportBillsWindow window(ledger.context, ledger.prompter);
        // Answers are used in the order they were queued: the wrong password first, then the one
        // the entry was written with.
        ledger.prompter.queuePassword(QStringLiteral("1111"));
        ledger.prompter.queuePassword(QStringLiteral("8642"));
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        const auto asked = ledger.prompter.askedFor(ScriptedPrompter::Dialog::Password);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].title, QStringLiteral("输入密码"));
        QCOMPARE(asked[0].label, QStringLiteral("“交易明细.zip”有密码，请输入解压密码："));
        // The refusal is told in the label of the second request. That is why the list of messages
        // must still be empty at the end.
        QCOMPARE(asked[1].label,
                 QStringLiteral("密码不正确，请重新输入“交易明细.zip”的解压密码："));
        QCOMPARE(window.controller().model().rowCount(), 1);
        QCOMPARE(named<QLabel>(window, "formatLabel")->text(),
                 QStringLiteral("支付宝账单，共 1 笔"));
        QVERIFY(ledger.prompter.shown.isEmpty());
    }

    // A rule edited and another deleted in 分类规则, then used by the next import.
    void rulesAreEditedAndDeletedInTheRulesWindow() {
        Ledger ledger;
        ImportPreferences preferences;
        // Saved before the window is made, so that the window finds the rules on disk. Each is
        // matched as part of a name: 瑞幸 applies to row 0 of the bill and 石化 to row 8.
        preferences.rules = {
            {QStringLiteral("瑞幸"), std::nullopt, std::nullopt, QStringLiteral("咖啡"), QString()},
            {QStringLiteral("石化"), std::nullopt, std::nullopt, QStringLiteral("交通"),
             QString()}};
        QVERIFY(preferences.save(ledger.context.dataDir()));
        ImportBillsWindow window(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(window, [&] {
            window.openFile(billFixture(QStringLiteral("alipay-2023-gb18030.csv")));
        }));
        QCOMPARE(window.controller().model().candidate(0).category, QStringLiteral("咖啡"));
        named<QPushButton>(window, "rulesButton")->click();
        auto* rules = named<CategoryRulesWindow>(window, "categoryRulesWindow");
        auto* table = named<QTableWidget>(*rules, "rulesTable");
        QCOMPARE(table->rowCount(), 2);
        // 石化 becomes 加油 with an account; 瑞幸 is deleted.
        table->item(1, 3)->setText(QStringLiteral("加油"));
        table->item(1, 4)->setText(QStringLiteral("招行卡"));
        // The row is made both current and selected, so the delete button has its target either
        // way.
        table->setCurrentCell(0, 0);
        table->selectRow(0);
        named<QPushButton>(*rules, "deleteButton")->click();
        QCOMPARE(table->rowCount(), 1);
        // Saving reads the open bill again with the new rules, so the wait is for a fresh preview.
        // Row 0 has lost its rule and falls back to the category derived from the bill, 餐饮.
        QVERIFY(waitForPreview(window, [&] { named<QPushButton>(*rules, "saveButton")->click(); }));
        const ImportPreviewModel& model = window.controller().model();
        QCOMPARE(model.candidate(0).category, QStringLiteral("餐饮"));
        QCOMPARE(model.candidate(8).category, QStringLiteral("加油"));
        QCOMPARE(model.candidate(8).account, QStringLiteral("招行卡"));
        // Remembered for the next window too.
        const ImportPreferences saved = ImportPreferences::load(ledger.context.dataDir());
        QCOMPARE(saved.rules.size(), 1);
        QCOMPARE(saved.rules[0].account, QStringLiteral("招行卡"));
    }

    // A click anywhere in a tick cell, not only on its box, ticks or unticks the row.
    void tickCellTogglesByAClickAnywhereInIt() {
        Ledger ledger;
        ImportBillsWindow window(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(window, [&] {
            window.openFile(billFixture(QStringLiteral("alipay-2023-gb18030.csv")));
        }));
        window.show();
        // The cell's rectangle is only meaningful once the window is on screen and its table laid
        // out, so this wait must come before visualRect().
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* table = named<QTableView>(window, "previewTable");
        const ImportPreviewModel& model = window.controller().model();
        const QRect cell = table->visualRect(table->model()->index(0, 0));
        QVERIFY(model.candidate(0).ticked);
        // Near the cell's right edge, away from the box.
        const QPoint edge(cell.right() - 2, cell.center().y());
        // The click goes to the viewport because visualRect() gives viewport coordinates; sent to
        // the table itself, the position would be off by its headers.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, edge);
        QVERIFY(!model.candidate(0).ticked);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, edge);
        QVERIFY(model.candidate(0).ticked);
        // A double click toggles twice, never three times.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(model.candidate(0).ticked, true);
    }

    // A dropped file is read like a chosen one; a file that is no bill is refused with its
    // reason and nothing is offered.
    void droppedFilesAndBadFiles() {
        Ledger ledger;
        ImportBillsWindow window(ledger.context, ledger.prompter);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(billFixture(QStringLiteral("wechat.xlsx")))});
        window.show();
        QVERIFY(waitForPreview(window, [&] {
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            // The event starts out refused, so a later isAccepted() can only be the window's own
            // doing.
            enter.ignore();
            // QWidget::event() is protected but QObject::event() is public. Calling through the
            // base reference is allowed and still reaches the window's own handler, as the
            // function is virtual.
            static_cast<QObject&>(window).event(&enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            static_cast<QObject&>(window).event(&drop);
        }));
        QCOMPARE(named<QLabel>(window, "formatLabel")->text(),
                 QStringLiteral("微信支付账单，共 6 笔"));

        // A refused file ends in previewShown too, now with an empty model. The six rows of the
        // bill shown before must be gone, so that they cannot be imported under the name of the
        // bad file.
        QVERIFY(waitForPreview(
            window, [&] { window.openFile(billFixture(QStringLiteral("zip-bomb.xlsx"))); }));
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("无法识别的账单文件：解压后过大，疑似压缩炸弹"));
        QCOMPARE(window.controller().model().rowCount(), 0);
        QVERIFY(!named<QPushButton>(window, "importButton")->isEnabled());
    }

    // A table of unknown columns asks which column is which, with a guess from the names; the
    // answer is remembered for the next file with the same columns.
    void unknownColumnsAreMappedOnceAndRemembered() {
        Ledger ledger;
        ImportBillsWindow window(ledger.context, ledger.prompter);
        const QString path = billFixture(QStringLiteral("generic.csv"));
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        // previewShown also comes when the columns are unknown, and by then the mapping window is
        // open. It is a child of the import window and is found there by its type.
        auto* mapping = window.findChild<ColumnMappingWindow*>();
        QVERIFY(mapping != nullptr);
        QCOMPARE(mapping->windowTitle(), QStringLiteral("设置账单的列"));
        QCOMPARE(mapping->combo(BillField::Time)->currentText(), QStringLiteral("日期"));
        QCOMPARE(mapping->combo(BillField::Amount)->currentText(), QStringLiteral("金额"));
        QCOMPARE(mapping->combo(BillField::Item)->currentText(), QStringLiteral("说明"));
        QCOMPARE(mapping->combo(BillField::Counterparty)->currentText(), QStringLiteral("对方"));
        // Without a time the mapping is refused.
        mapping->combo(BillField::Time)->setCurrentIndex(0);
        named<QPushButton>(*mapping, "okButton")->click();
        QCOMPARE(ledger.prompter.lastText(),
                 QStringLiteral("请至少指出交易时间和金额（或收入金额、支出金额）所在的列！"));
        // A refused mapping leaves its window open with the other choices kept, so only the time
        // has to be set again.
        QVERIFY(mapping->isVisible());
        mapping->combo(BillField::Time)->setCurrentText(QStringLiteral("日期"));
        QVERIFY(waitForPreview(window, [&] { named<QPushButton>(*mapping, "okButton")->click(); }));
        QCOMPARE(named<QLabel>(window, "formatLabel")->text(), QStringLiteral("表格账单，共 3 笔"));
        // An amount ends up in expense or in income depending on the row: 25.0 went out in the
        // first, 12.0 came in with the second.
        QCOMPARE(window.controller().model().candidate(0).expense, 25.0);
        QCOMPARE(window.controller().model().candidate(1).income, 12.0);

        // Another window on the same ledger skips the question, so the mapping is kept outside the
        // window that asked for it.
        ImportBillsWindow again(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(again, [&] { again.openFile(path); }));
        QVERIFY(again.findChild<ColumnMappingWindow*>() == nullptr);
        QCOMPARE(again.controller().model().rowCount(), 3);
    }

    // A bill that says it holds more rows than are read is shown with a warning.
    void countThatDiffersIsWarned() {
        Ledger ledger;
        QTemporaryDir dir;
        QByteArray bytes = billFixtureBytes(QStringLiteral("alipay-2023-gb18030.csv"));
        // The fixture is raw GB18030, so both the searched text and its replacement are encoded
        // the same way first. Only the stated count changes, from 9 to 10; the nine rows stay as
        // they are, and the label has to name both numbers.
        bytes.replace(toGb18030(QStringLiteral("共9笔记录")),
                      toGb18030(QStringLiteral("共10笔记录")));
        const QString path = dir.filePath(QStringLiteral("bill.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ImportBillsWindow window(ledger.context, ledger.prompter);
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        QCOMPARE(named<QLabel>(window, "formatLabel")->text(),
                 QStringLiteral("支付宝账单，共 10 笔（读到 9 笔，与账单所记不符）"));
    }

    // A QIF file whose dates read both ways asks once; "否" reads day first.
    void ambiguousQifDatesAreAsked() {
        Ledger ledger;
        ImportBillsWindow window(ledger.context, ledger.prompter);
        ledger.prompter.queueAnswer(QMessageBox::No);
        // Waits like waitForPreview but without asking whether the controller is idle afterwards.
        QSignalSpy shown(&window, &ImportBillsWindow::previewShown);
        window.openFile(billFixture(QStringLiteral("ambiguous.qif")));
        QVERIFY(shown.wait(10000));
        QCOMPARE(ledger.prompter.shown.size(), 1);
        QVERIFY(ledger.prompter.lastText().contains(QStringLiteral("日/月/年")));
        QCOMPARE(window.controller().model().candidate(0).time,
                 QStringLiteral("2025-02-01 00:00:00"));
    }

    // A month of Alipay rows as the user sees them (under Xvfb with ORLWEN_SCREENSHOT_DIR set).
    void screenshotOfAMonth() {
        Ledger ledger;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("支付宝交易明细(20250301-20250331).csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(alipayMonth());
        file.close();
        ImportBillsWindow window(ledger.context, ledger.prompter);
        // Shown before the file is read, so the picture is taken of a window that has been laid
        // out and filled while visible.
        window.show();
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        // The same 23 as in the bill's preamble, with no note about a difference, so all the
        // made-up rows were read.
        QCOMPARE(named<QLabel>(window, "formatLabel")->text(),
                 QStringLiteral("支付宝账单，共 23 笔"));
        named<QComboBox>(window, "handlerCombo")->setCurrentText(QStringLiteral("小明"));
        saveScreenshot(window, QStringLiteral("import-bills-preview"));
    }

    // A bank statement whose repayments and moves to the holder's own accounts are greyed and
    // left unticked (under Xvfb with ORLWEN_SCREENSHOT_DIR set).
    void screenshotOfAStatementWithRepayments() {
        Ledger ledger;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("工商银行明细.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three lines about the card come before the column names and have to be passed over.
        // Amounts are quoted because of their thousands separators: without the quotes 1,234.56
        // would split into two fields. Rows 1 to 3 are repayments, one of them on the income side,
        // and row 4 goes to the same name as the 户名 line.
        file.write(toGb18030(
            QStringLiteral("明细查询文件下载,\n卡号: 6222020000009999,\n户名: 李小明,\n"
                           "交易日期,摘要,交易场所,记账金额(收入),记账金额(支出),余额,对方户名,\n"
                           "2025-04-01,消费,永辉超市,,\"88.00\",\"5,000.00\",永辉超市,\n"
                           "2025-04-02,自动还款,,,\"1,234.56\",\"3,765.44\",,\n"
                           "2025-04-03,人民币自动转帐还款,,\"1,234.56\",,\"0.00\",,\n"
                           "2025-04-04,消费,(特约)掌上生活还款,,\"300.00\",\"3,465.44\",,\n"
                           "2025-04-05,转账,,,\"500.00\",\"2,965.44\",李小明,\n"
                           "2025-04-06,工资,,\"8,000.00\",,\"10,965.44\",某某公司,\n"
                           "2025-04-07,消费,支付宝-美团外卖,,\"23.50\",\"10,941.94\",美团,\n")));
        file.close();
        ImportBillsWindow window(ledger.context, ledger.prompter);
        window.show();
        QVERIFY(waitForPreview(window, [&] { window.openFile(path); }));
        const ImportPreviewModel& model = window.controller().model();
        QCOMPARE(model.rowCount(), 7);
        // These four rows are neither income nor spending. They must carry the neutral status and
        // the skipped mark that greys them.
        for (int row : {1, 2, 3, 4}) {
            QCOMPARE(model.candidate(row).status, CandidateStatus::Neutral);
            QVERIFY(model.index(row, 0).data(ImportPreviewModel::SkippedRole).toBool());
        }
        // Of the three rows that are not neutral, 0, 5 and 6, two are ticked. The total also
        // guards against one of the four repayments or transfers being ticked by mistake.
        QCOMPARE(model.tickedCount(), 2);
        saveScreenshot(window, QStringLiteral("import-bank-statement-repayments"));
    }
};

// Creates the application object that widgets need and runs the test slots. The class is declared
// in a source file and not in a header, so the code moc generates for it has to be included after
// it.
QTEST_MAIN(ImportBillsWindowTest)
#include "ImportBillsWindowTest.moc"
