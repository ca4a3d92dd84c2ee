#include <gtest/gtest.h>

#include <thread>

#include "core/import/BillFileReader.h"
#include "core/import/BillMapper.h"
#include "core/import/ImportLedger.h"
#include "core/import/ImportPreviewModel.h"
#include "core/recordlist/RecordDeletion.h"
#include "core/store/Database.h"
#include "support/BillFixtures.h"
#include "support/LoggedInContext.h"

namespace {

// The expected log row in the first test ends in this id as literal text, "|7", so the two have to
// change together.
constexpr int kUser = 7;
constexpr int kOtherUser = 8;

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

    QList<qint64> recordIds(int user = kUser) {
        QList<qint64> ids;
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select id from main_brov where userid = ? order by id"), {user});
        while (rs.next()) {
            ids << rs.integer64(QStringLiteral("id"));
        }
        return ids;
    }

    // A record added by hand (no import knows it).
    qint64 addByHand(const QString& time, const QString& remark) {
        qint64 id = 0;
        EXPECT_TRUE(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values (?, '餐饮', 0, 12, '现金', ?, ?, '')"),
            {time, remark, kUser}, &id));
        return id;
    }

    QString ledgerPath() const { return context.dataDir() + QStringLiteral("zb.brov"); }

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
    const QStringList before = tables();
    ImportCandidates rows = preview(QStringLiteral("alipay-2023-gb18030.csv"));
    // Previewing writes nothing: the ledger keeps exactly its tables.
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(before.size(), 5);
    EXPECT_EQ(ticked(rows), 6);

    enableLog();
    const ImportLedger::ImportOutcome outcome = ImportLedger::storeAndLog(
        context, QStringLiteral("支付宝账单.csv"), QStringLiteral("小明"), rows);
    ASSERT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.inserted, 6);
    EXPECT_TRUE(tables().contains(QStringLiteral("import_brov")));
    EXPECT_EQ(records().first(),
              QStringLiteral("2025-03-02 08:15:22|餐饮|0.0|18.9|支付宝|瑞幸咖啡 · 生椰拿铁|小明"));
    EXPECT_EQ(
        records().at(2),
        QStringLiteral(
            "2025-03-05 09:30:00|日用品|49.74|0.0|支付宝|退款 · 晨光文具旗舰店 · 中性笔10支|小明"));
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
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].fileName, QStringLiteral("支付宝.csv"));  // newest first
    EXPECT_EQ(entries[0].count, 3);
    EXPECT_EQ(entries[0].time, QStringLiteral("2025-04-02 09:00:00"));
    EXPECT_EQ(entries[1].count, 4);
    EXPECT_TRUE(ImportLedger::imports(context.ledgerDb(), kOtherUser).isEmpty());

    using Plan = std::pair<int, int>;  // unchanged, changed
    const auto plan = [&](const ImportLedger::ImportEntry& entry) {
        const ImportLedger::UndoPlan p =
            ImportLedger::undoPlan(context.ledgerDb(), kUser, entry.importId);
        return Plan{p.unchanged, p.changed};
    };
    EXPECT_EQ(plan(entries[1]), Plan(4, 0));
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("update main_brov set lb = '早餐' where bs = '包子铺 · 早餐'")));
    EXPECT_EQ(plan(entries[1]), Plan(3, 1));
    EXPECT_EQ(plan(entries[0]), Plan(3, 0));

    // The changed record stays unless asked for: it is still the import's, and still 已导入.
    const ImportLedger::UndoOutcome undone =
        ImportLedger::undoAndLog(context, entries[1], ImportLedger::ChangedRecords::Keep);
    ASSERT_TRUE(undone.committed);
    EXPECT_EQ(undone.removed, 3);
    EXPECT_EQ(undone.kept, 1);
    EXPECT_EQ(records().size(), 3 + 1);
    EXPECT_EQ(logNamesAndDetails().last(), QStringLiteral("撤销导入|微信.csv，共 3 笔"));
    // Undone rows are new again to the next import.
    const ImportCandidates again = preview(QStringLiteral("wechat-utf8.csv"));
    EXPECT_EQ(count(again, CandidateStatus::AlreadyImported), 1);
    QList<ImportLedger::ImportEntry> left = ImportLedger::imports(context.ledgerDb(), kUser);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[1].count, 1);
    EXPECT_EQ(plan(left[1]), Plan(0, 1));

    // Asked for, the changed record goes too, and the import leaves the list.
    const ImportLedger::UndoOutcome rest =
        ImportLedger::undoAndLog(context, left[1], ImportLedger::ChangedRecords::Remove);
    ASSERT_TRUE(rest.committed);
    EXPECT_EQ(rest.removed, 1);
    EXPECT_EQ(rest.kept, 0);
    EXPECT_EQ(records().size(), 3);
    EXPECT_EQ(ImportLedger::imports(context.ledgerDb(), kUser).size(), 1);
}

// The user deletes imported records, adds new ones by hand (given the freed ids) and imports
// another bill; the undo of the first import removes its remaining records only, and the deleted
// bill rows can be imported again.
TEST_F(ImportLedgerTest, UndoAfterDeletionsRemovesOnlyTheImportsOwnRecords) {
    const ImportCandidates wechat = preview(QStringLiteral("wechat-utf8.csv"));
    const ImportLedger::ImportOutcome first =
        ImportLedger::store(context.ledgerDb(), kUser, QStringLiteral("微信.csv"),
                            QStringLiteral("2025-04-02 09:00:00"), QString(), wechat);
    ASSERT_TRUE(first.committed);
    const QList<qint64> imported = recordIds();
    ASSERT_EQ(imported.size(), 4);
    // The newest two go: SQLite gives their ids to the next records.
    const QList<qint64> deleted = imported.mid(2);
    ASSERT_TRUE(RecordDeletion::deleteRecords(context.ledgerDb(), kUser, deleted));
    const qint64 byHand = addByHand(QStringLiteral("2025-01-01 08:00:00"), QStringLiteral("手记"));
    EXPECT_TRUE(deleted.contains(byHand));
    ASSERT_TRUE(ImportLedger::store(context.ledgerDb(), kUser, QStringLiteral("支付宝.csv"),
                                    QStringLiteral("2025-04-02 10:00:00"), QString(),
                                    preview(QStringLiteral("alipay-2021-utf8-bom.csv")))
                    .committed);
    ASSERT_EQ(records().size(), 2 + 1 + 3);

    const QList<ImportLedger::ImportEntry> entries =
        ImportLedger::imports(context.ledgerDb(), kUser);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].count, 2);
    const ImportLedger::UndoPlan plan =
        ImportLedger::undoPlan(context.ledgerDb(), kUser, entries[1].importId);
    EXPECT_EQ(plan.unchanged, 2);
    EXPECT_EQ(plan.changed, 0);

    // The deleted bill rows are new again; the two still stored are 已导入.
    const ImportCandidates again = preview(QStringLiteral("wechat-utf8.csv"));
    EXPECT_EQ(count(again, CandidateStatus::AlreadyImported), 2);

    // Even told to remove changed records, the undo finds none of the import's but its own.
    const ImportLedger::UndoOutcome undone = ImportLedger::undo(
        context.ledgerDb(), kUser, entries[1].importId, ImportLedger::ChangedRecords::Remove);
    ASSERT_TRUE(undone.committed);
    EXPECT_EQ(undone.removed, 2);
    const QList<qint64> left = recordIds();
    EXPECT_EQ(left.size(), 1 + 3);
    EXPECT_TRUE(left.contains(byHand));
    for (const qint64 id : imported.mid(0, 2)) {
        EXPECT_FALSE(left.contains(id));
    }
}

// A side table of the first version — a TEXT digest of the joined values — or one missing a digest
// or holding the row of a record deleted outside the program: what can be compared is compared,
// the rest is kept unless the user asks, and the table keeps working for new imports.
TEST_F(ImportLedgerTest, OlderSideTableRowsAreComparedWhereTheyCanBeAndKeptOtherwise) {
    Database& db = context.ledgerDb();
    ASSERT_TRUE(db.execute(QStringLiteral(
        "CREATE TABLE import_brov (id INTEGER PRIMARY KEY, userid INT, importid INT, addtime "
        "DATETIME, filename TEXT, billkey VARCHAR(120), recordid INT, fingerprint TEXT)")));
    const auto add = [&](const QString& remark) {
        qint64 id = 0;
        EXPECT_TRUE(db.execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values ('2024-06-03 07:45:10', '餐饮', 0, 9.5, '零钱', ?, ?, '小明')"),
            {remark, kUser}, &id));
        return id;
    };
    const QString sep(QChar(0x1F));
    const auto legacy = [&](const QString& remark) {
        return QStringList{QStringLiteral("2024-06-03 07:45:10"),
                           QStringLiteral("餐饮"),
                           QStringLiteral("0"),
                           QStringLiteral("9.5"),
                           QStringLiteral("零钱"),
                           remark,
                           QStringLiteral("小明")}
            .join(sep);
    };
    struct Row {
        const char* remark;
        QVariant digest;
        bool editedAfter;  // the record's remark was changed after the import
    };
    const Row rows[] = {
        {"原样", legacy(QStringLiteral("原样")), false},  // unchanged
        {"改过", legacy(QStringLiteral("改过")), true},   // changed
        {"无摘要", QVariant(), false},                    // no digest: unknown
        // Its record is gone and the id goes to the next import's first record.
        {"删除了", legacy(QStringLiteral("删除了")), false},
    };
    int n = 0;
    for (const Row& row : rows) {
        const qint64 id = add(QString::fromUtf8(row.remark));
        ASSERT_TRUE(db.execute(
            QStringLiteral("insert into import_brov (userid, importid, addtime, filename, "
                           "billkey, recordid, fingerprint) values (?, 1, '2024-07-01 08:00:00', "
                           "'旧账单.csv', ?, ?, ?)"),
            {kUser, QStringLiteral("old:%1").arg(++n), id, row.digest}));
        if (row.editedAfter) {
            ASSERT_TRUE(
                db.execute(QStringLiteral("update main_brov set lb = '早餐' where id = ?"), {id}));
        }
    }
    ASSERT_TRUE(db.execute(QStringLiteral("delete from main_brov where bs = '删除了'")));
    // A new import into the old table: its digests land as text in the TEXT column.
    ASSERT_TRUE(ImportLedger::store(db, kUser, QStringLiteral("微信.csv"),
                                    QStringLiteral("2025-04-02 09:00:00"), QString(),
                                    preview(QStringLiteral("wechat-utf8.csv")))
                    .committed);

    const QList<ImportLedger::ImportEntry> entries = ImportLedger::imports(db, kUser);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].count, 3);  // the deleted record's id belongs to the new import
    const ImportLedger::UndoPlan recent = ImportLedger::undoPlan(db, kUser, entries[0].importId);
    EXPECT_EQ(recent.unchanged, 4);
    EXPECT_EQ(recent.changed, 0);
    const ImportLedger::UndoPlan old = ImportLedger::undoPlan(db, kUser, entries[1].importId);
    EXPECT_EQ(old.unchanged, 1);
    EXPECT_EQ(old.changed, 2);

    const ImportLedger::UndoOutcome undone =
        ImportLedger::undo(db, kUser, entries[1].importId, ImportLedger::ChangedRecords::Keep);
    ASSERT_TRUE(undone.committed);
    EXPECT_EQ(undone.removed, 1);
    EXPECT_EQ(undone.kept, 2);
    QStringList remarks;
    RecordSet rs =
        db.query(QStringLiteral("select bs from main_brov where addtime = "
                                "'2024-06-03 07:45:10' and ljr = '小明' order by id"));
    while (rs.next()) {
        remarks << rs.text("bs");
    }
    EXPECT_EQ(remarks, QStringList({QStringLiteral("改过"), QStringLiteral("无摘要")}));
    EXPECT_EQ(ImportLedger::undo(db, kUser, entries[0].importId, ImportLedger::ChangedRecords::Keep)
                  .removed,
              4);
}

// Two copies of the program on one ledger file, each with a preview read before either imported:
// the bill is stored once, and the copy that came second is told how many rows it skipped.
TEST_F(ImportLedgerTest, TwoCopiesImportingOneBillStoreItOnce) {
    ImportCandidates rows = preview(QStringLiteral("alipay-2023-gb18030.csv"));
    ASSERT_EQ(ticked(rows), 6);
    Database other;
    ASSERT_TRUE(other.open(ledgerPath(), false));
    // The other copy imports half of the rows first.
    ImportCandidates half = rows;
    int tickedSoFar = 0;
    for (ImportCandidate& c : half) {
        c.ticked = c.ticked && ++tickedSoFar <= 3;
    }
    const ImportLedger::ImportOutcome theirs =
        ImportLedger::store(other, kUser, QStringLiteral("支付宝账单.csv"),
                            QStringLiteral("2025-04-02 08:00:00"), QString(), half);
    ASSERT_TRUE(theirs.committed);
    EXPECT_EQ(theirs.inserted, 3);

    const ImportLedger::ImportOutcome mine =
        ImportLedger::store(context.ledgerDb(), kUser, QStringLiteral("支付宝账单.csv"),
                            QStringLiteral("2025-04-02 09:00:00"), QString(), rows);
    ASSERT_TRUE(mine.committed);
    EXPECT_EQ(mine.inserted, 3);
    EXPECT_EQ(mine.skipped, 3);
    EXPECT_EQ(records().size(), 6);

    // Both at once, each on its own thread and connection: one waits for the other's write lock.
    const ImportCandidates wechat = preview(QStringLiteral("wechat-utf8.csv"));
    ImportLedger::ImportOutcome outcomes[2];
    Database* connections[2] = {&context.ledgerDb(), &other};
    std::thread copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = std::thread([&, i] {
            outcomes[i] =
                ImportLedger::store(*connections[i], kUser, QStringLiteral("微信.csv"),
                                    QStringLiteral("2025-04-02 10:00:00"), QString(), wechat);
        });
    }
    for (std::thread& copy : copies) {
        copy.join();
    }
    ASSERT_TRUE(outcomes[0].committed && outcomes[1].committed);
    EXPECT_EQ(outcomes[0].inserted + outcomes[1].inserted, 4);
    EXPECT_EQ(outcomes[0].skipped + outcomes[1].skipped, 4);
    EXPECT_EQ(records().size(), 6 + 4);
}

// A row that cannot be read is never re-badged by a stored id, so 全选 cannot tick it.
TEST_F(ImportLedgerTest, AnUnreadableRowWithAKnownIdStaysUnreadable) {
    const auto ofx = [](const char* amount) {
        return QByteArray(
                   "OFXHEADER:100\n<OFX><ACCTID>62220001<BANKTRANLIST>\n"
                   "<STMTTRN><DTPOSTED>20250301<TRNAMT>") +
               amount + "<FITID>F1<NAME>便利店</STMTTRN>\n</BANKTRANLIST></OFX>\n";
    };
    ImportCandidates first = BillMapper::map(BillFileReader::readBytes(ofx("-12.00")), {});
    ASSERT_TRUE(ImportLedger::store(context.ledgerDb(), kUser, QStringLiteral("a.ofx"),
                                    QStringLiteral("2025-04-02 09:00:00"), QString(), first)
                    .committed);
    ImportCandidates again = BillMapper::map(BillFileReader::readBytes(ofx("-12.x0")), {});
    ASSERT_TRUE(ImportLedger::markDuplicates(context.ledgerDb(), kUser, again));
    EXPECT_EQ(again[0].status, CandidateStatus::Unreadable);
    ImportPreviewModel model;
    model.setCandidates(again);
    model.setAllTicked(true);
    EXPECT_EQ(model.tickedCount(), 0);
    // Even a badge changed elsewhere does not make it storable.
    model.mutableCandidates()[0].status = CandidateStatus::AlreadyImported;
    model.setAllTicked(true);
    EXPECT_EQ(model.tickedCount(), 0);
    EXPECT_FALSE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
}
