/*
 * Drives the change history window, the Ctrl+Z shortcut and the log window's button that opens the
 * history. The changes are made with the core functions for saving, editing, deleting, lending and
 * importing, which leave a history entry with the rows they touched. The tests read the window's
 * two tables back as joined text. Lists load and reverts finish after the click that starts them,
 * so signals are awaited before comparing. Answers to questions are queued in the prompter
 * beforehand, and its record of shown texts is checked afterwards.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include "LoggedInLedger.h"
#include "Screenshot.h"
#include "core/history/ChangeHistory.h"
#include "core/history/ChangeRevert.h"
#include "core/import/ImportLedger.h"
#include "core/loans/LoanBatch.h"
#include "core/loans/LoanRepayments.h"
#include "core/oplog/OperationLog.h"
#include "core/recordlist/RecordDeletion.h"
#include "core/records/RecordBatch.h"
#include "core/records/RecordEdit.h"
#include "core/startup/LedgerEvents.h"
#include "core/store/Database.h"
#include "ui/history/ChangeHistoryWindow.h"
#include "ui/history/ChangeUndoShortcut.h"
#include "ui/history/RevertQuestion.h"
#include "ui/oplog/LogManagementWindow.h"

namespace {

// Has to be the account that the ledger is logged in with: some core calls take the account from
// the context, others are given this id, and the window lists the changes of one account.
constexpr int kUser = 3;

// Account 3 "家庭" after a month of everyday use: meals and wages entered, a record corrected,
// a mistaken entry deleted, a loan lent and partly repaid, an Alipay bill imported. Each change
// is dated on its own day of May 2024 ("now" is 2024-05-31 21:00).
struct Ledger : LoggedInLedger {
    Ledger() {
        // The revert test reads the last line of the operation log, so the log has to be on.
        enableLog();
        context.now = [] { return QDateTime(QDate(2024, 5, 31), QTime(21, 0)); };
    }
    Database& db() { return context.ledgerDb(); }

    // Dates the newest entry.
    void dated(const char* time) {
        // Changes the entry with the highest id, so it has to be called right after the change it
        // dates and before the next one is made.
        QVERIFY(
            db().execute("update history_brov set addtime = ? where id = (select max(id) "
                         "from history_brov)",
                         {QString::fromUtf8(time)}));
    }
    qint64 lastRecord() {
        RecordSet rs = db().query("select max(id) from main_brov");
        // An SQL max() returns one row even for an empty table, so the number says nothing about
        // whether a record exists.
        return rs.next() ? rs.integerAt(0) : 0;
    }
    int records() {
        RecordSet rs = db().query("select count(*) from main_brov");
        // -1 cannot be mistaken for a count if the query gives no row.
        return rs.next() ? static_cast<int>(rs.integerAt(0)) : -1;
    }

    // Makes ten changes in the order of their dates: five batches, an edit, a deletion, a loan, a
    // repayment and an import. The tests rely on that number, on the six kinds among them and on
    // the record ids, so an added change means new expected values.
    void fillMonth() {
        // A row holds category, income, expense, account, member and remark, with the amounts as
        // typed text and an empty text for the side not used.
        const struct {
            const char* time;
            QList<EntryRow> rows;
        } batches[] = {
            {"2024-05-01 08:10:00",
             {{"早餐", "", "12", "微信钱包", "自己", "豆浆油条"},
              {"地铁公交", "", "4", "公交卡", "自己", ""}}},
            {"2024-05-05 12:30:00", {{"午餐", "", "38.5", "支付宝", "自己", "和同事一起吃午饭"}}},
            {"2024-05-10 09:00:00", {{"工资", "8500", "", "工商银行卡", "自己", "4月工资"}}},
            {"2024-05-12 18:40:00",
             {{"买菜", "", "56.8", "微信钱包", "老婆", "周末买菜"},
              {"水果零食", "", "23", "微信钱包", "老婆", ""},
              {"日用品", "", "45.9", "支付宝", "老婆", "洗衣液"}}},
            {"2024-05-18 20:00:00", {{"话费网费", "", "99", "支付宝", "自己", "宽带续费"}}},
        };
        for (const auto& batch : batches) {
            QVERIFY(RecordBatch::saveAndLog(context, QString::fromUtf8(batch.time), batch.rows)
                        .committed);
            // Dates this batch's entry before the next batch adds a newer one.
            dated(batch.time);
        }
        // The five batches hold 2 + 1 + 1 + 3 + 1 = 8 records, so this is 8 - 3 = 5, the id that
        // the row test expects. It needs a fresh ledger with consecutive ids.
        const qint64 shopping = lastRecord() - 3;  // the first record of the fourth batch
        // Changes the expense from 56.8 to 65.8 and the remark. logText() takes old and new
        // income, then old and new expense, and its wording becomes the entry's details.
        QVERIFY(RecordEdit::update(
            db(), kUser, QString::number(shopping),
            {"2024-05-12 18:40:00", "买菜", "0", "65.8", "微信钱包", "老婆", "周末买菜（改金额）"},
            RecordEdit::logText("0", "0", "56.8", "65.8")));
        dated("2024-05-18 21:10:00");
        // Deletes record 8, the 99 yuan for 话费网费. The batch that added it keeps its own entry.
        QVERIFY(RecordDeletion::deleteRecords(db(), kUser, {lastRecord()}));
        dated("2024-05-19 10:05:00");
        QVERIFY(LoanBatch::saveAndLog(context, "2024-05-20 00:00:00",
                                      {{"张伟", "", "借出", "2000", "工商银行卡", "装修周转"}})
                    .committed);
        dated("2024-05-20 19:30:00");
        RecordSet loan = db().query("select max(id) from jk_main");
        QVERIFY(loan.next());
        const qint64 loanId = loan.integerAt(0);
        // Lets go of the finished query before the repayment below writes to the database.
        loan = RecordSet();
        // Changes two rows in one entry: the loan's open amount goes from 2000 to 1500, and the
        // repayment itself is added.
        QVERIFY(LoanRepayments::registerAndLog(
                    context, loanId, {"2024-05-28 10:00:00", 500, "微信钱包", "先还一部分"})
                    .done);
        dated("2024-05-28 10:02:00");
        ImportCandidates bill(12);
        for (int i = 0; i < bill.size(); ++i) {
            // The days run from 15 to 26, so the number has two digits without padding.
            bill[i].time = QStringLiteral("2024-05-%1 12:00:00").arg(i + 15);
            bill[i].category = i % 2 == 0 ? QStringLiteral("餐饮") : QStringLiteral("交通");
            bill[i].account = QStringLiteral("支付宝");
            bill[i].expense = 15 + i;
            bill[i].remark = i % 2 == 0 ? QStringLiteral("瑞幸咖啡") : QStringLiteral("滴滴出行");
            // A different key for each line, so that none of the twelve passes for a repeat of
            // another.
            bill[i].billKey = QStringLiteral("alipay:%1").arg(i);
        }
        QVERIFY(ImportLedger::storeAndLog(context, "支付宝交易明细(20240501-20240530).csv", "自己",
                                          bill)
                    .committed);
        dated("2024-05-30 22:15:00");
    }
};

// Finds the window's widgets once by object name. The window owns them, so a View must not be used
// after its window is gone. A name that does not match leaves a null pointer.
struct View {
    explicit View(QWidget& window)
        : from(window.findChild<QDateEdit*>("historyFrom")),
          to(window.findChild<QDateEdit*>("historyTo")),
          kind(window.findChild<QComboBox*>("historyKind")),
          search(window.findChild<QPushButton*>("historySearch")),
          all(window.findChild<QPushButton*>("historyAll")),
          revert(window.findChild<QPushButton*>("historyRevert")),
          list(window.findChild<QTableView*>("historyList")),
          rows(window.findChild<QTableView*>("historyRows")),
          status(window.findChild<QLabel*>("historyStatus")) {}

    // "kind|details|rows|state" of every change, top to bottom.
    QStringList entries() const {
        QStringList texts;
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            // Column 0 is left out. An entry that has not been reverted has an empty state, so its
            // text ends with a bar.
            for (int column = 1; column < model->columnCount(); ++column) {
                cells << model->index(row, column).data().toString();
            }
            texts << cells.join(u'|');
        }
        return texts;
    }
    QStringList rowTexts() const {
        QStringList texts;
        const QAbstractItemModel* model = rows->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            // Starts at column 0, unlike entries(), because the table name stands there:
            // "收支记录|5|修改|...".
            for (int column = 0; column < model->columnCount(); ++column) {
                cells << model->index(row, column).data().toString();
            }
            texts << cells.join(u'|');
        }
        return texts;
    }
    // Looks for the kind in column 1 from the top, so of several entries of one kind it gives the
    // newest. Returns -1 if there is none.
    int rowOf(const QString& name) const {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 1).data().toString() == name) {
                return row;
            }
        }
        return -1;
    }

    QDateEdit* from;
    QDateEdit* to;
    QComboBox* kind;
    QPushButton* search;
    QPushButton* all;
    QPushButton* revert;
    QTableView* list;
    QTableView* rows;
    QLabel* status;
};

}  // namespace

// Each test makes its own ledger, and the revert test makes one per case, because a revert changes
// both the records and the history.
class ChangeHistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The month's changes newest first with their wording; the rows of the selected one below.
    void listsTheChangesNewestFirstWithTheirRows() {
        Ledger ledger;
        ledger.fillMonth();
        ChangeHistoryWindow window(ledger.context, ledger.prompter);
        QSignalSpy shown(&window, &ChangeHistoryWindow::entriesShown);
        QSignalSpy rowsShown(&window, &ChangeHistoryWindow::rowsShown);
        window.resize(900, 560);
        window.show();
        QVERIFY(shown.wait());
        const View view(window);
        // The details are fixed when the change is made: the batch of three still reads -125.7
        // (56.8 + 23 + 45.9) although its first record was corrected to 65.8 later.
        QCOMPARE(
            view.entries(),
            (QStringList{"导入账单|支付宝交易明细(20240501-20240530).csv，共 12 笔|12|",
                         "还款登记|张伟 于2024-05-28还款500元。|2|",
                         "添加借款|共 1 笔，借出2000元，借入0元|1|", "删除记录|共删除了1个记录|1|",
                         "修改收支|原收入：0元，改成收入：0元；原支出：56.8元，改成支出：65.8|1|",
                         "添加收支|共 1 笔，+0元，-99元|1|", "添加收支|共 3 笔，+0元，-125.7元|3|",
                         "添加收支|共 1 笔，+8500元，-0元|1|", "添加收支|共 1 笔，+0元，-38.5元|1|",
                         "添加收支|共 2 笔，+0元，-16元|2|"}));
        QCOMPARE(view.status->text(), QStringLiteral("共 10 次修改（最新的在最上面）"));
        // The rows arrive after the entries, so the compare is retried until the twelve imported
        // records are there.
        QTRY_COMPARE(view.rowTexts().size(), 12);  // the newest is selected
        QVERIFY(view.revert->isEnabled());

        view.list->selectRow(view.rowOf("修改收支"));
        // Only fields that changed are listed. The income stayed at 0 and is not mentioned.
        QTRY_COMPARE(view.rowTexts(),
                     QStringList{QStringLiteral("收支记录|5") +
                                 "|修改|支出：56.8 → 65.8，备注：周末买菜 → 周末买菜（改金额）"});
        view.list->selectRow(view.rowOf("还款登记"));
        QTRY_COMPARE(view.rowTexts().size(), 2);
        // The loan's id is not fixed by the test, so just the two ends of the text are compared.
        QVERIFY(view.rowTexts().at(0).startsWith("借款|"));
        QVERIFY(view.rowTexts().at(0).endsWith("|修改|未还：2000 → 1500"));
        QVERIFY(view.rowTexts().at(1).contains("|添加|对方：张伟，借款编号："));
        view.list->selectRow(view.rowOf("删除记录"));
        // Rows of the entry selected before may still be showing, so this waits for the word 删除
        // and not merely for some row.
        QTRY_VERIFY(!view.rowTexts().isEmpty() && view.rowTexts().at(0).contains("|删除|"));
        QVERIFY(view.rowTexts().at(0).contains("类别：话费网费，收入：0，支出：99"));
        saveScreenshot(window, "change-history");
    }

    // Searched by days and kind; 全部 lists every change again.
    void searchesByDayAndKind() {
        Ledger ledger;
        ledger.fillMonth();
        ChangeHistoryWindow window(ledger.context, ledger.prompter);
        QSignalSpy shown(&window, &ChangeHistoryWindow::entriesShown);
        // The list loads without the window being shown.
        QVERIFY(shown.wait());
        const View view(window);
        QCOMPARE(view.kind->count(), 7);  // 全部 and the six kinds used
        view.kind->setCurrentText("添加收支");
        view.from->setDate(QDate(2024, 5, 5));
        view.to->setDate(QDate(2024, 5, 12));
        view.search->click();
        QVERIFY(shown.wait());
        // The batches of 5, 10 and 12 May. The last was made at 18:40, so the end date includes
        // its whole day.
        QCOMPARE(view.entries().size(), 3);
        view.kind->setCurrentIndex(0);
        view.from->setDate(QDate(2024, 5, 19));
        view.to->setDate(QDate(2024, 5, 20));
        view.search->click();
        QVERIFY(shown.wait());
        // The deletion on the 19th and the loan on the 20th. The edit of the 18th at 21:10 falls
        // outside.
        QCOMPARE(view.entries().size(), 2);
        view.all->click();
        QVERIFY(shown.wait());
        // The dates chosen above no longer narrow the list.
        QCOMPARE(view.entries().size(), 10);
    }

    // 撤销这次修改 on a batch one of whose records was edited since: the question, each answer,
    // then the list and the main window's records reload.
    void revertAsksAboutRowsChangedSince() {
        // Undoing a batch removes its records, so recordsLeft falls as more of it is undone. A
        // null told means that no message follows the question.
        const struct {
            int answer;       // the button chosen: 仍然撤销, 只撤销未改动的, 取消
            int recordsLeft;  // of the batch's 3
            const char* told;
        } cases[] = {
            {0, 0, "已撤销这次修改，共恢复 3 笔。"},
            {1, 1, "已撤销这次修改，共恢复 2 笔；之后又被修改过的 1 笔保持不变。"},
            {2, 3, nullptr},
        };
        for (const auto& c : cases) {
            Ledger ledger;
            QVERIFY(RecordBatch::save(ledger.db(), kUser, "2024-05-12 18:40:00",
                                      {{"买菜", "", "56.8", "微信钱包", "老婆", ""},
                                       {"水果零食", "", "23", "微信钱包", "老婆", ""},
                                       {"日用品", "", "45.9", "支付宝", "老婆", ""}})
                        .committed);
            // Edits the third record, 日用品, from 45.9 to 49.9. That makes it the one row of the
            // batch changed since.
            QVERIFY(RecordEdit::update(
                ledger.db(), kUser, QString::number(ledger.lastRecord()),
                {"2024-05-12 18:40:00", "日用品", "0", "49.9", "支付宝", "老婆", ""}));
            ChangeHistoryWindow window(ledger.context, ledger.prompter);
            QSignalSpy shown(&window, &ChangeHistoryWindow::entriesShown);
            QSignalSpy finished(&window, &ChangeHistoryWindow::revertFinished);
            QSignalSpy reloads(&ledger.context.ledgerEvents(), &LedgerEvents::recordsChanged);
            window.resize(900, 400);
            window.show();
            QVERIFY(shown.wait());
            const View view(window);
            view.list->selectRow(view.rowOf("添加收支"));
            // The answer is the index of the button in the captions checked below, and it has to
            // be queued before the click that brings up the question.
            ledger.prompter.queueChoice(c.answer);
            view.revert->click();
            // revertFinished also comes when the user cancels, so this wait serves all three
            // cases.
            QVERIFY(finished.wait());
            QVERIFY2(!ledger.prompter.shown.isEmpty(), qPrintable(view.status->text()));
            QCOMPARE(ledger.prompter.shown.at(0).text, QStringLiteral("其中 1 笔之后又被修改过："));
            QCOMPARE(ledger.prompter.shown.at(0).captions,
                     QStringList({"仍然撤销", "只撤销未改动的", "取消"}));
            QCOMPARE(ledger.records(), c.recordsLeft);
            // After a cancel the question stays the only message, nothing is reloaded and all
            // three records remain, so the checks of a finished revert are skipped.
            if (c.told == nullptr) {
                QCOMPARE(ledger.prompter.shown.size(), 1);
                QCOMPARE(reloads.size(), 0);
                continue;
            }
            QCOMPARE(ledger.prompter.lastText(), QString::fromUtf8(c.told));
            QVERIFY(shown.wait());  // the list reloads: the revert on top, the batch undone
            // The revert is itself recorded as a change, which puts it at the top of the list.
            QCOMPARE(view.entries().at(0).section(u'|', 0, 0), ChangeRevert::kKind);
            // Field 3 is the state column.
            QCOMPARE(view.entries().at(view.rowOf("添加收支")).section(u'|', 3), "已撤销");
            if (c.answer == 1) {
                saveScreenshot(window, "change-history-reverted");
            }
            QTRY_COMPARE(reloads.size(), 1);
            // The revert is written to the operation log too, as its last line.
            QCOMPARE(ledger.logTexts().last().section(u'|', 0, 0), ChangeRevert::kKind);
        }
    }

    // Ctrl+Z reverts the newest change of this session after asking, and the list reloads;
    // a change before the login is not the session's.
    void ctrlZRevertsTheNewestChangeOfTheSession() {
        Ledger ledger;
        // Saved before the shortcut object exists, so this change lies before the start of the
        // session.
        QVERIFY(RecordBatch::save(ledger.db(), kUser, "2024-05-01 08:00:00",
                                  {{"早餐", "", "12", "", "", ""}})
                    .committed);
        QWidget mainWindow;
        int reloads = 0;
        // Of the callbacks only the reload matters here: it counts how often the main window would
        // be told to refresh. The others do nothing.
        const LaunchContext launch{ledger.context,
                                   ledger.prompter,
                                   &mainWindow,
                                   nullptr,
                                   [&reloads] { ++reloads; },
                                   [] {},
                                   [](const ChartClicks::RecordsAsk&) {}};
        auto* undo = new ChangeUndoShortcut(launch, &mainWindow);
        QSignalSpy ready(undo, &ChangeUndoShortcut::ready);
        QSignalSpy finished(undo, &ChangeUndoShortcut::undoFinished);
        mainWindow.show();
        // The session's starting point is known once ready arrives. A change made earlier might
        // not count as the session's.
        QVERIFY(ready.wait());

        // The only change so far is older than the session, so the user is told and the record
        // stays.
        undo->undoNewest();
        QVERIFY(finished.wait());
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("本次登录以来没有可以撤销的修改。"));
        QCOMPARE(ledger.records(), 1);

        QVERIFY(RecordDeletion::deleteRecords(ledger.db(), kUser, {ledger.lastRecord()}));
        QTest::keyClick(&mainWindow, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(finished.wait());
        // Entry 2 is the deletion, after the batch as entry 1. The question is still the last
        // text, so no message follows a successful undo.
        QCOMPARE(ledger.prompter.lastText(),
                 RevertQuestion::confirmText(ChangeHistory::entry(ledger.db(), kUser, 2)));
        // The deletion left 0 records, and undoing it brings the one back. No answer was queued,
        // so the prompter's default agreed to the question.
        QCOMPARE(ledger.records(), 1);
        // Exactly one reload: the attempt that found nothing to undo did not cause any.
        QTRY_COMPARE(reloads, 1);
    }

    // The operation-log window opens the change history with its button.
    void theLogWindowOpensTheChangeHistory() {
        Ledger ledger;
        LogManagementWindow logs(ledger.context);
        logs.setPrompter(&ledger.prompter);
        QSignalSpy opened(&logs, &LogManagementWindow::changeHistoryOpened);
        logs.findChild<QPushButton*>("logHistory")->click();
        // The signal is emitted within the click, so no wait is needed.
        QCOMPARE(opened.size(), 1);
        // The signal carries a plain QDialog pointer, and the cast proves that it is the history
        // window.
        auto* window = qobject_cast<ChangeHistoryWindow*>(opened.at(0).at(0).value<QDialog*>());
        QVERIFY(window != nullptr);
        QCOMPARE(window->windowTitle(), QStringLiteral("修改历史"));
        QSignalSpy shown(window, &ChangeHistoryWindow::entriesShown);
        QVERIFY(shown.wait());
        // Nothing was changed in this ledger, so the window gives the text for an empty list
        // instead of a count.
        QCOMPARE(View(*window).status->text(), QStringLiteral("没有找到修改记录。"));
    }
};

QTEST_MAIN(ChangeHistoryWindowTest)
#include "ChangeHistoryWindowTest.moc"
