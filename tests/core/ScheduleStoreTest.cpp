/*
 * Checks how schedules become ledger records: which dates are proposed up to a given day, what
 * posting them writes, and how pausing, splitting, deleting, a restore or a locked ledger changes
 * that. The tests log in as account 7, add schedules, read the due list and post it, then compare
 * due dates and stored rows as plain text. Reading the list and posting it are separate steps, so
 * a test can keep a list, alter it or post it twice. "Today" is passed in as an argument, which
 * keeps the expected dates independent of the real clock.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/backup/BackupRestore.h"
#include "core/backup/LedgerBackup.h"
#include "core/schedule/ScheduleStore.h"
#include "core/store/Schema.h"
#include "core/text/TextFormats.h"
#include "support/ForeignLock.h"
#include "support/LoggedInContext.h"

// Failures show the texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Unit = Recurrence::Unit;

// Shortly after a month has turned: a schedule on the 1st that starts in December 2026 has exactly
// two dates due, Dec 1 and Jan 1.
const QDate kToday(2027, 1, 4);

// A logged-in ledger (account 7) where schedules are made and posted with a fixed "today".
struct ScheduleLedger : ::testing::Test, LoggedInContext {
    Database& db() { return context.ledgerDb(); }

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭"))); }

    // The amount goes in as an expense and the income stays empty; a test for income passes an
    // empty expense and fills in the income itself. With day 0 the dates keep the start's day of
    // the month.
    static Schedule monthly(const QString& category, const QString& expense, QDate start,
                            int day = 0) {
        Schedule s;
        s.record = {category,
                    {},
                    expense,
                    QStringLiteral("银行卡"),
                    QStringLiteral("张三"),
                    QStringLiteral("每月")};
        s.recurrence = Recurrence::from(Unit::Months, 1, start);
        // Set after from(), so it replaces the day taken from the start. A start of Nov 30 with
        // day 31 gives Nov 30, Dec 31, Jan 31, Feb 28.
        if (day != 0) {
            s.recurrence.dayOfMonth = day;
        }
        return s;
    }

    // An id of 0 means the schedule was refused. The check reports that but lets the test run on,
    // so a test that expects a refusal calls ScheduleStore::add directly.
    qint64 add(const Schedule& s, int userId = 7) {
        const qint64 id = ScheduleStore::add(db(), userId, s);
        EXPECT_NE(id, 0);
        return id;
    }

    // The due dates as "category date amount", oldest first.
    QStringList dueAt(QDate today, int userId = 7) {
        QList<DueOccurrence> due;
        EXPECT_TRUE(ScheduleStore::due(db(), userId, today, due));
        QStringList out;
        // Income and expense are joined without a gap because the schedules here fill only one of
        // them. The amounts appear as they were typed ("3000"), while records() shows the stored
        // form ("3000.0").
        for (const DueOccurrence& o : due) {
            out << o.record.category + u' ' + dateText(o.date) + u' ' + o.record.income +
                       o.record.expense;
        }
        return out;
    }

    // Reads a fresh list and posts it at once for account 7. Tests about stale or altered lists
    // call due() and post() themselves.
    ScheduleStore::PostOutcome postDue(QDate today) {
        QList<DueOccurrence> due;
        EXPECT_TRUE(ScheduleStore::due(db(), 7, today, due));
        return ScheduleStore::post(db(), 7, due);
    }

    // The records as "time category income expense account remark handler user".
    QStringList records() {
        // There is no filter by account, so a record posted for the wrong user would show up too;
        // the last cell tells whose it is. The id breaks ties between records of the same time.
        QStringList rows;
        RecordSet rs = db().query(QStringLiteral(
            "select addtime, lb, q1, q2, fl, bs, ljr, userid from main_brov order by addtime, id"));
        while (rs.next()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i) {
                cells << rs.textAt(i);
            }
            rows << cells.join(u'|');
        }
        return rows;
    }

    QStringList tables() {
        QStringList names;
        RecordSet rs = db().query(
            QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
        while (rs.next()) {
            names << rs.textAt(0);
        }
        return names;
    }

    // An invalid date comes back both for a schedule that has ended and for an id that is not in
    // account 7's list.
    QDate nextOf(qint64 id) {
        QList<ScheduleStore::ListedSchedule> listed;
        EXPECT_TRUE(ScheduleStore::list(db(), 7, listed));
        for (const auto& entry : listed) {
            if (entry.schedule.id == id) {
                return entry.next;
            }
        }
        return {};
    }
};

}  // namespace

TEST_F(ScheduleLedger, ALedgerKeepsItsFiveTablesUntilTheFirstScheduleIsMade) {
    const QStringList five = tables();
    ASSERT_EQ(five.size(), 5);
    // Asking for due dates, listing and posting an empty list must succeed without the schedule
    // tables, and must not create them as a side effect.
    EXPECT_EQ(dueAt(kToday), QStringList());
    QList<ScheduleStore::ListedSchedule> listed;
    EXPECT_TRUE(ScheduleStore::list(db(), 7, listed));
    EXPECT_EQ(ScheduleStore::post(db(), 7, {}).posted, 0);
    EXPECT_EQ(tables(), five);

    add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2027, 1, 1)));
    // tables() sorts by name, so this comparison also relies on the two new names sorting after
    // the first five.
    EXPECT_EQ(tables(), QStringList(five)
                            << QStringLiteral("schedule_brov") << QStringLiteral("schedule_done"));
}

TEST_F(ScheduleLedger, SchedulesGoWithABackupAndComeBackWithItsRestore) {
    add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 12, 1)));
    ASSERT_EQ(postDue(kToday).posted, 2);
    const QString folder = program.path() + QStringLiteral("/data_bak");
    const LedgerBackup::Outcome backup =
        LedgerBackup::make(db(), folder, QDateTime(kToday, QTime(9, 0)), context.folders());
    ASSERT_TRUE(backup.ok);
    // Made after the backup, so the restore has to drop it: the list below holds one schedule, not
    // two.
    add(monthly(QStringLiteral("视频会员"), QStringLiteral("25"), QDate(2026, 12, 20)));
    context.now = [] { return QDateTime(kToday, QTime(10, 0)); };
    EXPECT_EQ(
        BackupRestore::restore(context, BackupRestore::entryOf(backup.backupPath), folder).result,
        BackupRestore::Result::Restored);
    db().acceptReplacement();
    // The backup's schedule and its posted dates: nothing is due again.
    QList<ScheduleStore::ListedSchedule> listed;
    ASSERT_TRUE(ScheduleStore::list(db(), 7, listed));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().next, QDate(2027, 2, 1));
    EXPECT_EQ(dueAt(kToday), QStringList());
}

TEST_F(ScheduleLedger, MissedMonthsAreAllProposedWithTheirOwnDatesAndPostedOnThem) {
    add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 10, 1)));
    Schedule salary = monthly(QStringLiteral("工资"), {}, QDate(2026, 12, 31));
    salary.record.income = QStringLiteral("8000");
    add(salary);

    // The dates of both schedules are merged by date, so the salary of Dec 31 stands between two
    // rents.
    EXPECT_EQ(dueAt(kToday),
              QStringList({"房租 2026-10-01 3000", "房租 2026-11-01 3000", "房租 2026-12-01 3000",
                           "工资 2026-12-31 8000", "房租 2027-01-01 3000"}));
    const ScheduleStore::PostOutcome outcome = postDue(kToday);
    EXPECT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.posted, 5);
    EXPECT_EQ(outcome.skipped, 0);
    // Four rents of 3000 make 12000 of expense, and one salary makes 8000 of income.
    EXPECT_EQ(ScheduleStore::logText(outcome), QStringLiteral("共 5 笔，+8000元，-12000元"));
    EXPECT_EQ(records(), QStringList({"2026-10-01 00:00:00|房租|0.0|3000.0|银行卡|每月|张三|7",
                                      "2026-11-01 00:00:00|房租|0.0|3000.0|银行卡|每月|张三|7",
                                      "2026-12-01 00:00:00|房租|0.0|3000.0|银行卡|每月|张三|7",
                                      "2026-12-31 00:00:00|工资|8000.0|0.0|银行卡|每月|张三|7",
                                      "2027-01-01 00:00:00|房租|0.0|3000.0|银行卡|每月|张三|7"}));
    EXPECT_EQ(dueAt(kToday), QStringList());
    // The salary keeps to the 31st, so its January date falls one day before the February rent.
    EXPECT_EQ(dueAt(QDate(2027, 2, 1)),
              QStringList({"工资 2027-01-31 8000", "房租 2027-02-01 3000"}));
}

TEST_F(ScheduleLedger, NothingIsPostedTwiceByAReRunAStaleListOrAClockSetBack) {
    const qint64 rent =
        add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 11, 30), 31));
    QList<DueOccurrence> stale;
    ASSERT_TRUE(ScheduleStore::due(db(), 7, QDate(2027, 3, 5), stale));
    ASSERT_EQ(stale.size(), 4);  // Nov 30, Dec 31, Jan 31, Feb 28
    EXPECT_EQ(dateText(stale.at(3).date), QStringLiteral("2027-02-28"));
    ASSERT_EQ(ScheduleStore::post(db(), 7, stale).posted, 4);
    const QStringList stored = records();

    // The same list again (a second copy's list, a re-run): every date is left out.
    const ScheduleStore::PostOutcome again = ScheduleStore::post(db(), 7, stale);
    EXPECT_TRUE(again.committed);
    EXPECT_EQ(again.posted, 0);
    EXPECT_EQ(again.skipped, 4);
    // The clock set back a month: nothing is due, nothing is posted.
    EXPECT_EQ(dueAt(QDate(2027, 2, 1)), QStringList());
    EXPECT_EQ(postDue(QDate(2027, 2, 1)).posted, 0);
    EXPECT_EQ(records(), stored);
    // The short February does not stick: after Feb 28 the schedule returns to day 31.
    EXPECT_EQ(nextOf(rent), QDate(2027, 3, 31));
}

TEST_F(ScheduleLedger, EndByDateAndByCountAndAnotherAccountsSchedules) {
    Schedule byDate =
        monthly(QStringLiteral("视频会员"), QStringLiteral("25"), QDate(2026, 10, 15));
    // Lies between Nov 15 and Dec 15, so two dates remain however late "today" is.
    byDate.recurrence.end = QDate(2026, 12, 1);
    const qint64 dated = add(byDate);
    Schedule byCount = monthly(QStringLiteral("分期"), QStringLiteral("500"), QDate(2026, 12, 5));
    byCount.recurrence.count = 2;
    add(byCount);
    ASSERT_NO_FATAL_FAILURE(addAccount(9, QStringLiteral("公司")));
    add(monthly(QStringLiteral("办公"), QStringLiteral("1"), QDate(2026, 12, 1)), 9);

    EXPECT_EQ(dueAt(QDate(2027, 6, 1)),
              QStringList({"视频会员 2026-10-15 25", "视频会员 2026-11-15 25",
                           "分期 2026-12-05 500", "分期 2027-01-05 500"}));
    ASSERT_EQ(postDue(QDate(2027, 6, 1)).posted, 4);
    EXPECT_FALSE(nextOf(dated).isValid());  // ended
    // Posting for account 7 left the other account's dates due. Jan 1 is listed with "today" on
    // Jan 1, so the day itself counts as due.
    EXPECT_EQ(dueAt(QDate(2027, 1, 1), 9), QStringList({"办公 2026-12-01 1", "办公 2027-01-01 1"}));
}

TEST_F(ScheduleLedger, APauseProposesNothingAndItsDatesStayUnpostedAfterResuming) {
    const qint64 rent =
        add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 12, 1)));
    ASSERT_EQ(postDue(QDate(2026, 12, 1)).posted, 1);
    // Jan 1 is due but not posted when the schedule is paused on Jan 4.
    ASSERT_TRUE(ScheduleStore::setPaused(db(), 7, rent, true, kToday));
    // While paused, even Jan 1, which was due before the pause, is held back.
    EXPECT_EQ(dueAt(QDate(2027, 4, 10)), QStringList());
    ASSERT_TRUE(ScheduleStore::setPaused(db(), 7, rent, false, QDate(2027, 4, 10)));
    // Feb, Mar and Apr 1 fell in the pause; Jan 1 was due before it and still is.
    EXPECT_EQ(dueAt(QDate(2027, 5, 1)),
              QStringList({"房租 2027-01-01 3000", "房租 2027-05-01 3000"}));
    EXPECT_EQ(nextOf(rent), QDate(2027, 1, 1));

    // 编辑此后 from Mar 1: the dates the pause skipped stay skipped in the new part.
    Schedule raised = monthly(QStringLiteral("房租"), QStringLiteral("3200"), QDate(2026, 12, 1));
    const ScheduleStore::SplitOutcome split =
        ScheduleStore::splitFrom(db(), 7, rent, QDate(2027, 3, 1), raised);
    ASSERT_EQ(split.result, ScheduleStore::SplitResult::Split);
    // The split falls on Mar 1, but Mar 1 and Apr 1 lie in the pause, so the new amount first
    // shows on May 1. Jan 1 stays with the old part at 3000.
    EXPECT_EQ(dueAt(QDate(2027, 5, 1)),
              QStringList({"房租 2027-01-01 3000", "房租 2027-05-01 3200"}));
}

TEST_F(ScheduleLedger, EditingFromADateChangesLaterDatesOnlyAndNeverPostedRecords) {
    Schedule rent = monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 11, 1));
    rent.recurrence.count = 6;  // Nov … Apr
    const qint64 id = add(rent);
    ASSERT_EQ(postDue(kToday).posted, 3);  // Nov, Dec, Jan
    const QStringList posted = records();

    // Still carries the full count of 6 from the first start; the split has to work out what is
    // left of it.
    Schedule raised = rent;
    raised.record.expense = QStringLiteral("3200");
    // Jan 1 is already posted, so a split from that day is refused rather than changing a stored
    // record.
    EXPECT_EQ(ScheduleStore::splitFrom(db(), 7, id, QDate(2027, 1, 1), raised).result,
              ScheduleStore::SplitResult::PostedFromThen);
    const ScheduleStore::SplitOutcome split =
        ScheduleStore::splitFrom(db(), 7, id, QDate(2027, 2, 1), raised);
    ASSERT_EQ(split.result, ScheduleStore::SplitResult::Split);
    EXPECT_EQ(records(), posted);
    EXPECT_FALSE(nextOf(id).isValid());  // the old part ended on Jan 31
    EXPECT_EQ(nextOf(split.newId), QDate(2027, 2, 1));
    // What is left of the count: Feb, Mar, Apr.
    EXPECT_EQ(
        dueAt(QDate(2027, 12, 31)),
        QStringList({"房租 2027-02-01 3200", "房租 2027-03-01 3200", "房租 2027-04-01 3200"}));
    // A split after the series' last date leaves nothing of it.
    QList<ScheduleStore::ListedSchedule> listed;
    ASSERT_TRUE(ScheduleStore::list(db(), 7, listed));
    ASSERT_EQ(listed.size(), 2);
    Schedule later = listed.at(1).schedule;
    // Six dates less the three before Feb 1 (Nov, Dec, Jan).
    EXPECT_EQ(later.recurrence.count, 3);
    later.record.expense = QStringLiteral("3300");
    EXPECT_EQ(ScheduleStore::splitFrom(db(), 7, split.newId, QDate(2027, 5, 1), later).result,
              ScheduleStore::SplitResult::NothingLeft);
}

TEST_F(ScheduleLedger, DeletingAScheduleKeepsItsPostedRecords) {
    const qint64 id =
        add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 12, 1)));
    ASSERT_EQ(postDue(kToday).posted, 2);
    ASSERT_TRUE(ScheduleStore::remove(db(), 7, id));
    // Removing it again reports failure, as there is no such schedule any more.
    EXPECT_FALSE(ScheduleStore::remove(db(), 7, id));
    EXPECT_EQ(records().size(), 2);
    EXPECT_EQ(dueAt(kToday), QStringList());
    // A list read before the deletion posts nothing for it.
    QList<DueOccurrence> stale{{id, QDate(2027, 2, 1), {QStringLiteral("房租")}, false}};
    const ScheduleStore::PostOutcome outcome = ScheduleStore::post(db(), 7, stale);
    EXPECT_EQ(outcome.posted, 0);
    EXPECT_EQ(outcome.skipped, 1);
}

TEST_F(ScheduleLedger, ABusyLedgerStoresNothingAndTheDatesStayDue) {
    add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 12, 1)));
    QList<DueOccurrence> due;
    ASSERT_TRUE(ScheduleStore::due(db(), 7, kToday, due));
    // Keeps the wait for the lock short, since the lock is held for the whole attempt and the post
    // cannot succeed.
    db().setBusyTimeout(50);
    {
        ForeignLock lock(program.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Write);
        ASSERT_TRUE(lock.holding());
        EXPECT_FALSE(ScheduleStore::post(db(), 7, due).committed);
    }
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(dueAt(kToday).size(), 2);
}

TEST_F(ScheduleLedger, ARefusedAmountStoresNothing) {
    add(monthly(QStringLiteral("水电费"), QStringLiteral("200"), QDate(2026, 12, 1)));
    QList<DueOccurrence> due;
    ASSERT_TRUE(ScheduleStore::due(db(), 7, kToday, due));
    // Only the second of two dates gets a bad amount. The first is valid, so an empty ledger
    // afterwards shows that the post is undone as a whole.
    due[1].record.expense = QStringLiteral("两百");
    EXPECT_FALSE(ScheduleStore::post(db(), 7, due).committed);
    EXPECT_EQ(records(), QStringList());
    Schedule bad = monthly(QStringLiteral("水电费"), QStringLiteral("abc"), QDate(2026, 12, 1));
    EXPECT_EQ(ScheduleStore::add(db(), 7, bad), 0);
}

TEST_F(ScheduleLedger, PostingIsLoggedWithItsCount) {
    ASSERT_NO_FATAL_FAILURE(enableLog());
    add(monthly(QStringLiteral("房租"), QStringLiteral("3000"), QDate(2026, 12, 1)));
    QList<DueOccurrence> due;
    ASSERT_TRUE(ScheduleStore::due(db(), 7, kToday, due));
    // An amount changed in the list is the one posted, without touching the schedule: 2999.5 +
    // 3000 = 5999.5 in the log entry.
    due[0].record.expense = QStringLiteral("2999.5");
    EXPECT_EQ(ScheduleStore::postAndLog(context, due).posted, 2);
    EXPECT_EQ(ScheduleStore::postAndLog(context, due).posted, 0);  // no entry for nothing
    EXPECT_EQ(logRows(), QStringList({"周期记账|共 2 笔，+0元，-5999.5元|7"}));
}
