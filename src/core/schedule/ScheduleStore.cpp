/*
 * Stores schedules and works out which of their dates are still to be posted. One table holds the
 * schedules, the other one row per date that is finished, either posted with a record id or
 * skipped with none. due() takes the series' dates up to today and leaves out the finished ones;
 * post() claims each date in that second table and inserts its record in the same transaction.
 * setPaused() and splitFrom() write skipped dates there too, so these are not proposed later.
 * Queries carry the user id, which keeps the accounts' schedules apart.
 */
#include "core/schedule/ScheduleStore.h"

#include <QSet>
#include <QVariantList>

#include <algorithm>

#include "core/oplog/OperationLog.h"
#include "core/records/BatchInsert.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace ScheduleStore {

namespace {

// Created by add(), so a ledger may lack both tables; the other functions ask hasSideTables()
// before they query them.
const QString kCreateSchedules = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS schedule_brov (id INTEGER PRIMARY KEY, userid INT, "
    "lb VARCHAR(30), q1 DOUBLE, q2 DOUBLE, fl VARCHAR(50), bs TEXT, ljr VARCHAR(30), unit INT, "
    "every INT, weekday INT, month INT, monthday INT, startdate VARCHAR(10), enddate VARCHAR(10), "
    "times INT, confirm INT, paused INT, pausedon VARCHAR(10))");
// recordid is NULL for a date skipped while the schedule was paused.
const QString kCreateDone = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS schedule_done (id INTEGER PRIMARY KEY, userid INT, "
    "scheduleid INT, day VARCHAR(10), recordid INT, addtime DATETIME)");

// scheduleOf() reads these columns by position, 0 for id to 17 for pausedon. A change of order
// here must be made there and in valuesOf(), insertSchedule() and update() as well.
const QString kColumns = QStringLiteral(
    "id, lb, q1, q2, fl, bs, ljr, unit, every, weekday, month, monthday, startdate, enddate, "
    "times, confirm, paused, pausedon");

constexpr qint64 kKeyDateRange = 100000000;  // YYYYMMDD below it

// An invalid date is stored as NULL, and parseDay() gives an invalid date for anything not in the
// form yyyy-MM-dd, so "no end date" and "not paused" survive the round trip.
QVariant dayValue(const QDate& date) {
    return date.isValid() ? QVariant(dateText(date)) : QVariant();
}

QDate parseDay(const QString& text) {
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// A stored amount as the entry grid would hold it: empty for no amount.
QString amountOf(const RecordSet& rs, int column) {
    // NULL and zero both read as empty. The table holds 0 for the unused amount, and an empty text
    // is what tells the income side from the expense side.
    if (rs.isNullAt(column)) {
        return {};
    }
    const double value = rs.realAt(column);
    return isZeroAmount(value) ? QString() : amountText(value);
}

// The counterpart of amountOf(): an empty amount is written as 0 and comes back as empty.
QVariant amountValueOf(const QString& text) {
    return text.isEmpty() ? QVariant(0) : QVariant(text);
}

Schedule scheduleOf(const RecordSet& rs) {
    Schedule s;
    s.id = rs.integerAt(0);
    s.record.category = rs.textAt(1);
    s.record.income = amountOf(rs, 2);
    s.record.expense = amountOf(rs, 3);
    s.record.account = rs.textAt(4);
    s.record.remark = rs.textAt(5);
    s.record.handler = rs.textAt(6);
    Recurrence& r = s.recurrence;
    // Clamping keeps the cast within the four units: a stored 9 would read as 3, Years. The other
    // numbers are taken as they are, and Recurrence::isValid() judges them later.
    r.unit = static_cast<Recurrence::Unit>(std::clamp<qint64>(rs.integerAt(7), 0, 3));
    r.every = int(rs.integerAt(8));
    r.weekday = int(rs.integerAt(9));
    r.month = int(rs.integerAt(10));
    r.dayOfMonth = int(rs.integerAt(11));
    r.start = parseDay(rs.textAt(12));
    r.end = parseDay(rs.textAt(13));
    r.count = int(rs.integerAt(14));
    s.confirmAmount = rs.integerAt(15) != 0;
    s.paused = rs.integerAt(16) != 0;
    s.pausedOn = parseDay(rs.textAt(17));
    return s;
}

// The values of every column but the id, in kColumns' order.
QVariantList valuesOf(const Schedule& s) {
    const Recurrence& r = s.recurrence;
    // These 17 values fill the placeholders by position. insertSchedule() puts the user id in
    // front of them; update() appends the id and the user id for its where clause.
    return {s.record.category,
            amountValueOf(s.record.income),
            amountValueOf(s.record.expense),
            s.record.account,
            s.record.remark,
            s.record.handler,
            static_cast<int>(r.unit),
            r.every,
            r.weekday,
            r.month,
            r.dayOfMonth,
            dayValue(r.start),
            dayValue(r.end),
            r.count,
            s.confirmAmount ? 1 : 0,
            s.paused ? 1 : 0,
            dayValue(s.pausedOn)};
}

// Inserts the schedule as a new row of the account; its id, or 0 when refused.
qint64 insertSchedule(Database& db, int userId, const Schedule& s) {
    QVariantList values{userId};
    values << valuesOf(s);
    qint64 id = 0;
    const bool stored =
        db.execute(QStringLiteral("insert into schedule_brov (userid, lb, q1, q2, fl, bs, ljr, "
                                  "unit, every, weekday, month, monthday, startdate, enddate, "
                                  "times, confirm, paused, pausedon) values (?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   values, &id);
    return stored ? id : 0;
}

// Empty passes because one of the two amounts is normally unused; anything else must read as a
// number in full.
bool isAmountText(const QString& text) {
    if (text.isEmpty()) {
        return true;
    }
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// A schedule the store can keep: a valid series and amounts that are numbers.
bool isStorable(const Schedule& s) {
    return s.recurrence.isValid() && isAmountText(s.record.income) &&
           isAmountText(s.record.expense);
}

// Appends to out and does not clear it. An onlyId of 0 means every schedule of the account;
// setPaused() and splitFrom() pass an id and then check that exactly one row came back.
bool readSchedules(Database& db, int userId, QList<Schedule>& out, qint64 onlyId = 0) {
    QString sql = QStringLiteral("select ") + kColumns +
                  QStringLiteral(" from schedule_brov where userid = ?");
    QVariantList params{userId};
    if (onlyId != 0) {
        sql += QStringLiteral(" and id = ?");
        params << onlyId;
    }
    sql += QStringLiteral(" order by id");
    RecordSet rs = db.query(sql, params);
    while (rs.next()) {
        out << scheduleOf(rs);
    }
    // The loop ends in the same way after the last row and after an error; only failed() tells
    // them apart, so a broken read is not taken for a short list.
    return !rs.failed();
}

// The dates of the schedule that are posted or skipped.
bool readDone(Database& db, int userId, qint64 scheduleId, QSet<QDate>& out) {
    RecordSet rs = db.query(
        QStringLiteral("select day from schedule_done where userid = ? and scheduleid = ?"),
        {userId, scheduleId});
    while (rs.next()) {
        out.insert(parseDay(rs.textAt(0)));
    }
    return !rs.failed();
}

// The first date of the series that is not done; invalid when the series has ended.
QDate firstOpen(const Recurrence& r, const QSet<QDate>& done) {
    // The loop ends even for a series without end or count, since Recurrence gives no dates after
    // the year 9999.
    for (int index = 0;; ++index) {
        const QDate date = r.at(index);
        if (!date.isValid() || !done.contains(date)) {
            return date;
        }
    }
}

}  // namespace

qint64 occurrenceKey(qint64 scheduleId, const QDate& date) {
    // Schedule 7 on 2024-05-01 gives 7 * 100000000 + 20240501 = 720240501. The date part stays
    // below 100000000 up to the year 9999, so two schedules never share a key. As the table's
    // primary key it allows one row per schedule and date, which "insert or ignore" relies on.
    return scheduleId * kKeyDateRange + date.year() * 10000 + date.month() * 100 + date.day();
}

bool hasSideTables(Database& db) {
    RecordSet rs =
        db.query(QStringLiteral("select count(*) from sqlite_master where type = "
                                "'table' and name in ('schedule_brov', "
                                "'schedule_done')"));
    // Both tables must be there; a ledger with just one of them is treated as having none.
    return rs.next() && rs.integerAt(0) == 2;
}

bool list(Database& db, int userId, QList<ListedSchedule>& out) {
    out.clear();
    if (!hasSideTables(db)) {
        // A ledger without the tables has no schedules, which is an empty list and not an error.
        return true;
    }
    QList<Schedule> schedules;
    if (!readSchedules(db, userId, schedules)) {
        return false;
    }
    for (const Schedule& s : schedules) {
        QSet<QDate> done;
        if (!readDone(db, userId, s.id, done)) {
            return false;
        }
        // The next date is the earliest unfinished one. It may lie before today, and it is worked
        // out for paused schedules too.
        out.append({s, firstOpen(s.recurrence, done)});
    }
    return true;
}

qint64 add(Database& db, int userId, const Schedule& schedule) {
    if (!isStorable(schedule)) {
        return 0;
    }
    Transaction transaction(db);
    // The tables are created inside the transaction, so they are committed together with the first
    // schedule.
    if (!transaction.isActive() || !db.execute(kCreateSchedules) || !db.execute(kCreateDone)) {
        return 0;
    }
    const qint64 id = insertSchedule(db, userId, schedule);
    if (id == 0 || !transaction.commit()) {
        return 0;
    }
    return id;
}

bool update(Database& db, int userId, const Schedule& schedule) {
    // Opens no transaction of its own: splitFrom() calls this within the one it has already
    // started.
    if (!isStorable(schedule) || !hasSideTables(db)) {
        return false;
    }
    QVariantList values = valuesOf(schedule);
    values << schedule.id << userId;
    int changed = 0;
    return db.execute(QStringLiteral("update schedule_brov set lb = ?, q1 = ?, q2 = ?, fl = ?, "
                                     "bs = ?, ljr = ?, unit = ?, every = ?, weekday = ?, "
                                     "month = ?, monthday = ?, startdate = ?, enddate = ?, "
                                     "times = ?, confirm = ?, paused = ?, pausedon = ? "
                                     "where id = ? and userid = ?"),
                      values, nullptr, &changed) &&
           changed == 1;
}

bool remove(Database& db, int userId, qint64 scheduleId) {
    if (!hasSideTables(db)) {
        return false;
    }
    Transaction transaction(db);
    int changed = 0;
    // The schedule's row is deleted first and must match exactly once, so an id of another account
    // stops the chain before any finished dates are removed. Records already posted to the ledger
    // are not touched.
    return transaction.isActive() &&
           db.execute(QStringLiteral("delete from schedule_brov where id = ? and userid = ?"),
                      {scheduleId, userId}, nullptr, &changed) &&
           changed == 1 &&
           db.execute(
               QStringLiteral("delete from schedule_done where scheduleid = ? and userid = ?"),
               {scheduleId, userId}) &&
           transaction.commit();
}

bool setPaused(Database& db, int userId, qint64 scheduleId, bool paused, const QDate& today) {
    if (!hasSideTables(db)) {
        return false;
    }
    Transaction transaction(db);
    QList<Schedule> found;
    if (!transaction.isActive() || !readSchedules(db, userId, found, scheduleId) ||
        found.size() != 1) {
        return false;
    }
    Schedule s = found.first();
    if (s.paused == paused) {
        // Already in the wanted state: nothing is written, and pausing a second time does not move
        // pausedOn.
        return transaction.commit();
    }
    if (!paused && s.pausedOn.isValid()) {
        // The dates of the pause stay unposted for good.
        const Recurrence& r = s.recurrence;
        // countBefore() gives the index of the first date on or after the pause. For a daily
        // schedule paused on 1 May and resumed on 4 May, the loop marks 1, 2 and 3 May; the 4th
        // stays open, as today is excluded.
        for (int index = r.countBefore(s.pausedOn);; ++index) {
            const QDate date = r.at(index);
            if (!date.isValid() || date >= today) {
                break;
            }
            // recordid is left out and so stays NULL, the mark of a skipped date. A date already
            // posted, such as the day of the pause itself, keeps its row and record id because the
            // insert is ignored.
            if (!db.execute(QStringLiteral("insert or ignore into schedule_done (id, userid, "
                                           "scheduleid, day) values (?, ?, ?, ?)"),
                            {occurrenceKey(s.id, date), userId, s.id, dateText(date)})) {
                return false;
            }
        }
    }
    // The skipped dates and the new state are committed together; resuming also clears pausedon.
    return db.execute(QStringLiteral("update schedule_brov set paused = ?, pausedon = ? where "
                                     "id = ? and userid = ?"),
                      {paused ? 1 : 0, paused ? dayValue(today) : QVariant(), s.id, userId}) &&
           transaction.commit();
}

// Changes a schedule from a given date on: the old one is ended the day before, and the changed
// one is stored as a new schedule. Everything is checked before the first write, and
// outcome.result becomes Split only after the commit.
SplitOutcome splitFrom(Database& db, int userId, qint64 scheduleId, const QDate& from,
                       const Schedule& changed) {
    SplitOutcome outcome;
    if (!from.isValid() || !isStorable(changed) || !hasSideTables(db)) {
        return outcome;
    }
    Transaction transaction(db);
    QList<Schedule> found;
    if (!transaction.isActive() || !readSchedules(db, userId, found, scheduleId) ||
        found.size() != 1) {
        return outcome;
    }
    Schedule old = found.first();
    // Days are stored as yyyy-MM-dd, so the greatest text is the latest date. Skipped dates do not
    // count here, as they have no record that the split could contradict.
    RecordSet last = db.query(QStringLiteral("select max(day) from schedule_done where userid = "
                                             "? and scheduleid = ? and recordid is not null"),
                              {userId, scheduleId});
    if (!last.next()) {
        return outcome;
    }
    const QDate lastPosted = parseDay(last.textAt(0));
    last = RecordSet();
    // A posted date on or after the split would belong to the part being replaced, so the split is
    // refused.
    if (lastPosted.isValid() && lastPosted >= from) {
        outcome.result = SplitResult::PostedFromThen;
        return outcome;
    }

    Schedule next = changed;
    next.id = 0;
    Recurrence& r = next.recurrence;
    // A changed schedule that starts later than the split keeps its own start.
    if (r.start < from) {
        r.start = from;
    }
    if (r.count > 0) {
        // What is left of the whole series' count after the dates before the split.
        const int before = old.recurrence.countBefore(from);
        // For 12 monthly dates from 1 January, split at 1 May, 4 dates lie before the split and 8
        // remain. A remainder of 0 must not be stored, because a count of 0 means no limit.
        r.count = r.count - before;
        if (r.count <= 0) {
            outcome.result = SplitResult::NothingLeft;
            return outcome;
        }
    }
    // Moving the start can put it after the end date, which makes the series invalid; or the end
    // can come before the first date that fits, which leaves at(0) invalid.
    if (!r.isValid() || !r.at(0).isValid()) {
        outcome.result = SplitResult::NothingLeft;
        return outcome;
    }

    // The dates from the split on that a pause skipped stay skipped in the new schedule.
    QList<QDate> skipped;
    // Read before the writes below, since replacing the old schedule whole also deletes its
    // finished dates.
    RecordSet skips = db.query(QStringLiteral("select day from schedule_done where userid = ? and "
                                              "scheduleid = ? and recordid is null and day >= ?"),
                               {userId, scheduleId, dateText(from)});
    while (skips.next()) {
        skipped << parseDay(skips.textAt(0));
    }
    if (skips.failed()) {
        return outcome;
    }
    skips = RecordSet();

    // The old schedule keeps its dates before the split; one that starts on or after it is
    // replaced whole.
    bool ok = true;
    if (old.recurrence.start >= from) {
        ok = db.execute(QStringLiteral("delete from schedule_brov where id = ? and userid = ?"),
                        {scheduleId, userId}) &&
             db.execute(QStringLiteral("delete from schedule_done where scheduleid = ? and "
                                       "userid = ?"),
                        {scheduleId, userId});
    } else {
        Recurrence& ending = old.recurrence;
        const QDate dayBefore = from.addDays(-1);
        // Only ever shortens the series: an end already before the split stays. For a split at
        // 2024-05-01 the new end is 2024-04-30, which is not before the start, because this branch
        // requires a start before the split.
        if (!ending.end.isValid() || ending.end > dayBefore) {
            ending.end = dayBefore;
        }
        ok = update(db, userId, old);
    }
    const qint64 id = ok ? insertSchedule(db, userId, next) : 0;
    for (const QDate& date : skipped) {
        if (id == 0 || !date.isValid()) {
            break;
        }
        // The marks are written again under the new id, because both the key and scheduleid name
        // the schedule they belong to.
        if (!db.execute(QStringLiteral("insert or ignore into schedule_done (id, userid, "
                                       "scheduleid, day) values (?, ?, ?, ?)"),
                        {occurrenceKey(id, date), userId, id, dateText(date)})) {
            return outcome;
        }
    }
    if (id == 0 || !transaction.commit()) {
        return outcome;
    }
    outcome.result = SplitResult::Split;
    outcome.newId = id;
    return outcome;
}

bool due(Database& db, int userId, const QDate& today, QList<DueOccurrence>& out) {
    out.clear();
    if (!hasSideTables(db)) {
        return true;
    }
    QList<Schedule> schedules;
    if (!readSchedules(db, userId, schedules)) {
        return false;
    }
    for (const Schedule& s : schedules) {
        // Open dates of a paused schedule are not offered; setPaused() marks them as skipped when
        // it resumes.
        if (s.paused) {
            continue;
        }
        QSet<QDate> done;
        if (!readDone(db, userId, s.id, done)) {
            return false;
        }
        // until() includes today, and dates missed on earlier days are offered as well.
        for (const QDate& date : s.recurrence.until(today)) {
            if (!done.contains(date)) {
                out.append({s.id, date, s.record, s.confirmAmount});
            }
        }
    }
    // Schedules were read in id order, and the stable sort keeps that order among occurrences of
    // the same date.
    std::stable_sort(out.begin(), out.end(), [](const DueOccurrence& a, const DueOccurrence& b) {
        return a.date < b.date;
    });
    return true;
}

PostOutcome post(Database& db, int userId, const QList<DueOccurrence>& occurrences) {
    PostOutcome outcome;
    // All occurrences are checked before the transaction, so one bad date or amount refuses the
    // whole batch with nothing written.
    for (const DueOccurrence& o : occurrences) {
        if (!o.date.isValid() || !isAmountText(o.record.income) ||
            !isAmountText(o.record.expense)) {
            return outcome;
        }
    }
    if (!hasSideTables(db)) {
        // No schedule was ever made in this ledger (it was restored from an older backup).
        outcome.committed = true;
        outcome.skipped = int(occurrences.size());
        return outcome;
    }
    // Counted apart from outcome, so that a batch that fails midway does not report the rows it
    // had handled until then.
    PostOutcome counted;
    const auto all = [](const DueOccurrence&) { return true; };
    const std::optional<int> handled = BatchInsert::allOrNothing(
        db, occurrences, all,
        [&](const DueOccurrence& o) {
            // The key first: a date another copy (or a run before a kill) posted is left out.
            const qint64 key = occurrenceKey(o.scheduleId, o.date);
            int claimed = 0;
            // Claims the date in one statement. No row is inserted when the key exists already, or
            // when the schedule has been deleted, is paused or belongs to another account.
            if (!db.execute(QStringLiteral("insert or ignore into schedule_done (id, userid, "
                                           "scheduleid, day, addtime) select ?, ?, ?, ?, ? where "
                                           "exists (select 1 from schedule_brov where id = ? and "
                                           "userid = ? and paused = 0)"),
                            {key, userId, o.scheduleId, dateText(o.date),
                             dateTimeText(QDateTime::currentDateTime()), o.scheduleId, userId},
                            nullptr, &claimed)) {
                return false;
            }
            // Nothing claimed is no error: returning true lets the rest of the batch go on, while
            // false would undo all of it.
            if (claimed == 0) {
                ++counted.skipped;
                return true;
            }
            // The record carries its due date at midnight, not the moment of posting; that moment
            // is kept in addtime.
            const QString recordTime = dateText(o.date) + QStringLiteral(" 00:00:00");
            const qint64 recordId = RecordBatch::insertRecord(db, userId, recordTime, o.record);
            if (recordId == 0 ||
                !db.execute(QStringLiteral("update schedule_done set recordid = ? where id = ?"),
                            {recordId, key})) {
                return false;
            }
            ++counted.posted;
            counted.incomeSum += amountValue(o.record.income);
            counted.expenseSum += amountValue(o.record.expense);
            return true;
        },
        // The change history's entry, in the log's words; the posted dates keep their keys
        // when it is reverted, so a reverted posting is not proposed again.
        {userId, QStringLiteral("周期记账"), [&counted](int) { return logText(counted); }});
    // The returned number is not used as the count of records, since skipped occurrences also
    // count as handled; counted holds the two separately.
    if (handled) {
        outcome = counted;
        outcome.committed = true;
    }
    return outcome;
}

PostOutcome postAndLog(AppContext& context, const QList<DueOccurrence>& occurrences) {
    const PostOutcome outcome = post(context.ledgerDb(), context.loggedInId(), occurrences);
    // A batch in which every date was skipped commits too, but leaves no log entry.
    if (outcome.committed && outcome.posted > 0) {
        writeLogEntry(context, QStringLiteral("周期记账"), logText(outcome));
    }
    return outcome;
}

QString logText(const PostOutcome& outcome) {
    // Only posted dates go into the text; two posted expenses of 150 read "共 2 笔，+0元，-300元".
    return RecordBatch::logText(outcome.posted, outcome.incomeSum, outcome.expenseSum);
}

}  // namespace ScheduleStore
