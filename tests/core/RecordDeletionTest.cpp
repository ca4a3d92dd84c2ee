#include <gtest/gtest.h>

#include "RecordQueryTestLedger.h"
#include "core/import/ImportLedger.h"
#include "core/recordlist/RecordDeletion.h"

TEST(RecordDeletion, DeleteRemovesOnlyTheLedgersOwnRecords) {
    TestLedger ledger;
    QList<qint64> mine;
    Transaction tx(ledger.db);
    for (int i = 0; i < 1203; ++i) {  // more ids than one statement takes
        mine << ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
    }
    tx.commit();
    const qint64 keep = ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
    const qint64 theirs = ledger.add(2, "2024-05-01 08:00:00", "餐饮", 0, 1);
    ASSERT_TRUE(RecordDeletion::deleteRecords(ledger.db, 1, QList<qint64>(mine) << theirs));
    RecordSet rs = ledger.db.query(QStringLiteral("SELECT id FROM main_brov ORDER BY id"));
    QList<qint64> left;
    while (rs.next()) {
        left << rs.integer64(QStringLiteral("id"));
    }
    EXPECT_EQ(left, (QList<qint64>{keep, theirs}));
    EXPECT_TRUE(RecordDeletion::deleteRecords(ledger.db, 1, {}));
    // A ledger that never imported keeps its tables.
    EXPECT_FALSE(ImportLedger::hasSideTable(ledger.db));
}

TEST(RecordDeletion, AFailedDeleteLeavesEveryRecord) {
    TestLedger ledger;
    QList<qint64> ids;
    Transaction tx(ledger.db);
    for (int i = 0; i < 800; ++i) {
        ids << ledger.add(1, "2024-05-01 08:00:00", "餐饮", 0, 1);
    }
    tx.commit();
    // The 700th record refuses to go: it is in the second statement, after the first 500 went.
    ASSERT_TRUE(ledger.db.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON main_brov WHEN old.id = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(ids.at(699))));
    // The 500 records already deleted must come back, so the count below is 800 and not 300.
    EXPECT_FALSE(RecordDeletion::deleteRecords(ledger.db, 1, ids));
    RecordSet rs = ledger.db.query(QStringLiteral("SELECT count(*) AS n FROM main_brov"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer(QStringLiteral("n")), 800);
    // A transaction left open would keep the ledger locked and disturb the next one.
    EXPECT_FALSE(ledger.db.inTransaction());
}

// Imported records take their rows of the import's side table with them, in the deletion's own
// transaction: a refused deletion leaves both, a done one leaves the import only its other record.
TEST(RecordDeletion, ImportedRecordsTakeTheirImportRowsWithThem) {
    TestLedger ledger;
    ImportCandidates rows(3);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].time = QStringLiteral("2024-05-0%1 08:00:00").arg(i + 1);
        rows[i].category = QStringLiteral("餐饮");
        rows[i].expense = 10 + i;
        rows[i].billKey = QStringLiteral("test:%1").arg(i);
    }
    const ImportLedger::ImportOutcome imported =
        ImportLedger::store(ledger.db, 1, QStringLiteral("账单.csv"),
                            QStringLiteral("2024-06-01 08:00:00"), QString(), rows);
    ASSERT_TRUE(imported.committed);
    const auto importRows = [&] {
        RecordSet rs = ledger.db.query(QStringLiteral("SELECT count(*) AS n FROM import_brov"));
        return rs.next() ? rs.integer(QStringLiteral("n")) : -1;
    };
    ASSERT_EQ(importRows(), 3);
    // The newest two: SQLite gives their ids to the next records.
    const QList<qint64> ids{2, 3};

    ASSERT_TRUE(
        ledger.db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON import_brov "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    EXPECT_FALSE(RecordDeletion::deleteRecords(ledger.db, 1, ids));
    EXPECT_EQ(importRows(), 3);
    EXPECT_EQ(ImportLedger::imports(ledger.db, 1).value(0).count, 3);

    ASSERT_TRUE(ledger.db.execute(QStringLiteral("DROP TRIGGER refuse")));
    ASSERT_TRUE(RecordDeletion::deleteRecords(ledger.db, 1, ids));
    EXPECT_EQ(importRows(), 1);
    // The freed ids go to records added by hand; the import still knows only its own record.
    EXPECT_EQ(ledger.add(1, "2024-07-01 08:00:00", "餐饮", 0, 1), 2);
    EXPECT_EQ(ledger.add(1, "2024-07-01 08:00:00", "餐饮", 0, 1), 3);
    const ImportLedger::UndoOutcome undone =
        ImportLedger::undo(ledger.db, 1, imported.importId, ImportLedger::ChangedRecords::Remove);
    EXPECT_TRUE(undone.committed);
    EXPECT_EQ(undone.removed, 1);
    RecordSet rs = ledger.db.query(QStringLiteral("SELECT count(*) AS n FROM main_brov"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer(QStringLiteral("n")), 2);
}
