/*
 * Checks that a batch of entry rows is stored as a whole or not at all, and that the log entry
 * follows the outcome. The fixture logs account 7 in to a temporary ledger and reads main_brov
 * back as joined text lines. RecordBatch::save is tested for what it stores, saveAndLog for the
 * log entry as well. The failing cases use a trigger, another program's lock and a page limit, and
 * each expects an empty table afterwards.
 */
#include <gtest/gtest.h>

#include "core/records/RecordBatch.h"
#include "support/ForeignLock.h"
#include "support/LoggedInContext.h"

namespace {

// Inherits the logged-in context beside the gtest fixture, so each test starts with its own ledger
// and can use context and program directly.
struct RecordBatchLedger : ::testing::Test, LoggedInContext {
    void SetUp() override { logIn(7, QStringLiteral("家庭")); }
    // One line per record in insertion order, since ids grow with each insert. The remark (bs) and
    // the account id come before the handler (ljr), unlike the field order of EntryRow.
    QStringList storedRows() {
        QStringList rows;
        RecordSet rs = context.ledgerDb().query(QStringLiteral(
            "select addtime, lb, q1, q2, fl, bs, userid, ljr from main_brov order by id"));
        while (rs.next()) {
            rows << QStringList{rs.text("addtime"), rs.text("lb"), rs.text("q1"),
                                rs.text("q2"),      rs.text("fl"), rs.text("bs"),
                                rs.text("userid"),  rs.text("ljr")}
                        .join(u'|');
        }
        return rows;
    }
};

const QString kTime = QStringLiteral("2024-05-01 08:30:00");

}  // namespace

// One filled field is enough, except for the handler, which does not make a row count by itself.
TEST(RecordBatchRows, FilledRowRule) {
    EXPECT_FALSE(RecordBatch::isFilled({}));
    EXPECT_FALSE(RecordBatch::isFilled({.handler = QStringLiteral("张三")}));
    EXPECT_TRUE(RecordBatch::isFilled({.category = QStringLiteral("餐饮")}));
    EXPECT_TRUE(RecordBatch::isFilled({.income = QStringLiteral("1")}));
    EXPECT_TRUE(RecordBatch::isFilled({.expense = QStringLiteral("1")}));
    EXPECT_TRUE(RecordBatch::isFilled({.account = QStringLiteral("现金")}));
    EXPECT_TRUE(RecordBatch::isFilled({.remark = QStringLiteral("午饭")}));
}

TEST_F(RecordBatchLedger, StoresFilledRowsOnlyWithZeroForEmptyAmounts) {
    // Positional values go in the order category, income, expense, account, handler, remark.
    const QList<EntryRow> rows = {
        {QStringLiteral("工资"),
         QStringLiteral("12.50"),
         {},
         QStringLiteral("银行卡"),
         QStringLiteral("张三"),
         QStringLiteral("五月")},
        {},                                   // empty row
        {.handler = QStringLiteral("李四")},  // a handler alone
        {.category = QStringLiteral("餐饮")},
    };
    const BatchOutcome outcome = RecordBatch::save(context.ledgerDb(), 7, kTime, rows);
    EXPECT_TRUE(outcome.committed);
    // Of the four rows the empty one and the one with only a handler are skipped, which leaves
    // two.
    EXPECT_EQ(outcome.inserted, 2);
    // "12.50" reads back as 12.5 and an empty amount as 0.0, because amounts are stored as numbers
    // and not as the typed text.
    EXPECT_EQ(storedRows(),
              QStringList({QStringLiteral("2024-05-01 08:30:00|工资|12.5|0.0|银行卡|五月|7|张三"),
                           QStringLiteral("2024-05-01 08:30:00|餐饮|0.0|0.0|||7|")}));
}

TEST_F(RecordBatchLedger, LogEntryCarriesCountAndSumsOfAllRows) {
    enableLog();
    const QList<EntryRow> rows = {
        {QStringLiteral("工资"), QStringLiteral("10"), {}, {}, {}, {}},
        {QStringLiteral("奖金"), QStringLiteral("20"), {}, {}, {}, {}},
        {QStringLiteral("餐饮"), {}, QStringLiteral("5.5"), {}, {}, {}},
    };
    const BatchOutcome outcome = RecordBatch::saveAndLog(context, kTime, rows);
    EXPECT_EQ(outcome.inserted, 3);
    // The sums run over the whole batch: 10 + 20 = 30 income and 5.5 expense in one entry, not one
    // entry per row.
    EXPECT_EQ(logRows(), QStringList({QStringLiteral("添加收支|共 3 笔，+30元，-5.5元|7")}));

    // Nothing filled: still logged, with n = 0.
    RecordBatch::saveAndLog(context, kTime, {{.handler = QStringLiteral("张三")}});
    EXPECT_EQ(logRows().last(), QStringLiteral("添加收支|共 0 笔，+0元，-0元|7"));
}

TEST_F(RecordBatchLedger, RefusedRowRollsTheWholeBatchBack) {
    enableLog();
    // A trigger refuses one category so that single insert fails inside the batch.
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("create trigger refuse before insert on main_brov when new.lb = 'bad' "
                       "begin select raise(abort, 'refused'); end")));
    // The refused row stands in the middle, so one good insert comes before it and another would
    // follow it.
    const QList<EntryRow> rows = {
        {QStringLiteral("餐饮"), {}, QStringLiteral("3"), {}, {}, {}},
        {QStringLiteral("bad"), QStringLiteral("100"), {}, {}, {}, {}},
        {QStringLiteral("交通"), {}, QStringLiteral("2"), {}, {}, {}},
    };
    const BatchOutcome outcome = RecordBatch::saveAndLog(context, kTime, rows);
    EXPECT_FALSE(outcome.committed);
    // The count is 0 although the first row went in before the refusal: it tells what stayed in
    // the ledger, not what was tried.
    EXPECT_EQ(outcome.inserted, 0);
    EXPECT_TRUE(storedRows().isEmpty());
    // The log is written only for a committed batch.
    EXPECT_TRUE(logRows().isEmpty());
}

// Other programs holding the ledger: the save waits once, at its start, and then stores the
// whole batch or nothing.
TEST_F(RecordBatchLedger, BusyLedgerStoresNothingAndLogsNothing) {
    enableLog();
    // A short wait, so that each of the three locked rounds gives up soon.
    context.ledgerDb().setBusyTimeout(50);
    const QString path = program.dataDir() + QStringLiteral("zb.brov");
    // Even a program that only reads must make the save fail as a whole, as its lock keeps the
    // batch from being committed.
    for (const ForeignLock::Kind kind :
         {ForeignLock::Kind::Read, ForeignLock::Kind::Write, ForeignLock::Kind::Exclusive}) {
        ForeignLock other(path, kind);
        ASSERT_TRUE(other.holding());
        const BatchOutcome outcome = RecordBatch::saveAndLog(
            context, kTime,
            {{QStringLiteral("餐饮"), {}, QStringLiteral("3"), {}, {}, {}},
             {QStringLiteral("交通"), {}, QStringLiteral("2"), {}, {}, {}}});
        EXPECT_FALSE(outcome.committed);
        EXPECT_EQ(outcome.inserted, 0);
    }
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
    // The connection is usable again once the other program lets go.
    EXPECT_TRUE(
        RecordBatch::save(context.ledgerDb(), 7, kTime, {{.category = QStringLiteral("餐饮")}})
            .committed);
    EXPECT_EQ(storedRows().size(), 1);
}

// A full disk part way through a batch: SQLite rolls the transaction back itself, and no later
// row of the batch may land in autocommit mode. A retry on a free disk stores each row once.
TEST_F(RecordBatchLedger, FullDiskStoresNothingOfTheBatchAndARetryStoresItOnce) {
    RecordSet pages = context.ledgerDb().query(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.next());
    const qint64 pageCount = pages.integerAt(0);
    pages.close();
    // Eight more pages stand in for a nearly full disk. With UTF-8 text and 4096-byte pages that
    // is 32 kB, while the 400 remarks of 80 Chinese characters need about 96 kB, so the limit is
    // hit part way through.
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount + 8)));

    QList<EntryRow> rows;
    for (int i = 0; i < 400; ++i) {
        rows.append({QStringLiteral("餐饮"),
                     {},
                     QString::number(i + 1),
                     QStringLiteral("现金"),
                     {},
                     QStringLiteral("备注").repeated(40) + QString::number(i)});
    }
    const BatchOutcome full = RecordBatch::save(context.ledgerDb(), 7, kTime, rows);
    EXPECT_FALSE(full.committed);
    EXPECT_TRUE(storedRows().isEmpty());

    // Lifts the limit on the same connection, which also shows that the failed batch left it
    // usable.
    ASSERT_TRUE(context.ledgerDb().execute(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    const BatchOutcome retry = RecordBatch::save(context.ledgerDb(), 7, kTime, rows);
    EXPECT_TRUE(retry.committed);
    EXPECT_EQ(retry.inserted, 400);
    // Exactly 400: a row left over from the failed attempt would raise the count.
    EXPECT_EQ(storedRows().size(), 400);
}

TEST(RecordBatchLog, Text) {
    EXPECT_EQ(RecordBatch::logText(3, 30, 5.5), QStringLiteral("共 3 笔，+30元，-5.5元"));
    // 0.1 + 0.2 is 0.30000000000000004 as a double; the text must show 0.3.
    EXPECT_EQ(RecordBatch::logText(0, 0.1 + 0.2, 0), QStringLiteral("共 0 笔，+0.3元，-0元"));
}
