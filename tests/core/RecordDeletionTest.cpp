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
    EXPECT_FALSE(RecordDeletion::deleteRecords(ledger.db, 1, ids));
    RecordSet rs = ledger.db.query(QStringLiteral("SELECT count(*) AS n FROM main_brov"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer(QStringLiteral("n")), 800);
    EXPECT_FALSE(ledger.db.inTransaction());
}
