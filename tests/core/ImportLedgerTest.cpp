/*
 * Follows a bill file into the ledger database and out again. A fixture file is read, mapped to
 * candidates and marked against what the account already holds; the ticked candidates then become
 * main_brov records in one all-or-nothing step that also creates the side table import_brov when
 * needed, and an undo takes a single import back. Marks are computed at preview time, so the tests
 * preview again after a store or an undo to see its effect. A second account in the same ledger
 * shows that accounts are kept apart.
 */
#include <gtest/gtest.h>

#include "core/import/BillFileReader.h"
#include "core/import/BillMapper.h"
#include "core/import/ImportLedger.h"
#include "core/store/Database.h"
#include "support/BillFixtures.h"
#include "support/LoggedInContext.h"

namespace {

// The expected log row in the first test ends in this id as literal text, "|7", so the two have to
// change together.
constexpr int kUser = 7;
constexpr int kOtherUser = 8;

// GoogleTest builds a new fixture object for each test, so the LoggedInContext base is new each
// time as well.
struct ImportLedgerTest : ::testing::Test, LoggedInContext {
    void SetUp() override {
        logIn(kUser, QStringLiteral("家庭"));
        addAccount(kOtherUser, QStringLiteral("公司"));
        // A fixed clock: imports stored through context carry 2025-04-02 09:00:00, the time the
        // undo test expects.
        context.now = [] { return QDateTime(QDate(2025, 4, 2), QTime(9, 0)); };
    }

    // The preview of a fixture for an account: read, mapped, duplicates marked.
    ImportCandidates preview(const QString& name, int user = kUser) {
        const BillReadResult bill = BillFileReader::readFile(billFixture(name));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot be
        // used in a function that returns one. A failed read is reported and the steps below still
        // run.
        EXPECT_TRUE(bill.ok) << bill.error.toStdString();
        ImportCandidates rows = BillMapper::map(bill, {});
        // Sets status and tick in rows itself, looking at this user's records only. The marks
        // describe the ledger at this moment and do not follow later changes.
        EXPECT_TRUE(ImportLedger::markDuplicates(context.ledgerDb(), user, rows));
        return rows;
    }

    // sqlite_master is SQLite's own list of the schema; the fixed order lets two results be
    // compared as whole lists.
    QStringList tables() {
        QStringList names;
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        while (rs.next()) {
            names << rs.text("name");
        }
        return names;
    }

    // Each record becomes one text, its fields joined by "|" in the order of the select. Sorting
    // by id makes positions such as first() and at(2) dependable.
    QStringList records(int user = kUser) {
        QStringList rows;
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select addtime, lb, q1, q2, fl, bs, ljr from main_brov where userid = "
                           "? order by id"),
            {user});
        while (rs.next()) {
            rows << QStringList{rs.text("addtime"), rs.text("lb"), rs.text("q1"), rs.text("q2"),
                                rs.text("fl"),      rs.text("bs"), rs.text("ljr")}
                        .join(u'|');
        }
        return rows;
    }

    static int count(const ImportCandidates& rows, CandidateStatus status) {
        return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                              [&](const auto& c) { return c.status == status; }));
    }
    // Counted apart from the status, because this is the number the first test expects to be
    // inserted.
    static int ticked(const ImportCandidates& rows) {
        return static_cast<int>(
            std::count_if(rows.begin(), rows.end(), [](const auto& c) { return c.ticked; }));
    }
};

}  // namespace

TEST_F(ImportLedgerTest, FirstImportMakesTheSideTableAndASecondImportFindsEveryRowStored) {
    // Taken before the preview, so the comparison below shows that marking duplicates works while
    // import_brov does not exist yet, and does not create it.
    const QStringList before = tables();
    ImportCandidates rows = preview(QStringLiteral("alipay-2023-gb18030.csv"));
    // Previewing writes nothing: the ledger keeps exactly its tables.
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(before.size(), 5);
    EXPECT_EQ(ticked(rows), 6);

    enableLog();
    const ImportLedger::ImportOutcome outcome = ImportLedger::storeAndLog(
        context, QStringLiteral("支付宝账单.csv"), QStringLiteral("小明"), rows);
    // ASSERT ends the test if the store failed, since first() on the empty list further down would
    // be undefined.
    ASSERT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.inserted, 6);
    EXPECT_TRUE(tables().contains(QStringLiteral("import_brov")));
    EXPECT_EQ(records().first(),
              QStringLiteral("2025-03-02 08:15:22|餐饮|0.0|18.9|支付宝|瑞幸咖啡 · 生椰拿铁|小明"));
    EXPECT_EQ(records().at(2),
              QStringLiteral("2025-03-05 09:30:00|日用品|49.74|0.0|支付宝|退款|小明"));
    EXPECT_EQ(logRows(), QStringList({QStringLiteral("导入账单|支付宝账单.csv，共 6 笔|7")}));

    // The same file again: every stored row is 已导入 and unticked, so nothing new is offered.
    const ImportCandidates again = preview(QStringLiteral("alipay-2023-gb18030.csv"));
    EXPECT_EQ(count(again, CandidateStatus::AlreadyImported), 6);
    EXPECT_EQ(ticked(again), 0);
    // Another account of the same ledger file has imported nothing.
    EXPECT_EQ(count(preview(QStringLiteral("alipay-2023-gb18030.csv"), kOtherUser),
                    CandidateStatus::AlreadyImported),
              0);
}

TEST_F(ImportLedgerTest, RecordOfTheSameDayAmountAndDirectionIsASuspectedDuplicate) {
    // Only day, amount and direction have to agree. The bill's first row is 18.9 at 08:15:22 paid
    // by 支付宝, this record is 18.9 at 19:00:00 paid by 现金 with another note, and the row is still
    // suspected.
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) values "
                       "('2025-03-02 19:00:00', '餐饮', 0, 18.9, '现金', '咖啡', ?, '')"),
        {kUser}));
    // Income of the same amount that day is no match; nor is another account's record.
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) values "
                       "('2025-03-10 08:00:00', '工资', 0, 200, '现金', '', ?, ''), "
                       "('2025-03-20 08:00:00', '加油', 0, 300, '现金', '', ?, '')"),
        {kUser, kOtherUser}));
    const ImportCandidates rows = preview(QStringLiteral("alipay-2023-gb18030.csv"));
    EXPECT_EQ(rows[0].status, CandidateStatus::SuspectDuplicate);
    // A suspect loses its tick, so it is not offered for import unless someone ticks it again.
    EXPECT_FALSE(rows[0].ticked);
    EXPECT_EQ(rows[6].status, CandidateStatus::New);
    EXPECT_EQ(rows[8].status, CandidateStatus::NeedsReview);
}

TEST_F(ImportLedgerTest, ImportIsAllOrNothing) {
    ImportCandidates rows = preview(QStringLiteral("wechat-utf8.csv"));
    // In SQLite, raise(abort) undoes only the failing insert and leaves the transaction open. Rows
    // inserted earlier and a newly created side table therefore disappear only if store rolls the
    // whole transaction back.
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("create trigger refuse before insert on main_brov when new.bs = '小红' "
                       "begin select raise(abort, 'refused'); end")));
    // store is called directly here, so account and time are passed in and context's clock plays
    // no part.
    const ImportLedger::ImportOutcome outcome =
        ImportLedger::store(context.ledgerDb(), kUser, QStringLiteral("微信.csv"),
                            QStringLiteral("2025-04-02 09:00:00"), QString(), rows);
    EXPECT_FALSE(outcome.committed);
    EXPECT_TRUE(records().isEmpty());
    // Not even the side table stays behind.
    EXPECT_FALSE(ImportLedger::hasSideTable(context.ledgerDb()));
}

TEST_F(ImportLedgerTest, UndoRemovesOneImportAndTellsWhetherItsRecordsWereEdited) {
    enableLog();
    const ImportCandidates wechat = preview(QStringLiteral("wechat-utf8.csv"));
    ASSERT_TRUE(ImportLedger::storeAndLog(context, QStringLiteral("微信.csv"), QString(), wechat)
                    .committed);
    const ImportCandidates alipay = preview(QStringLiteral("alipay-2021-utf8-bom.csv"));
    ASSERT_TRUE(ImportLedger::storeAndLog(context, QStringLiteral("支付宝.csv"), QString(), alipay)
                    .committed);
    const int all = static_cast<int>(records().size());
    ASSERT_EQ(all, 4 + 3);

    const QList<ImportLedger::ImportEntry> entries =
        ImportLedger::imports(context.ledgerDb(), kUser);
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(entries.size(), 2);
    // Both imports ran under the same fixed clock, so their times are equal and cannot be what
    // puts this one first.
    EXPECT_EQ(entries[0].fileName, QStringLiteral("支付宝.csv"));  // newest first
    EXPECT_EQ(entries[0].count, 3);
    EXPECT_EQ(entries[0].time, QStringLiteral("2025-04-02 09:00:00"));
    EXPECT_EQ(entries[1].count, 4);
    EXPECT_TRUE(ImportLedger::imports(context.ledgerDb(), kOtherUser).isEmpty());

    EXPECT_EQ(ImportLedger::editedSince(context.ledgerDb(), kUser, entries[1].importId), 0);
    // Changing lb alone is enough for the record to count as edited, and it counts only for the
    // import that brought it in: 1 for the WeChat file, 0 for the other.
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("update main_brov set lb = '早餐' where bs = '包子铺 · 早餐'")));
    EXPECT_EQ(ImportLedger::editedSince(context.ledgerDb(), kUser, entries[1].importId), 1);
    EXPECT_EQ(ImportLedger::editedSince(context.ledgerDb(), kUser, entries[0].importId), 0);

    // An edit does not keep a record from being removed: all four go, the changed one included,
    // and 7 − 4 leaves the three of the other file.
    const ImportLedger::UndoOutcome undone = ImportLedger::undoAndLog(context, entries[1]);
    ASSERT_TRUE(undone.committed);
    EXPECT_EQ(undone.removed, 4);
    EXPECT_EQ(records().size(), 3);
    EXPECT_EQ(logNamesAndDetails().last(), QStringLiteral("撤销导入|微信.csv，共 4 笔"));
    // Undone rows are new again to the next import.
    const ImportCandidates again = preview(QStringLiteral("wechat-utf8.csv"));
    // Zero shows that undo also clears what marks rows as imported; if only the records went, the
    // same file could not be offered again.
    EXPECT_EQ(count(again, CandidateStatus::AlreadyImported), 0);
    EXPECT_EQ(ImportLedger::imports(context.ledgerDb(), kUser).size(), 1);
}
