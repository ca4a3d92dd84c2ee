#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/history/RowImage.h"

class Database;

// Reading and pruning the change history of the ledger (see ChangeJournal): the entries of an
// account newest first, searched by day and kind, and each entry's rows with their values before
// and after. Every statement is scoped by the account.
namespace ChangeHistory {

// One entry as the history window lists it.
struct Entry {
    qint64 id = 0;
    QString time;  // YYYY-MM-DD HH:MM:SS
    QString kind;  // the operation log's name of the change ("删除记录")
    QString details;
    int rows = 0;
    qint64 revertOf = 0;    // the entry this one reverted, or 0
    qint64 revertedBy = 0;  // the newest entry that reverted this one, or 0
    // The change is undone now: its newest revert is itself in effect (a revert that was
    // reverted brings the change back).
    bool reverted = false;
};

// What to list: days inclusive (an invalid date leaves that end open), a kind (empty: every
// kind).
struct Search {
    QDate from;
    QDate to;
    QString kind;
    int limit = 2000;
};

// The account's entries that match, newest first. Empty when the ledger has no history.
QList<Entry> entries(Database& db, int userId, const Search& search);
// The kinds the account's history holds, in the order of first use.
QStringList kinds(Database& db, int userId);
// The entry with that id of the account; id 0 when there is none.
Entry entry(Database& db, int userId, qint64 entryId);

// One row an entry touched.
struct RowChange {
    enum class What { Added, Edited, Deleted };
    RowImage::Table table = RowImage::Table::Records;
    qint64 id = 0;
    What what = What::Edited;
    QStringList before;  // column texts in RowImage::columns order; empty when added
    QStringList after;   // empty when deleted
};
// The rows of the account's entry, in the order written (at most limit of them).
QList<RowChange> rows(Database& db, int userId, qint64 entryId, int limit = 5000);

// The images of an entry by table: row id to image, and the ids in the order written.
struct EntryImages {
    bool ok = false;  // false: a read failed or a chunk could not be read
    QHash<qint64, QByteArray> before[RowImage::kTableCount];
    QHash<qint64, QByteArray> after[RowImage::kTableCount];
    QList<qint64> order[RowImage::kTableCount];
};
EntryImages images(Database& db, qint64 entryId);

// The newest entry of the account after afterId that is no revert and is not reverted: what
// Ctrl+Z undoes. id 0 when there is none.
Entry newestUndoable(Database& db, int userId, qint64 afterId);
// The highest entry id of the ledger (0 without a history): where a session's changes begin.
qint64 newestId(Database& db);

// The cut-off time for a number of days kept: entries older than this go.
QString cutoffFor(const QDateTime& now, int daysKept);
// Deletes the entries older than cutoff (all accounts) with their rows, a few entries per
// transaction so another write never waits long. The number of entries deleted, or -1 when a
// statement failed (what was deleted until then stays deleted).
int prune(Database& db, const QString& cutoff);

}  // namespace ChangeHistory
