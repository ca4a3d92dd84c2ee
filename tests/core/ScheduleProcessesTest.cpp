#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <chrono>
#include <thread>

#include "core/schedule/ScheduleStore.h"
#include "support/LoggedInContext.h"

namespace {

const QDate kToday(2027, 1, 4);
const QString kTodayText = QStringLiteral("2027-01-04");

// A ledger whose schedules have many due dates since 2024 (daily, every 3 days, weekly, monthly
// on the 31st; each its own category), kept as a pristine copy that each trial starts from.
struct ScheduleCopies : ::testing::Test, LoggedInContext {
    QString ledgerPath;
    QString pristinePath;
    int dueCount = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭")));
        ledgerPath = program.dataDir() + QStringLiteral("zb.brov");
        pristinePath = program.path() + QStringLiteral("/pristine.brov");
        const QDate start(2024, 1, 1);
        const struct {
            const char* category;
            Recurrence::Unit unit;
            int every;
        } series[] = {{"早餐", Recurrence::Unit::Days, 1},
                      {"水果", Recurrence::Unit::Days, 3},
                      {"买菜", Recurrence::Unit::Weeks, 1},
                      {"房租", Recurrence::Unit::Months, 1}};
        for (const auto& s : series) {
            Schedule schedule;
            schedule.record = {
                QString::fromUtf8(s.category), {}, QStringLiteral("10"), QStringLiteral("现金")};
            schedule.recurrence = Recurrence::from(s.unit, s.every, start);
            schedule.recurrence.dayOfMonth = 31;
            ASSERT_NE(ScheduleStore::add(context.ledgerDb(), 7, schedule), 0);
        }
        QList<DueOccurrence> due;
        ASSERT_TRUE(ScheduleStore::due(context.ledgerDb(), 7, kToday, due));
        dueCount = int(due.size());
        ASSERT_GT(dueCount, 1500);
        context.ledgerDb().close();
        ASSERT_TRUE(QFile::copy(ledgerPath, pristinePath));
    }

    // The ledger as the pristine copy holds it, without what a killed copy left beside it.
    void resetLedger() {
        for (const QString& name :
             QDir(program.dataDir()).entryList({QStringLiteral("zb.brov*")})) {
            QFile::remove(program.dataDir() + name);
        }
        ASSERT_TRUE(QFile::copy(pristinePath, ledgerPath));
    }

    static void startChild(QProcess& child, const QString& ledger) {
        child.start(QStringLiteral(SCHEDULE_CHILD), {ledger, QStringLiteral("7"), kTodayText});
    }

    // After the next start (the remaining due dates posted): every due date is stored exactly
    // once, as one record with its key, and the file is sound.
    void expectEachDateStoredOnce() {
        Database db;
        ASSERT_TRUE(db.open(ledgerPath, false));
        EXPECT_EQ(db.checkIntegrity(Database::CheckDepth::Full), Database::Integrity::Sound);
        QList<DueOccurrence> due;
        ASSERT_TRUE(ScheduleStore::due(db, 7, kToday, due));
        ASSERT_TRUE(ScheduleStore::post(db, 7, due).committed);
        RecordSet rs = db.query(QStringLiteral(
            "select (select count(*) from main_brov), (select count(*) from schedule_done), "
            "(select count(*) from schedule_done d join main_brov m on m.id = d.recordid and "
            "m.addtime = d.day || ' 00:00:00'), (select count(*) from (select 1 from main_brov "
            "group by lb, addtime having count(*) > 1))"));
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.integerAt(0), dueCount);  // records
        EXPECT_EQ(rs.integerAt(1), dueCount);  // keys
        EXPECT_EQ(rs.integerAt(2), dueCount);  // keys with their own record on their date
        EXPECT_EQ(rs.integerAt(3), 0);         // dates stored twice
        rs = RecordSet();
        ASSERT_TRUE(ScheduleStore::due(db, 7, kToday, due));
        EXPECT_TRUE(due.isEmpty());
    }
};

}  // namespace

// A copy posting many due dates is killed (SIGKILL) at random points of its posting; after the
// next start each date is stored exactly once and the file is sound.
TEST_F(ScheduleCopies, KilledWhilePostingEachDateIsStoredExactlyOnceAfterTheNextStart) {
    // One whole run, to spread the kill points over the time a posting takes here.
    ASSERT_NO_FATAL_FAILURE(resetLedger());
    QElapsedTimer whole;
    whole.start();
    {
        QProcess child;
        startChild(child, ledgerPath);
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0);
    }
    const qint64 longestDelayUs = std::max<qint64>(whole.nsecsElapsed() / 1000, 1000);
    ASSERT_NO_FATAL_FAILURE(expectEachDateStoredOnce());

    constexpr int kTrials = 100;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        ASSERT_NO_FATAL_FAILURE(resetLedger());
        QProcess child;
        startChild(child, ledgerPath);
        ASSERT_TRUE(child.waitForReadyRead());
        ASSERT_TRUE(child.readAll().startsWith("started"));
        std::this_thread::sleep_for(std::chrono::microseconds(
            QRandomGenerator::global()->bounded(quint64(longestDelayUs))));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        ASSERT_NO_FATAL_FAILURE(expectEachDateStoredOnce());
    }
}

// Two copies post the same due dates at once, each from the list it read before the other
// posted anything: each date is stored once.
TEST_F(ScheduleCopies, TwoCopiesPostingTheSameDatesAtOnceStoreEachOnce) {
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(resetLedger());
        QProcess first;
        QProcess second;
        startChild(first, ledgerPath);
        startChild(second, ledgerPath);
        ASSERT_TRUE(first.waitForFinished(60000));
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(first.exitCode(), 0);
        EXPECT_EQ(second.exitCode(), 0);
        Database db;
        ASSERT_TRUE(db.open(ledgerPath, false));
        RecordSet rs = db.query(QStringLiteral(
            "select (select count(*) from main_brov), (select count(*) from schedule_done)"));
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.integerAt(0), dueCount);
        EXPECT_EQ(rs.integerAt(1), dueCount);
        rs = RecordSet();
        db.close();
        ASSERT_NO_FATAL_FAILURE(expectEachDateStoredOnce());
    }
}
