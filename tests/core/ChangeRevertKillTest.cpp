#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>

#include <chrono>
#include <thread>

#include "ChangeHistoryTestLedger.h"
#include "core/history/ChangeRevert.h"
#include "core/recordlist/RecordDeletion.h"

// A program reverting the deletion of 10^4 records is killed (SIGKILL) at random points: the
// ledger then holds the deletion reverted whole, with the revert's entry, or not at all, with
// no entry; never a part of the records.
TEST(ChangeRevertKill, AKilledRevertLeavesTheChangeRevertedWholeOrNotAtAll) {
    ChangeHistoryTestLedger ledger;
    ASSERT_NO_FATAL_FAILURE(ledger.start());
    constexpr int kRecords = 10000;
    {
        Transaction tx(ledger.db());
        for (int i = 0; i < kRecords + 10; ++i) {
            ledger.addRecord(7, "2024-08-01 08:00:00", "餐饮", 0, i * 0.01,
                             "第" + QString::number(i));
        }
        ASSERT_TRUE(tx.commit());
    }
    QList<qint64> ids;
    {
        RecordSet rs =
            ledger.db().query("select id from main_brov order by id limit ?", {kRecords});
        while (rs.next()) {
            ids << rs.integerAt(0);
        }
    }
    const std::string whole = ledger.contentHash();
    ASSERT_TRUE(RecordDeletion::deleteRecords(ledger.db(), 7, ids));
    const std::string deleted = ledger.contentHash();
    const qint64 deletion = ledger.newest().id;
    const QString path = ledger.context.dataDir() + QStringLiteral("zb.brov");
    constexpr int kTrials = 100;
    constexpr int kLongestDelayUs = 150000;
    int reverted = 0;

    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const int entries = ledger.count("select count(*) from history_brov");
        QProcess child;
        child.start(QStringLiteral(HISTORY_CHILD),
                    {path, QStringLiteral("7"), QString::number(deletion)});
        ASSERT_TRUE(child.waitForReadyRead());
        ASSERT_TRUE(child.readAll().startsWith("started"));
        std::this_thread::sleep_for(
            std::chrono::microseconds(QRandomGenerator::global()->bounded(kLongestDelayUs)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        // The first statement of this connection rolls back what the killed one left.
        const std::string now = ledger.contentHash();
        if (now == deleted) {
            EXPECT_EQ(ledger.count("select count(*) from history_brov"), entries);
            continue;
        }
        ASSERT_EQ(now, whole);
        ++reverted;
        const ChangeHistory::Entry revert = ledger.newest();
        ASSERT_EQ(revert.revertOf, deletion);
        EXPECT_EQ(ledger.count("select count(*) from history_brov"), entries + 1);
        // Back to the deletion for the next trial.
        ASSERT_EQ(ChangeRevert::revert(ledger.db(), 7, revert.id, ChangeRevert::Answer::All).result,
                  ChangeRevert::Result::Reverted);
        ASSERT_EQ(ledger.contentHash(), deleted);
    }
    RecordProperty("reverted", reverted);
}
