#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "core/schedule/Schedule.h"

class AppContext;
class Database;

// The schedules of the ledger accounts and the dates they have posted, in two side tables of
// zb.brov made by the first schedule (not at start-up), so a ledger that never used schedules
// keeps exactly its tables and backups carry them:
//   schedule_brov  one row per schedule
//   schedule_done  one row per date a schedule has posted (or skipped while paused); its id is
//                  made of the schedule's id and the date (id × 100000000 + YYYYMMDD), so the
//                  (schedule, date) key is the table's primary key and one date can never be
//                  posted twice: not by a second copy of the program, not by a re-run after a
//                  kill, not after the clock was set back.
// Every statement is scoped by the ledger account; every multi-statement write is one
// BEGIN IMMEDIATE transaction, all or nothing.
namespace ScheduleStore {

inline const QString kTable = QStringLiteral("schedule_brov");
inline const QString kDoneTable = QStringLiteral("schedule_done");

// The key of a (schedule, date) pair in schedule_done.
qint64 occurrenceKey(qint64 scheduleId, const QDate& date);

// True when the side tables exist (some schedule was made in this ledger file).
bool hasSideTables(Database& db);

// A schedule with its next date: the first date not yet posted (a missed one in the past, too);
// invalid when the series has ended.
struct ListedSchedule {
    Schedule schedule;
    QDate next;
};
// The account's schedules in the order they were made; empty (and true) without side tables.
// False when the ledger could not be read.
bool list(Database& db, int userId, QList<ListedSchedule>& out);

// Stores a new schedule (making the side tables when missing); gives its id, 0 on failure.
qint64 add(Database& db, int userId, const Schedule& schedule);
// Changes every field of a stored schedule of the account; the dates it posted stay posted.
bool update(Database& db, int userId, const Schedule& schedule);
// Deletes the schedule and what it knows of its posted dates; the posted records stay.
bool remove(Database& db, int userId, qint64 scheduleId);

// Pausing proposes none of its dates until it runs again. Running again leaves the dates that
// fell from the pause to the day before today unposted for good (they are marked skipped); the
// dates before the pause that are still due stay due.
bool setPaused(Database& db, int userId, qint64 scheduleId, bool paused, const QDate& today);

// "编辑此后": the schedule ends the day before from, and changed (its start moved to from when
// earlier) goes on in a new schedule, so the dates before from and the records they posted keep
// what they were. A count counts the whole series: the new schedule gets what is left of it.
enum class SplitResult {
    Split,
    PostedFromThen,  // a date on or after from is already posted: only later dates may change
    NothingLeft,     // the changed series has no date from then on
    Failed,          // busy or unreadable ledger, or no such schedule
};
struct SplitOutcome {
    SplitResult result = SplitResult::Failed;
    qint64 newId = 0;
};
SplitOutcome splitFrom(Database& db, int userId, qint64 scheduleId, const QDate& from,
                       const Schedule& changed);

// The dates due up to and including today that are not posted, of every running schedule of the
// account, oldest first, each with its own date. False when the ledger could not be read.
bool due(Database& db, int userId, const QDate& today, QList<DueOccurrence>& out);

struct PostOutcome {
    bool committed = false;  // false: nothing was stored (busy ledger, refused insert)
    int posted = 0;          // records stored
    // Dates left out: already posted (by another copy, or before a kill), or their schedule is
    // gone or paused.
    int skipped = 0;
    double incomeSum = 0;  // of the posted records
    double expenseSum = 0;
};
// Posts the occurrences in one transaction: for each, the (schedule, date) key first, then the
// record through the records' own insert; a date whose key is already there is skipped. Every
// amount must be empty or a number.
PostOutcome post(Database& db, int userId, const QList<DueOccurrence>& occurrences);

// post() on the ledger for the logged-in account, then, when records were stored, the
// operation-log entry "周期记账" with their count and sums. Runs on a worker thread.
PostOutcome postAndLog(AppContext& context, const QList<DueOccurrence>& occurrences);

// "共 3 笔，+8000元，-3500元".
QString logText(const PostOutcome& outcome);

}  // namespace ScheduleStore
