/*
 * Runs the program's own write paths against a throwaway ledger, then checks that the history they
 * leave can be listed, pruned and reverted. The usual course is to start and fill a ledger, hash
 * its contents, make a change, take the entry id from the history, revert it as account 7 and
 * compare hashes. The hash leaves out the history tables, so it can match again even though a
 * revert adds an entry of its own. Account 8 owns the rows and entries that must stay untouched.
 * Each test builds its own Ledger, so ids and counts never carry over.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <functional>

#include "ChangeHistoryTestLedger.h"
#include "core/backup/BackupRestore.h"
#include "core/history/ChangeHistory.h"
#include "core/history/ChangeJournal.h"
#include "core/history/ChangeRevert.h"
#include "core/history/HistoryRetention.h"
#include "core/import/ImportLedger.h"
#include "core/loans/LoanBatch.h"
#include "core/loans/LoanDeletion.h"
#include "core/loans/LoanEdit.h"
#include "core/loans/LoanRepayments.h"
#include "core/oplog/OperationLog.h"
#include "core/recordlist/RecordDeletion.h"
#include "core/records/BatchInsert.h"
#include "core/records/RecordBatch.h"
#include "core/records/RecordEdit.h"
#include "core/schedule/ScheduleStore.h"
#include "core/store/Schema.h"

namespace {

using Ledger = ChangeHistoryTestLedger;

// Compared as one string with the ledger's table list, so the names must stay in alphabetical
// order and one extra table is enough to fail the comparison.
const std::string kFiveTables = "admin_brov,hk_list,jk_main,main_brov,orlwen_set";

// Reads column 0 alone, so a query has to select the id first. Callers index the result directly,
// which needs that many rows to exist; those without an order by take whatever order SQLite
// returns.
QList<qint64> ids(Ledger& ledger, const QString& sql) {
    QList<qint64> out;
    RecordSet rs = ledger.db().query(sql);
    while (rs.next()) {
        out << rs.integerAt(0);
    }
    return out;
}

// The lowest loan id of account 7. The sample must have been filled in first, because at(0) on an
// empty list is out of range.
qint64 firstLoan(Ledger& ledger) {
    return ids(ledger, QStringLiteral("select id from jk_main where userid = 7 order by id")).at(0);
}

// Builds rows that differ in amount and key, with amounts running from 10 upwards: bill(40) ends
// at 49.
ImportCandidates bill(int rows) {
    ImportCandidates candidates(rows);
    for (int i = 0; i < rows; ++i) {
        // Days wrap after 28 to stay valid and are padded to two digits: row 0 gives 06-01, row 27
        // gives 06-28 and row 28 gives 06-01 again. A bill of 40 therefore holds rows with equal
        // times.
        candidates[i].time =
            QStringLiteral("2024-06-%1 08:00:00").arg(i % 28 + 1, 2, 10, QChar(u'0'));
        candidates[i].category = QStringLiteral("餐饮");
        candidates[i].account = QStringLiteral("支付宝");
        candidates[i].expense = 10 + i;
        // The running index keeps the keys distinct where the times repeat, such as rows 0 and 28.
        candidates[i].billKey = QStringLiteral("test:%1").arg(i);
    }
    return candidates;
}

// One change the program makes, through its own write path, and the operation-log entry it
// comes with.
struct Change {
    const char* name;
    // Returns void because the ASSERT macros need that. A failed one leaves only this function, so
    // the caller wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    std::function<void(Ledger&)> make;
};

// A case added here must leave exactly one history entry for account 7, and its last operation-log
// entry must match that entry's kind and details. The calls ending in AndLog write the log
// themselves; the other cases call writeLogEntry after the change.
const Change kChanges[] = {
    {"add a batch",
     [](Ledger& l) {
         const QList<EntryRow> rows{{"餐饮", "", "25.5", "现金", "我", "午饭"},
                                    {"工资", "8000", "", "银行卡", "", ""},
                                    {"", "", "", "", "", ""}};
         // The third row is blank throughout, and the batch must still commit with it.
         ASSERT_TRUE(RecordBatch::saveAndLog(l.context, "2024-06-01 12:00:00", rows).committed);
     }},
    {"edit a record",
     [](Ledger& l) {
         const QString id =
             QString::number(ids(l, "select id from main_brov where userid = 7 order by id").at(2));
         // One text serves both the update, which hands it to the history, and the log entry
         // below, because the test compares the two word for word.
         const QString text = RecordEdit::logText("0.3", "5", "abc", "6");
         ASSERT_TRUE(RecordEdit::update(
             l.db(), 7, id, {"2024-07-01 00:00:00", "其他", "5", "6", "微信", "", "x"}, text));
         writeLogEntry(l.context, "修改收支", text);
     }},
    {"delete one record",
     [](Ledger& l) {
         const QList<qint64> one{ids(l, "select id from main_brov where userid = 7").at(1)};
         ASSERT_TRUE(RecordDeletion::deleteRecords(l.db(), 7, one));
         writeLogEntry(l.context, "删除记录", RecordDeletion::logDetails(1));
     }},
    {"delete every record of the account",
     [](Ledger& l) {
         // The list also holds the id of account 8's record. The number logged is that of the ids
         // asked for, and the history's details must agree with it.
         const QList<qint64> all = ids(l, "select id from main_brov");  // the other's stay
         ASSERT_TRUE(RecordDeletion::deleteRecords(l.db(), 7, all));
         writeLogEntry(l.context, "删除记录", RecordDeletion::logDetails(all.size()));
     }},
    {"add loans",
     [](Ledger& l) {
         const QList<LoanEntryRow> rows{{"赵六", "A-1", "借出", "100+20", "现金", ""},
                                        {"孙七", "", "借入", "50", "银行卡", "房租"}};
         ASSERT_TRUE(LoanBatch::saveAndLog(l.context, "2024-06-02 00:00:00", rows).committed);
     }},
    {"edit a loan",
     [](Ledger& l) {
         const LoanChange change{
             "2024-03-05 00:00:00", "张三丰", "D-2", "借出", 1500, "银行卡", "改"};
         ASSERT_TRUE(LoanEdit::updateAndLog(l.context, firstLoan(l), change, "1500").saved);
     }},
    {"delete a loan",
     [](Ledger& l) {
         // Picked by name and not with firstLoan, because the first loan has a repayment in the
         // sample, the one the cancel case takes back.
         const qint64 loan =
             ids(l, "select id from jk_main where userid = 7 and name = '李四'").at(0);
         const LoanDeletion::Result result = LoanDeletion::deleteLoan(l.db(), 7, loan);
         ASSERT_EQ(result.outcome, LoanDeletion::Outcome::Deleted);
         // The details come from the deletion's result, since the loan's row can no longer be read
         // at this point.
         writeLogEntry(l.context, LoanDeletion::kLogName, result.logDetails);
     }},
    {"register a repayment",
     [](Ledger& l) {
         // 120.7 has no exact binary form, so subtracting it and adding it back could miss the old
         // amount by a last bit. The hash matches only if the stored value itself returns.
         ASSERT_TRUE(LoanRepayments::registerAndLog(l.context, firstLoan(l),
                                                    {"2024-06-03 10:00:00", 120.7, "现金", ""})
                         .done);
     }},
    {"cancel a repayment",
     [](Ledger& l) {
         // Pairs the first repayment with the first loan, so the sample has to keep these two
         // together.
         const qint64 repayment = ids(l, "select id from hk_list").at(0);
         ASSERT_TRUE(LoanRepayments::cancelAndLog(l.context, firstLoan(l), repayment).done);
     }},
    {"import a bill",
     [](Ledger& l) {
         ASSERT_TRUE(ImportLedger::storeAndLog(l.context, "账单.csv", "我", bill(40)).committed);
     }},
    {"post scheduled records",
     [](Ledger& l) {
         Schedule rent;
         rent.record = {"房租", {}, "3000", "银行卡", "我", "每月"};
         // Monthly from 30 April gives 30 April, 30 May and 30 June. Both the start day and the
         // day asked about count as due, hence three postings.
         rent.recurrence = Recurrence::from(Recurrence::Unit::Months, 1, QDate(2024, 4, 30));
         // Adding the schedule must not leave a history entry of its own: the test expects a
         // single one, from the posting of all three occurrences.
         ASSERT_NE(ScheduleStore::add(l.db(), 7, rent), 0);
         QList<DueOccurrence> due;
         ASSERT_TRUE(ScheduleStore::due(l.db(), 7, QDate(2024, 6, 30), due));
         ASSERT_EQ(due.size(), 3);
         ASSERT_EQ(ScheduleStore::postAndLog(l.context, due).posted, 3);
     }},
    {"a posting through the batch path with no journal details",
     [](Ledger& l) {
         const QList<int> rows{1, 2, 3};
         // No kind or details are handed over here, yet the history entry must still read 添加收支
         // with the count of three. The log entry below spells out that wording so the two can be
         // compared.
         const auto stored = BatchInsert::allOrNothing(
             l.db(), rows, [](int) { return true; },
             [&l](int row) {
                 // A plain insert that tells the journal nothing, so the batch path around it has
                 // to account for the new rows. The amounts are 1000, 2000 and 3000.
                 return l.db().execute(
                     "insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) values "
                     "('2024-06-05 00:00:00', '房租', 0, ?, '银行卡', '定期', 7, '')",
                     {row * 1000});
             });
         ASSERT_EQ(stored, 3);
         writeLogEntry(l.context, "添加收支", ChangeJournal::countText(3));
     }},
};

}  // namespace

// A started ledger keeps exactly its five tables until a change touches a row: loading, a
// deletion of no record and a failed change make no side table.
TEST(ChangeJournal, ALedgerNeverChangedKeepsItsFiveTables) {
    Ledger ledger;
    // A fatal assertion inside start() would leave only start(), and the test would carry on with
    // a half-made ledger. This wrapper, used in each test, stops it there.
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    // Deleting an empty list or an unknown id counts as success, while editing an unknown record
    // fails. None of the three may create the history tables.
    EXPECT_TRUE(RecordDeletion::deleteRecords(ledger.db(), 7, {}));
    EXPECT_TRUE(RecordDeletion::deleteRecords(ledger.db(), 7, {999999}));
    EXPECT_FALSE(RecordEdit::update(ledger.db(), 7, "999999", {}));
    // Reading and pruning must cope with the history tables not existing yet. The cut-off in 2100
    // would remove any entry there was, so 0 means there was none.
    EXPECT_TRUE(ChangeHistory::entries(ledger.db(), 7, {}).isEmpty());
    EXPECT_EQ(ChangeHistory::prune(ledger.db(), "2100-01-01 00:00:00"), 0);
    EXPECT_EQ(ledger.tables(), kFiveTables);

    // The first change that really touches a row creates both history tables together.
    ASSERT_TRUE(
        RecordBatch::save(ledger.db(), 7, "2024-06-01 12:00:00", {{"餐饮", "", "5", "", "", ""}})
            .committed);
    EXPECT_EQ(ledger.tables(),
              "admin_brov,history_brov,history_row_brov,hk_list,jk_main,main_brov,orlwen_set");
    // A ledger with a history is still one a backup of which can be restored.
    EXPECT_EQ(Schema::restorable(ledger.db(), ChangeJournal::sideTables()),
              Schema::Restorable::Yes);
}

// Every write path writes one entry, in its own transaction, named and worded as its
// operation-log entry, and every revert brings the five tables back to every stored bit.
TEST(ChangeRevert, EveryChangeRevertedRestoresTheLedgerExactly) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        Ledger ledger;
        ASSERT_NO_FATAL_FAILURE(ledger.start());
        ledger.fillSample();
        // Taken before the change, as the state the revert has to reach again.
        const std::string before = ledger.contentHash();
        ASSERT_NO_FATAL_FAILURE(change.make(ledger));
        // Guards the final comparison: a change that altered nothing would pass it without proving
        // anything.
        ASSERT_NE(ledger.contentHash(), before);

        const QList<ChangeHistory::Entry> entries = ChangeHistory::entries(ledger.db(), 7, {});
        ASSERT_EQ(entries.size(), 1);
        const ChangeHistory::Entry entry = entries.first();
        // Joined with a bar to match the form in which the ledger returns its log entries.
        EXPECT_EQ((entry.kind + "|" + entry.details).toStdString(),
                  ledger.logNamesAndDetails().last().toStdString());
        EXPECT_GT(entry.rows, 0);
        EXPECT_EQ(ChangeHistory::rows(ledger.db(), 7, entry.id).size(), entry.rows);

        const ChangeRevert::Plan plan = ChangeRevert::plan(ledger.db(), 7, entry.id);
        ASSERT_TRUE(plan.found);
        EXPECT_EQ(plan.rows, entry.rows);
        EXPECT_EQ(plan.changedLater, 0);
        EXPECT_EQ(plan.idsTaken, 0);
        // Nothing has touched the rows since, so even the answer that spares later changes must
        // skip none and restore the whole change.
        const ChangeRevert::Outcome reverted =
            ChangeRevert::revert(ledger.db(), 7, entry.id, ChangeRevert::Answer::UnchangedOnly);
        ASSERT_EQ(reverted.result, ChangeRevert::Result::Reverted);
        EXPECT_EQ(reverted.skipped, 0);
        EXPECT_EQ(ledger.contentHash(), before);
        EXPECT_EQ(ledger.brokenLoans(), "");
        // The link runs both ways: the revert's own entry names the entry it undid, and that entry
        // names the revert. Later undo steps depend on this pair.
        EXPECT_EQ(ledger.newest().revertOf, entry.id);
        EXPECT_EQ(ChangeHistory::entry(ledger.db(), 7, entry.id).revertedBy, reverted.entryId);
    }
}

// Many records deleted at once come back with their ids, in one revert.
TEST(ChangeRevert, ADeletionOfManyRecordsComesBackWhole) {
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    {
        // One transaction around the loop, so SQLite commits once and not 1203 times.
        Transaction tx(ledger.db());
        for (int i = 0; i < 1203; ++i) {  // more rows than one chunk and one statement hold
            ledger.addRecord(7, "2024-08-01 08:00:00", "餐饮", 0, i * 0.01);
        }
        ASSERT_TRUE(tx.commit());
    }
    const std::string before = ledger.contentHash();
    const QList<qint64> all = ids(ledger, "select id from main_brov where userid = 7");
    ASSERT_TRUE(RecordDeletion::deleteRecords(ledger.db(), 7, all));
    // The one record left is account 8's. With it still there, the matching hash at the end also
    // shows that the revert did not disturb it.
    ASSERT_EQ(ledger.count("select count(*) from main_brov"), 1);
    const ChangeHistory::Entry entry = ledger.newest();
    EXPECT_EQ(entry.rows, all.size());
    ASSERT_EQ(ChangeRevert::revert(ledger.db(), 7, entry.id, ChangeRevert::Answer::All).result,
              ChangeRevert::Result::Reverted);
    EXPECT_EQ(ledger.contentHash(), before);
}

// A change that cannot be journalled is not made: the history is written in its transaction.
TEST(ChangeJournal, AFailedHistoryWriteLeavesTheChangeUndone) {
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    // This save has to succeed first, because it creates history_row_brov and a trigger can only
    // be put on a table that exists.
    ASSERT_TRUE(
        RecordBatch::save(ledger.db(), 7, "2024-06-01 12:00:00", {{"a", "1", "", "", "", ""}})
            .committed);
    // From here any insert of a history row aborts, which makes the journalling fail inside the
    // transaction of the change it belongs to.
    ASSERT_TRUE(ledger.db().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON history_row_brov BEGIN SELECT RAISE(ABORT, 'x'); "
        "END"));
    const std::string before = ledger.contentHash();
    EXPECT_FALSE(
        RecordBatch::save(ledger.db(), 7, "2024-06-01 12:00:00", {{"b", "1", "", "", "", ""}})
            .committed);
    EXPECT_FALSE(RecordDeletion::deleteRecords(
        ledger.db(), 7, ids(ledger, "select id from main_brov where userid = 7")));
    EXPECT_FALSE(LoanRepayments::registerRepayment(ledger.db(), 7, firstLoan(ledger),
                                                   {"2024-06-03 10:00:00", 1, "现金", ""})
                     .done);
    EXPECT_EQ(ledger.contentHash(), before);
    // Only the entry from before the trigger is left, so the failed changes have left no entry
    // without its rows.
    EXPECT_EQ(ChangeHistory::entries(ledger.db(), 7, {}).size(), 1);
    // A failed path must also end its transaction; one left open would swallow the writes that
    // follow.
    EXPECT_FALSE(ledger.db().inTransaction());
}

// Rows changed again after the change: the plan counts them, and each answer does what it says.
TEST(ChangeRevert, RowsChangedLaterAreRevertedOrLeftAsAnswered) {
    // Three records are added and the last is edited afterwards. All removes the three, leaving 0
    // and skipping 0; UnchangedOnly removes two and keeps the edited one, leaving 1 and skipping
    // 1.
    const struct {
        ChangeRevert::Answer answer;
        int recordsLeft;  // of the three added
        int skipped;
    } cases[] = {
        {ChangeRevert::Answer::All, 0, 0},
        {ChangeRevert::Answer::UnchangedOnly, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        Ledger ledger;
        ASSERT_NO_FATAL_FAILURE(ledger.start());
        ledger.fillSample();
        const int start = ledger.count("select count(*) from main_brov");
        ASSERT_TRUE(RecordBatch::save(ledger.db(), 7, "2024-06-01 12:00:00",
                                      {{"a", "1", "", "", "", ""},
                                       {"b", "2", "", "", "", ""},
                                       {"c", "3", "", "", "", ""}})
                        .committed);
        // Read before the edit below, which adds an entry and becomes the newest itself.
        const qint64 added = ledger.newest().id;
        // The batch stores its rows in order, so the highest id belongs to record c.
        const qint64 last = ids(ledger, "select max(id) from main_brov").at(0);
        ASSERT_TRUE(RecordEdit::update(ledger.db(), 7, QString::number(last),
                                       {"2024-06-01 12:00:00", "c", "30", "", "", "", ""}));
        const ChangeRevert::Plan plan = ChangeRevert::plan(ledger.db(), 7, added);
        EXPECT_EQ(plan.rows, 3);
        EXPECT_EQ(plan.changedLater, 1);
        EXPECT_EQ(ChangeRevert::questionText(plan.changedLater), "其中 1 笔之后又被修改过：");

        const ChangeRevert::Outcome outcome = ChangeRevert::revert(ledger.db(), 7, added, c.answer);
        ASSERT_EQ(outcome.result, ChangeRevert::Result::Reverted);
        EXPECT_EQ(outcome.skipped, c.skipped);
        EXPECT_EQ(ledger.count("select count(*) from main_brov"), start + c.recordsLeft);
        // The record spared must still hold the later amount of 30, not the 3 it was added with.
        if (c.recordsLeft == 1) {
            EXPECT_EQ(ledger.count("select q1 from main_brov where lb = 'c'"), 30);
        }
    }
}

// An edited record deleted since: reverting anyway brings it back with its values from before.
TEST(ChangeRevert, AnEditedRecordDeletedSinceComesBackWhenRevertedAnyway) {
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    const qint64 id = ids(ledger, "select id from main_brov where userid = 7").at(0);
    // Taken before the edit, so matching it at the end needs the original values under the
    // original id, not the edited values the deletion removed.
    const std::string before = ledger.contentHash();
    ASSERT_TRUE(RecordEdit::update(ledger.db(), 7, QString::number(id),
                                   {"2024-06-01 12:00:00", "c", "30", "", "", "", ""}));
    const qint64 edit = ledger.newest().id;
    ASSERT_TRUE(RecordDeletion::deleteRecords(ledger.db(), 7, {id}));
    EXPECT_EQ(ChangeRevert::plan(ledger.db(), 7, edit).changedLater, 1);
    // The only row of this entry has changed since, so there is nothing to revert. The entry must
    // stay open, because the same one is reverted with All next.
    EXPECT_EQ(
        ChangeRevert::revert(ledger.db(), 7, edit, ChangeRevert::Answer::UnchangedOnly).reverted,
        0);
    ASSERT_EQ(ChangeRevert::revert(ledger.db(), 7, edit, ChangeRevert::Answer::All).result,
              ChangeRevert::Result::Reverted);
    EXPECT_EQ(ledger.contentHash(), before);
}

// Deleted rows whose ids were given to new rows since come back with new ids; the rows holding
// the ids now stay as they are.
TEST(ChangeRevert, DeletedRowsWhoseIdsWereTakenComeBackWithNewIds) {
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    // Added last so that it holds the highest id, the one SQLite hands out again once it is free.
    const qint64 last = ledger.addRecord(7, "2024-09-09 09:09:09", "最后", 0, 9, "原来的");
    ASSERT_TRUE(RecordDeletion::deleteRecords(ledger.db(), 7, {last}));
    const qint64 deletion = ledger.newest().id;
    // Given to account 8 so that the owner of the row under the old id shows whether the revert
    // overwrote it.
    const qint64 taken = ledger.addRecord(8, "2024-10-10 10:10:10", "别人的", 0, 1);
    ASSERT_EQ(taken, last);  // SQLite gives the freed highest id again

    const ChangeRevert::Plan plan = ChangeRevert::plan(ledger.db(), 7, deletion);
    // A taken id is counted apart from a later change: the row there now is a different record,
    // not a newer state of the deleted one.
    EXPECT_EQ(plan.idsTaken, 1);
    EXPECT_EQ(plan.changedLater, 0);
    ASSERT_EQ(ChangeRevert::revert(ledger.db(), 7, deletion, ChangeRevert::Answer::All).result,
              ChangeRevert::Result::Reverted);
    // count() returns the first value of the query, so here it reads the owner's account number
    // and not a number of rows.
    EXPECT_EQ(ledger.count(QStringLiteral("select userid from main_brov where id = %1").arg(last)),
              8);
    EXPECT_EQ(ledger.count("select count(*) from main_brov where bs = '原来的' and userid = 7 and "
                           "addtime = '2024-09-09 09:09:09' and id > " +
                           QString::number(last)),
              1);
}

// A loan deleted with its repayments (one change of the history) and given a new id on its way
// back takes its repayments with it; the loan holding its old id keeps its own.
TEST(ChangeRevert, RepaymentsComingBackPointAtTheirLoansNewId) {
    // The sample is not filled in, so the loan and its repayment are the only rows and the deletes
    // below can do without a where clause.
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    const qint64 loan = ledger.addLoan(7, "张三", "借出", 100);
    ASSERT_TRUE(LoanRepayments::registerRepayment(ledger.db(), 7, loan,
                                                  {"2024-06-03 10:00:00", 30, "现金", ""})
                    .done);
    const QList<qint64> repayments = ids(ledger, "select id from hk_list");
    {
        // Does by hand what a write path does, in an order that matters: touch the rows while they
        // can still be read, delete them, write the entry, then commit. Leaving before the commit
        // would drop both the deletes and the entry.
        Transaction tx(ledger.db());
        ChangeJournal journal(ledger.db(), 7);
        ASSERT_TRUE(
            journal.touch(RowImage::Table::Repayments, repayments, ChangeJournal::Rows::Go));
        ASSERT_TRUE(journal.touch(RowImage::Table::Loans, {loan}, ChangeJournal::Rows::Go));
        ASSERT_TRUE(ledger.db().execute("delete from hk_list"));
        ASSERT_TRUE(ledger.db().execute("delete from jk_main"));
        ASSERT_TRUE(journal.write("删除借款", "连同还款"));
        ASSERT_TRUE(tx.commit());
    }
    const qint64 deletion = ledger.newest().id;
    // The table is empty by now, so SQLite starts again at the same id and the new loan takes over
    // the old one's.
    ASSERT_EQ(ledger.addLoan(7, "新的", "借入", 10), loan);

    ASSERT_EQ(ChangeRevert::revert(ledger.db(), 7, deletion, ChangeRevert::Answer::All).result,
              ChangeRevert::Result::Reverted);
    // Looked up by name, because the id it comes back with is not known beforehand.
    const qint64 back = ids(ledger, "select id from jk_main where name = '张三'").at(0);
    EXPECT_NE(back, loan);
    EXPECT_EQ(
        ledger.count(QStringLiteral("select count(*) from hk_list where jkid = %1").arg(back)), 1);
    // Repayments restored with their stored loan id would land on the new loan, which never had
    // any.
    EXPECT_EQ(
        ledger.count(QStringLiteral("select count(*) from hk_list where jkid = %1").arg(loan)), 0);
    // The outstanding amount is restored with the loan: 100 less the repayment of 30 leaves 70.
    EXPECT_EQ(ledger.count(QStringLiteral("select qqqq2 from jk_main where id = %1").arg(back)),
              70);
    EXPECT_EQ(ledger.brokenLoans(), "");
}

// Reverting a repayment after another one was registered: the loan's outstanding amount is its
// amount less the repayment left, whichever answer.
TEST(ChangeRevert, TheLoanInvariantHoldsAfterRevertingARepayment) {
    for (const auto answer : {ChangeRevert::Answer::All, ChangeRevert::Answer::UnchangedOnly}) {
        Ledger ledger;
        ASSERT_NO_FATAL_FAILURE(ledger.start());
        const qint64 loan = ledger.addLoan(7, "张三", "借出", 100);
        ASSERT_TRUE(LoanRepayments::registerRepayment(ledger.db(), 7, loan,
                                                      {"2024-06-03 10:00:00", 30, "现金", ""})
                        .done);
        const qint64 first = ledger.newest().id;
        ASSERT_TRUE(LoanRepayments::registerRepayment(ledger.db(), 7, loan,
                                                      {"2024-06-04 10:00:00", 25, "现金", ""})
                        .done);
        // The first repayment's own row is unchanged, but the second one lowered the same loan's
        // outstanding amount, so the loan counts as changed later.
        EXPECT_EQ(ChangeRevert::plan(ledger.db(), 7, first).changedLater, 1);  // the loan
        ASSERT_EQ(ChangeRevert::revert(ledger.db(), 7, first, answer).result,
                  ChangeRevert::Result::Reverted);
        EXPECT_EQ(ledger.count("select count(*) from hk_list"), 1);
        // Putting the loan's old row back would give 100 and ignore the second repayment. The
        // amount has to be worked out from what is left: 100 less 25 is 75.
        EXPECT_EQ(ledger.count("select qqqq2 from jk_main"), 75);
        EXPECT_EQ(ledger.brokenLoans(), "");
    }
}

// Reverts that would break the ledger are refused, and change nothing.
TEST(ChangeRevert, RevertsThatWouldBreakTheLedgerAreRefusedWithNothingChanged) {
    const struct {
        const char* name;
        // Returns the id of the entry to revert, read before the step that blocks the revert, as
        // that step can add a newer entry.
        std::function<qint64(Ledger&)> prepare;  // makes the change, then what breaks its revert
        ChangeRevert::Result result;
        // The default applies to the cases that name no answer, so those are refused even when
        // asked to revert everything.
        ChangeRevert::Answer answer = ChangeRevert::Answer::All;
    } cases[] = {
        {"a unique rule",
         [](Ledger& l) {
             // The index covers account, time and category but not the amount, so the records of 9
             // and 10 collide. A new id would get round a taken id, but not round this rule.
             EXPECT_TRUE(l.db().execute(
                 "create unique index one_a_time on main_brov (userid, addtime, lb)"));
             const qint64 id = l.addRecord(7, "2024-09-09 09:09:09", "x", 0, 9);
             EXPECT_TRUE(RecordDeletion::deleteRecords(l.db(), 7, {id}));
             const qint64 entry = l.newest().id;
             l.addRecord(7, "2024-09-09 09:09:09", "x", 0, 10);
             return entry;
         },
         ChangeRevert::Result::Conflict},
        {"a repayment whose loan is gone",
         [](Ledger& l) {
             const qint64 loan = l.addLoan(7, "张三", "借出", 100);
             EXPECT_TRUE(LoanRepayments::registerRepayment(l.db(), 7, loan,
                                                           {"2024-06-03 10:00:00", 30, "现金", ""})
                             .done);
             // The sample has repayments too, so the one just registered is found by the highest
             // id.
             EXPECT_TRUE(LoanRepayments::cancelRepayment(
                             l.db(), 7, loan, ids(l, "select max(id) from hk_list").at(0))
                             .done);
             const qint64 entry = l.newest().id;
             EXPECT_EQ(LoanDeletion::deleteLoan(l.db(), 7, loan).outcome,
                       LoanDeletion::Outcome::Deleted);
             return entry;
         },
         // Reverted anyway, the loan (deleted since the cancel) would come back with it.
         ChangeRevert::Result::LoanGone, ChangeRevert::Answer::UnchangedOnly},
        {"a loan to remove that was repaid since",
         [](Ledger& l) {
             // Reverting the addition would remove the loan and leave the later repayment of 30
             // pointing at nothing.
             EXPECT_TRUE(LoanBatch::save(l.db(), 7, "2024-06-02 00:00:00",
                                         {{"赵六", "", "借出", "100", "现金", ""}})
                             .committed);
             const qint64 entry = l.newest().id;
             EXPECT_TRUE(LoanRepayments::registerRepayment(
                             l.db(), 7, ids(l, "select max(id) from jk_main").at(0),
                             {"2024-06-03 10:00:00", 30, "现金", ""})
                             .done);
             return entry;
         },
         ChangeRevert::Result::LoanHasRepayments},
        {"an entry of another account",
         [](Ledger& l) {
             EXPECT_TRUE(
                 RecordBatch::save(l.db(), 8, "2024-06-01 12:00:00", {{"a", "1", "", "", "", ""}})
                     .committed);
             // The entry exists but belongs to account 8, and the loop below asks for it as
             // account 7.
             return ChangeHistory::entries(l.db(), 8, {}).at(0).id;
         },
         ChangeRevert::Result::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger ledger;
        ASSERT_NO_FATAL_FAILURE(ledger.start());
        ledger.fillSample();
        const qint64 entry = c.prepare(ledger);
        // Hashed after prepare has run, so the comparison covers the attempted revert alone.
        const std::string before = ledger.contentHash();
        const int entries = ledger.count("select count(*) from history_brov");
        const ChangeRevert::Outcome outcome = ChangeRevert::revert(ledger.db(), 7, entry, c.answer);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_FALSE(ChangeRevert::messageFor(outcome.result).isEmpty());
        EXPECT_EQ(ledger.contentHash(), before);
        // A refused revert must not leave an entry of its own either. The count covers both
        // accounts.
        EXPECT_EQ(ledger.count("select count(*) from history_brov"), entries);
        EXPECT_FALSE(ledger.db().inTransaction());
    }
}

// A revert is a change of the history: reverting it brings the change back, exactly.
TEST(ChangeRevert, RevertingARevertBringsTheChangeBack) {
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    const std::string original = ledger.contentHash();
    const qint64 loan = firstLoan(ledger);
    // Two changes are stacked here, the loan edit below the deletion, so the test can check which
    // one undo offers next and later unwind them in reverse order.
    ASSERT_TRUE(LoanEdit::update(ledger.db(), 7, loan,
                                 {"2024-03-05 00:00:00", "张", "", "借入", 20, "", ""})
                    .saved);
    ASSERT_TRUE(
        RecordDeletion::deleteRecords(ledger.db(), 7, ids(ledger, "select id from main_brov")));
    const std::string changed = ledger.contentHash();
    const qint64 deletion = ledger.newest().id;
    const ChangeRevert::Outcome first =
        ChangeRevert::revertAndLog(ledger.context, deletion, ChangeRevert::Answer::All);
    ASSERT_EQ(first.result, ChangeRevert::Result::Reverted);
    // The logged variant files the revert under 撤销修改, with the same details as the revert's new
    // history entry.
    EXPECT_EQ(ledger.logNamesAndDetails().last().toStdString(),
              ("撤销修改|" + ledger.newest().details).toStdString());
    // Undone already: not twice, and Ctrl+Z goes on to the change before it.
    EXPECT_EQ(ChangeRevert::revert(ledger.db(), 7, deletion, ChangeRevert::Answer::All).result,
              ChangeRevert::Result::AlreadyReverted);
    EXPECT_TRUE(ChangeHistory::entry(ledger.db(), 7, deletion).reverted);
    // Both the undone deletion and the revert entry above it are passed over, which leaves the
    // loan edit.
    EXPECT_EQ(ChangeHistory::newestUndoable(ledger.db(), 7, 0).kind, "修改借款");
    const ChangeRevert::Outcome second =
        ChangeRevert::revert(ledger.db(), 7, first.entryId, ChangeRevert::Answer::All);
    ASSERT_EQ(second.result, ChangeRevert::Result::Reverted);
    EXPECT_EQ(ledger.contentHash(), changed);
    // The revert undone, the deletion is in effect again.
    EXPECT_FALSE(ChangeHistory::entry(ledger.db(), 7, deletion).reverted);
    EXPECT_EQ(ChangeHistory::newestUndoable(ledger.db(), 7, 0).id, deletion);
    // The last argument is a floor: only entries with a higher id are offered. With 0 nothing is
    // held back; with the newest id nothing qualifies, and the id of 0 says so.
    EXPECT_EQ(
        ChangeHistory::newestUndoable(ledger.db(), 7, ChangeHistory::newestId(ledger.db())).id, 0);
    // Reverts the revert of the revert, so the records are there again and only the loan edit
    // still separates the ledger from its original state.
    ASSERT_EQ(
        ChangeRevert::revert(ledger.db(), 7, second.entryId, ChangeRevert::Answer::All).result,
        ChangeRevert::Result::Reverted);
    const qint64 edit = ChangeHistory::entries(ledger.db(), 7, {.kind = "修改借款"}).at(0).id;
    ASSERT_EQ(ChangeRevert::revert(ledger.db(), 7, edit, ChangeRevert::Answer::All).result,
              ChangeRevert::Result::Reverted);
    EXPECT_EQ(ledger.contentHash(), original);
    EXPECT_EQ(ledger.brokenLoans(), "");
}

// The history lists an account's entries newest first, by day and kind, each with its rows.
TEST(ChangeHistory, EntriesAreSearchedByDayAndKindNewestFirst) {
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    ASSERT_TRUE(
        RecordBatch::save(ledger.db(), 7, "2024-06-01 12:00:00", {{"a", "1", "", "", "", ""}})
            .committed);
    ASSERT_TRUE(
        RecordBatch::save(ledger.db(), 7, "2024-06-01 12:00:00", {{"b", "2", "", "", "", ""}})
            .committed);
    ASSERT_TRUE(RecordDeletion::deleteRecords(
        ledger.db(), 7, ids(ledger, "select id from main_brov where lb = 'a'")));
    ASSERT_TRUE(
        RecordBatch::save(ledger.db(), 8, "2024-06-01 12:00:00", {{"c", "3", "", "", "", ""}})
            .committed);
    // The history is new, so its ids run from 1. The times are set by hand to the edges of a day:
    // entry 2 gets the last second of 2 June and entry 3 the first of 3 June.
    ASSERT_TRUE(
        ledger.db().execute("update history_brov set addtime = '2024-06-01 10:00:00' "
                            "where id = 1"));
    ASSERT_TRUE(
        ledger.db().execute("update history_brov set addtime = '2024-06-02 23:59:59' "
                            "where id = 2"));
    ASSERT_TRUE(
        ledger.db().execute("update history_brov set addtime = '2024-06-03 00:00:00' "
                            "where id = 3"));
    // Joins id and kind for each hit, so one string comparison checks the selection and the order
    // together.
    const auto kindsOf = [&](const ChangeHistory::Search& search) {
        QStringList out;
        for (const ChangeHistory::Entry& e : ChangeHistory::entries(ledger.db(), 7, search)) {
            out << QString::number(e.id) + e.kind;
        }
        return out.join(u',').toStdString();
    };
    EXPECT_EQ(kindsOf({}), "3删除记录,2添加收支,1添加收支");
    EXPECT_EQ(kindsOf({.kind = "添加收支"}), "2添加收支,1添加收支");
    // A search for one day takes in 23:59:59 of that day and stops before 00:00:00 of the next.
    // With no end day, as below, the search stays open upwards.
    EXPECT_EQ(kindsOf({.from = QDate(2024, 6, 2), .to = QDate(2024, 6, 2)}), "2添加收支");
    EXPECT_EQ(kindsOf({.from = QDate(2024, 6, 3)}), "3删除记录");
    // Each kind is listed once, although two entries share the first.
    EXPECT_EQ(ChangeHistory::kinds(ledger.db(), 7), (QStringList{"添加收支", "删除记录"}));

    const QList<ChangeHistory::RowChange> rows = ChangeHistory::rows(ledger.db(), 7, 3);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).what, ChangeHistory::RowChange::What::Deleted);
    // Positions 1 and 2 hold the category and amount the record was saved with, which can now be
    // read only from the history.
    EXPECT_EQ(rows.at(0).before.at(1), "a");
    EXPECT_EQ(rows.at(0).before.at(2), "1");
    EXPECT_TRUE(ChangeHistory::rows(ledger.db(), 8, 3).isEmpty());  // not the other's
}

// Entries older than the days kept go, with their rows; newer ones stay.
TEST(ChangeHistory, PruneRemovesEntriesOlderThanTheCutOffWithTheirRows) {
    Ledger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    ledger.fillSample();
    // Each save adds one entry with one row, so ids 1 to 45 stand for 45 entries and 45 rows.
    for (int i = 0; i < 45; ++i) {
        ASSERT_TRUE(RecordBatch::save(ledger.db(), 7, "2024-06-01 12:00:00",
                                      {{"a", QString::number(i), "", "", "", ""}})
                        .committed);
    }
    ASSERT_TRUE(
        ledger.db().execute("update history_brov set addtime = '2024-01-01 00:00:00' "
                            "where id <= 42"));
    // 1 July is day 183 of the leap year 2024, and 180 days earlier is day 3. The 42 entries moved
    // to 1 January fall before that cut-off.
    const QString cutoff = ChangeHistory::cutoffFor(QDateTime(QDate(2024, 7, 1), QTime(0, 0)), 180);
    EXPECT_EQ(cutoff, "2024-01-03 00:00:00");
    EXPECT_EQ(ChangeHistory::prune(ledger.db(), cutoff), 42);
    EXPECT_EQ(ledger.count("select count(*) from history_brov"), 3);
    // An entry owns the rows whose ids lie between its firstrow and lastrow. This counts rows that
    // no remaining entry covers.
    EXPECT_EQ(ledger.count("select count(*) from history_row_brov r where not exists (select 1 "
                           "from history_brov e where r.id between e.firstrow and e.lastrow)"),
              0);
    EXPECT_EQ(ledger.count("select count(*) from history_row_brov"), 3);
    EXPECT_EQ(ChangeHistory::prune(ledger.db(), cutoff), 0);
}

// The prune after login keeps the days 高级设置 says, 180 when the setting is missing or damaged.
TEST(ChangeHistory, PruneAfterLoginKeepsTheDaysOfTheSetting) {
    const struct {
        const char* setting;  // nullptr: not in set.ini
        // On 1 July 2024 the three entries are 304, 122 and 11 days old. 180 days keep two of
        // them, 30 keep one and 400 keep all three.
        int left;
    } cases[] = {{nullptr, 2}, {"30", 1}, {"abc", 2}, {"400", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting == nullptr ? "missing" : c.setting);
        Ledger ledger;
        ASSERT_NO_FATAL_FAILURE(ledger.start());
        if (c.setting != nullptr) {
            ASSERT_TRUE(ledger.context.settingsStore().writeSetting(HistoryRetention::settingKey(),
                                                                    QString::fromUtf8(c.setting)));
        }
        for (const char* time :
             {"2023-09-01 00:00:00", "2024-03-01 00:00:00", "2024-06-20 00:00:00"}) {
            ASSERT_TRUE(
                RecordBatch::save(ledger.db(), 7, time, {{"a", "1", "", "", "", ""}}).committed);
            // The time given to save is the record's, so the entry's own time is set here. The
            // newest entry is the one just written.
            ASSERT_TRUE(ledger.db().execute(
                "update history_brov set addtime = ? where id = (select max(id) from history_brov)",
                {QString::fromUtf8(time)}));
        }
        // Fixes the clock the prune reads, so the ages of the entries do not depend on the day the
        // test runs.
        ledger.context.now = [] { return QDateTime(QDate(2024, 7, 1), QTime(12, 0)); };
        EXPECT_EQ(HistoryRetention::pruneOld(ledger.context), 3 - c.left);
        EXPECT_EQ(ledger.count("select count(*) from history_brov"), c.left);
    }
}
