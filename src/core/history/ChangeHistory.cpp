/*
 * Reads the change history back out of SQLite and deletes its old entries. The queries that return
 * entries share one column list that entryAt() unpacks, and markReverted() then works out in
 * memory which of them are undone at present. images() follows an entry's firstrow and lastrow
 * into the rows table and sorts what it finds by table and side, and rows() turns that into before
 * and after texts. No state is kept between calls. The listing functions and prune() first test
 * for the side tables, because a ledger never changed has none.
 */
#include "core/history/ChangeHistory.h"

#include <QMutexLocker>
#include <QVariantList>

#include "core/history/ChangeJournal.h"
#include "core/store/Database.h"

namespace ChangeHistory {

namespace {

// Entries deleted per transaction of a prune.
constexpr int kEntriesPerPrune = 20;

// The order is fixed by the indexes in entryAt(), and a query using these columns must name the
// table e. The subquery yields the highest id among the same account's reverts of the entry, or 0
// when there is none.
const QString kEntryColumns = QStringLiteral(
    "e.id, e.addtime, e.kind, e.details, e.rowcount, coalesce(e.revertof, 0), "
    "(select coalesce(max(r.id), 0) from history_brov r where r.revertof = e.id and r.userid = "
    "e.userid)");

// Reads a row selected with kEntryColumns. The reverted flag keeps its default false here, so
// callers still have to pass the entry through markReverted().
Entry entryAt(const Statement& row) {
    Entry entry;
    entry.id = row.integerAt(0);
    entry.time = row.textAt(1);
    entry.kind = row.textAt(2);
    entry.details = row.textAt(3);
    entry.rows = static_cast<int>(row.integerAt(4));
    entry.revertOf = row.integerAt(5);
    entry.revertedBy = row.integerAt(6);
    return entry;
}

// The newest revert of each reverted entry of the account.
QHash<qint64, qint64> latestReverts(Database& db, int userId) {
    QHash<qint64, qint64> latest;
    Statement reverts(db,
                      QStringLiteral("select revertof, max(id) from history_brov where userid = ? "
                                     "and revertof is not null group by revertof"),
                      {userId});
    QMutexLocker lock(reverts.lock());
    while (reverts.step()) {
        latest.insert(reverts.integerAt(0), reverts.integerAt(1));
    }
    return latest;
}

// Whether the entry's change is undone: its newest revert is in effect, that is not undone
// itself. Chains are followed to a depth no user makes by hand.
bool isReverted(qint64 entryId, const QHash<qint64, qint64>& latest, QHash<qint64, bool>& memo,
                int depth = 0) {
    const auto known = memo.constFind(entryId);
    if (known != memo.cend()) {
        return *known;
    }
    // If 8 reverts 5 and 9 reverts 8, then 9 has no revert and is in effect, so 8 is undone and 5
    // stands again: isReverted() gives false for 9, true for 8 and false for 5. Past the depth
    // limit a revert counts as in effect, which also ends the recursion if the stored links form a
    // loop.
    const qint64 revert = latest.value(entryId, 0);
    const bool reverted =
        revert != 0 && (depth > 200 || !isReverted(revert, latest, memo, depth + 1));
    memo.insert(entryId, reverted);
    return reverted;
}

// The memo is shared by the whole list, so a chain that several entries belong to is followed
// once. The hash covers all of the account's reverts, so the flag is right even when the reverting
// entry is not in the list itself.
void markReverted(Database& db, int userId, QList<Entry>& entries) {
    const QHash<qint64, qint64> latest = latestReverts(db, userId);
    QHash<qint64, bool> memo;
    for (Entry& e : entries) {
        e.reverted = isReverted(e.id, latest, memo);
    }
}

}  // namespace

QList<Entry> entries(Database& db, int userId, const Search& search) {
    QList<Entry> out;
    if (!ChangeJournal::hasTables(db)) {
        return out;
    }
    QString sql = QStringLiteral("select ") + kEntryColumns +
                  QStringLiteral(" from history_brov e where e.userid = ?");
    QVariantList params{userId};
    // Times are stored as zero-padded text from year down to second, so comparing them as text
    // orders them by time. The added 00:00:00 and 23:59:59 make both days count in full.
    if (search.from.isValid()) {
        sql += QStringLiteral(" and e.addtime >= ?");
        params << search.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    }
    if (search.to.isValid()) {
        sql += QStringLiteral(" and e.addtime <= ?");
        params << search.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    if (!search.kind.isEmpty()) {
        sql += QStringLiteral(" and e.kind = ?");
        params << search.kind;
    }
    // The ids descend, so when the limit cuts the list it is the oldest matches that drop out. The
    // placeholders are bound by position, which is why each condition adds its parameter together
    // with its text.
    sql += QStringLiteral(" order by e.id desc limit ?");
    params << search.limit;
    Statement list(db, sql, params);
    QMutexLocker lock(list.lock());
    while (list.step()) {
        out.append(entryAt(list));
    }
    // markReverted() runs and locks a statement of its own, so this lock is given up first.
    lock.unlock();
    markReverted(db, userId, out);
    return out;
}

// Reads all candidates before choosing, because whether an entry is undone depends on a chain of
// reverts that the query does not follow. With entries 5, 6 and 7, where 7 reverts 6, the
// candidates are 6 and 5 and the result is 5; once 8 reverts 7, the result is 6 again.
Entry newestUndoable(Database& db, int userId, qint64 afterId) {
    if (!ChangeJournal::hasTables(db)) {
        return {};
    }
    QList<Entry> candidates;
    {
        Statement list(db,
                       QStringLiteral("select ") + kEntryColumns +
                           QStringLiteral(" from history_brov e where e.userid = ? and e.id > ? "
                                          "and e.revertof is null order by e.id desc"),
                       {userId, afterId});
        QMutexLocker lock(list.lock());
        while (list.step()) {
            candidates.append(entryAt(list));
        }
    }
    markReverted(db, userId, candidates);
    for (const Entry& e : candidates) {
        if (!e.reverted) {
            return e;
        }
    }
    return {};
}

qint64 newestId(Database& db) {
    if (!ChangeJournal::hasTables(db)) {
        return 0;
    }
    // Not limited to an account, since ids are shared by the whole ledger. On an empty table max()
    // is null, which coalesce turns into 0.
    Statement newest(db, QStringLiteral("select coalesce(max(id), 0) from history_brov"));
    QMutexLocker lock(newest.lock());
    return newest.step() ? newest.integerAt(0) : 0;
}

// Grouping gives each kind once, and its lowest id places it by first use.
QStringList kinds(Database& db, int userId) {
    QStringList out;
    if (!ChangeJournal::hasTables(db)) {
        return out;
    }
    Statement list(db,
                   QStringLiteral("select kind from history_brov where userid = ? group by kind "
                                  "order by min(id)"),
                   {userId});
    QMutexLocker lock(list.lock());
    while (list.step()) {
        out.append(list.textAt(0));
    }
    return out;
}

// The account is part of the condition, so another account's entry id gives the same empty result
// as an unknown one.
Entry entry(Database& db, int userId, qint64 entryId) {
    if (!ChangeJournal::hasTables(db)) {
        return {};
    }
    Statement one(db,
                  QStringLiteral("select ") + kEntryColumns +
                      QStringLiteral(" from history_brov e where e.userid = ? and e.id = ?"),
                  {userId, entryId});
    QMutexLocker lock(one.lock());
    if (!one.step()) {
        return {};
    }
    // Put in a list of one because markReverted() works on lists.
    QList<Entry> found{entryAt(one)};
    lock.unlock();
    markReverted(db, userId, found);
    return found.first();
}

// The id alone selects the entry here; rows() has checked the account through entry() before it
// calls this. The ok flag stays false on every early return, even if some images were already
// collected.
EntryImages images(Database& db, qint64 entryId) {
    EntryImages out;
    qint64 first = 0;
    qint64 last = 0;
    {
        // Null bounds become 0. Ids in the rows table start at 1, so the range 0 to 0 finds no
        // images.
        Statement range(db,
                        QStringLiteral("select coalesce(firstrow, 0), coalesce(lastrow, 0) from "
                                       "history_brov where id = ?"),
                        {entryId});
        QMutexLocker lock(range.lock());
        if (!range.step()) {
            return out;
        }
        first = range.integerAt(0);
        last = range.integerAt(1);
    }
    Statement chunks(db,
                     QStringLiteral("select tbl, side, recid, c1, c2, c3, c4, c5, c6, c7, c8, c9 "
                                    "from history_row_brov where id between ? and ? order by id"),
                     {first, last});
    if (!chunks.isValid()) {
        return out;
    }
    {
        Statement::RowReader reader(chunks);
        while (reader.step()) {
            const qint64 table = reader.integer(0);
            const qint64 side = reader.integer(1);
            // The values index the arrays below, so they are checked before use. One row out of
            // range ends the reading with ok still false.
            if (table < 0 || table >= RowImage::kTableCount || side < 0 || side > 1) {
                return out;
            }
            const qint64 id = reader.integer(2);
            const int count =
                static_cast<int>(RowImage::columns(static_cast<RowImage::Table>(table)).size());
            auto& images = side == 0 ? out.before[table] : out.after[table];
            const auto& other = side == 0 ? out.after[table] : out.before[table];
            // An edited row is stored twice, once per side, but its id must enter the order once.
            // It is appended only when neither side has it yet, so the test has to come before the
            // insert.
            if (!images.contains(id) && !other.contains(id)) {
                out.order[table].append(id);
            }
            // The values start at column 3, after tbl, side and recid. Only as many are read as
            // the table has columns, since the rest of c1 to c9 is left unused for it.
            images.insert(id, RowImage::encode(reader, 3, count));
        }
    }
    // step() returns false at the end of the data as well as on an error, so only failed() tells a
    // complete read from a broken one.
    out.ok = !chunks.failed();
    return out;
}

QList<RowChange> rows(Database& db, int userId, qint64 entryId, int limit) {
    QList<RowChange> out;
    if (entry(db, userId, entryId).id == 0) {
        return out;
    }
    const EntryImages all = images(db, entryId);
    for (int t = 0; t < RowImage::kTableCount; ++t) {
        for (qint64 id : all.order[t]) {
            // The limit counts rows over all tables together. Tables come in the order of their
            // numbers, and the written order holds within each one.
            if (out.size() >= limit) {
                return out;
            }
            RowChange row;
            row.table = static_cast<RowImage::Table>(t);
            row.id = id;
            const auto before = all.before[t].constFind(id);
            const auto after = all.after[t].constFind(id);
            if (before != all.before[t].cend()) {
                row.before = RowImage::texts(*before);
            }
            if (after != all.after[t].cend()) {
                row.after = RowImage::texts(*after);
            }
            // The kind of change follows from which side has an image: only after means added,
            // only before means deleted, both mean edited.
            row.what = row.before.isEmpty()  ? RowChange::What::Added
                       : row.after.isEmpty() ? RowChange::What::Deleted
                                             : RowChange::What::Edited;
            out.append(row);
        }
    }
    return out;
}

// Uses the format of the stored times, because prune() compares the two as text. With 7 days kept,
// the 10th at 08:00 gives the 3rd at 08:00.
QString cutoffFor(const QDateTime& now, int daysKept) {
    return now.addDays(-daysKept).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Works in rounds until one finds nothing old: 45 old entries go as 20, 20 and 5, and a fourth,
// empty round returns 45. An entry timed exactly at the cutoff is kept.
int prune(Database& db, const QString& cutoff) {
    if (!ChangeJournal::hasTables(db)) {
        return 0;
    }
    int deleted = 0;
    for (;;) {
        Transaction transaction(db);
        if (!transaction.isActive()) {
            return -1;
        }
        QList<qint64> ids;
        {
            Statement old(db,
                          QStringLiteral("select id from history_brov where addtime < ? order by "
                                         "id limit ?"),
                          {cutoff, kEntriesPerPrune});
            QMutexLocker lock(old.lock());
            while (old.step()) {
                ids.append(old.integerAt(0));
            }
            // Without this test a failed read would look like an empty list and end the prune as a
            // success.
            if (old.failed()) {
                return -1;
            }
        }
        if (ids.isEmpty()) {
            return deleted;
        }
        for (qint64 id : ids) {
            // The image rows must go before their entry, because the subqueries read the range
            // from it. With the entry gone they would be null, the delete would match nothing, and
            // the images would stay behind with no entry pointing to them.
            if (!db.execute(QStringLiteral("delete from history_row_brov where id between (select "
                                           "firstrow from history_brov where id = ?) and (select "
                                           "lastrow from history_brov where id = ?)"),
                            {id, id}) ||
                !db.execute(QStringLiteral("delete from history_brov where id = ?"), {id})) {
                return -1;
            }
        }
        if (!transaction.commit()) {
            return -1;
        }
        // Counted only after the commit, so the total never includes a batch that was not kept.
        deleted += static_cast<int>(ids.size());
    }
}

}  // namespace ChangeHistory
