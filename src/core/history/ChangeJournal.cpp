/*
 * Turns one change of the ledger into stored row images and an entry that points to them. The
 * constructor notes the starting ids, touch() and remove() save before-images while the old values
 * still exist, added() merely collects ids, and write() copies the after-images and inserts the
 * entry last. noteCopied() widens one id range over all these copies, so they must run in one
 * transaction with no other writer in between. m_ok stays false after a failed copy or removal:
 * further copies are refused and write() returns false.
 */
#include "core/history/ChangeJournal.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>

#include "core/store/Database.h"
#include "core/store/IdBatches.h"

// These constants serve sideTables() and hasTables(). The SQL here and in ChangeHistory spells the
// names out, so a rename has to reach those texts too.
const QString ChangeJournal::kEntriesTable = QStringLiteral("history_brov");
const QString ChangeJournal::kRowsTable = QStringLiteral("history_row_brov");

namespace {

// Used both as RowImage::Table values and as indexes into m_tables. A table not listed here would
// get no starting id, and write() would pass over it.
constexpr int kAllTables[] = {0, 1, 2};

// An INTEGER PRIMARY KEY is SQLite's rowid, by default one above the highest in the table. That
// makes the image rows of one change consecutive, so firstrow and lastrow are enough to find them.
const QString kCreateEntries = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS history_brov (id INTEGER PRIMARY KEY, userid INT, addtime "
    "DATETIME, kind "
    "VARCHAR(20), details TEXT, rowcount INT, revertof INT, firstrow INT, lastrow INT)");
// The value columns have no type: SQLite keeps each value as it was given.
const QString kCreateRows = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS history_row_brov (id INTEGER PRIMARY KEY, tbl INT, side INT, recid "
    "INT, c1, "
    "c2, c3, c4, c5, c6, c7, c8, c9)");

// A count of 3 gives "c1, c2, c3". The rows table has nine such columns, so a table with more
// stored columns could not be copied.
QString valueColumns(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        names << QStringLiteral("c") + QString::number(i);
    }
    return names.join(QStringLiteral(", "));
}

// "(?, ?, …)" for count values.
QString marks(qsizetype count) {
    QString text = QStringLiteral("(");
    for (qsizetype i = 0; i < count; ++i) {
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    return text + QLatin1Char(')');
}

}  // namespace

QStringList ChangeJournal::sideTables() {
    return {kEntriesTable, kRowsTable};
}

// Both tables must exist; one alone counts as no history. Table names are unique in a database, so
// a count of 2 means one of each.
bool ChangeJournal::hasTables(Database& db) {
    Statement count(db,
                    QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                                   "name in (?, ?)"),
                    {kEntriesTable, kRowsTable});
    QMutexLocker lock(count.lock());
    return count.step() && count.integerAt(0) == 2;
}

// The fields are zero-padded and run from year to second, so the texts sort by time. The history's
// day search and its pruning compare them that way.
QString ChangeJournal::nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ChangeJournal::countText(int rows) {
    return QStringLiteral("共 ") + QString::number(rows) + QStringLiteral(" 笔");
}

ChangeJournal::ChangeJournal(Database& db, int userId) : m_db(db), m_userId(userId) {
    for (int t : kAllTables) {
        const auto table = static_cast<RowImage::Table>(t);
        // max() without grouping returns one row even for an empty table, so a failed step() means
        // the query could not run, not that there are no rows.
        Statement highest(
            db, QStringLiteral("select coalesce(max(id), 0) from ") + RowImage::tableName(table));
        QMutexLocker lock(highest.lock());
        // A table the ledger does not have yet (a file not yet upgraded) has no rows to keep.
        m_tables[t].present = highest.step();
        m_tables[t].highestBefore = m_tables[t].present ? highest.integerAt(0) : 0;
    }
}

bool ChangeJournal::ensureTables() {
    if (m_tablesReady) {
        return true;
    }
    const bool had = hasTables(m_db);
    if (!had && (!m_db.execute(kCreateEntries) || !m_db.execute(kCreateRows))) {
        return false;
    }
    // Remembered so that write() can drop the tables again if no image was stored, while tables
    // that existed before are left alone.
    m_madeTables = !had;
    m_tablesReady = true;
    return true;
}

// The value columns are filled in the order of RowImage::columns(), the order in which they are
// read back. Columns beyond the table's own count stay null. The values of the where clause are
// bound after the table and the side.
QString ChangeJournal::copySql(RowImage::Table table, const QString& where) {
    const QStringList& columns = RowImage::columns(table);
    return QStringLiteral("insert into history_row_brov (tbl, side, recid, ") +
           valueColumns(static_cast<int>(columns.size())) + QStringLiteral(") select ?, ?, id, ") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
           RowImage::tableName(table) + QStringLiteral(" where ") + where;
}

bool ChangeJournal::copy(RowImage::Table table, Side side, const QString& where,
                         const QVariantList& params, int* copied) {
    // The assignment inside the test records a failure to make the tables, so later calls stop at
    // m_ok without trying again.
    if (!m_ok || !(m_ok = ensureTables())) {
        return false;
    }
    QVariantList values{static_cast<int>(table), static_cast<int>(side)};
    values += params;
    qint64 lastId = 0;
    int changed = 0;
    if (!m_db.execute(copySql(table, where), values, &lastId, &changed)) {
        m_ok = false;
        return false;
    }
    noteCopied(lastId, changed, copied);
    return true;
}

void ChangeJournal::noteCopied(qint64 lastId, int changed, int* copied) {
    // A statement that inserts nothing leaves SQLite's last insert id at an older value, so it
    // must not move the range.
    if (changed > 0) {
        if (m_firstRow == 0) {
            // With last id 15 and 3 rows copied, the range starts at 13. If 5 more rows follow,
            // ending at 20, the start stays and the range becomes 13 to 20.
            m_firstRow = lastId - changed + 1;  // one statement's rows take consecutive ids
        }
        m_lastRow = lastId;
    }
    if (copied != nullptr) {
        *copied += changed;
    }
}

// An empty list runs no statement and returns true, which lets write() pass its lists without
// checking them.
bool ChangeJournal::copyIds(RowImage::Table table, Side side, const QList<qint64>& ids,
                            bool ofAccount, int* copied) {
    for (qsizetype start = 0; start < ids.size(); start += IdBatches::kIdsPerStatement) {
        const qsizetype count =
            std::min<qsizetype>(IdBatches::kIdsPerStatement, ids.size() - start);
        QVariantList params;
        params.reserve(count + 1);
        // The account is bound before the ids, matching its place in the where text below.
        if (ofAccount) {
            params << m_userId;
        }
        for (qsizetype i = 0; i < count; ++i) {
            params << ids.at(start + i);
        }
        const QString where =
            (ofAccount ? QStringLiteral("userid = ? and id in ") : QStringLiteral("id in ")) +
            marks(count);
        if (!copy(table, side, where, params, copied)) {
            return false;
        }
    }
    return true;
}

bool ChangeJournal::touch(RowImage::Table table, const QList<qint64>& ids, Rows rows) {
    TableRows& rowsOf = m_tables[static_cast<int>(table)];
    QList<qint64> fresh;
    fresh.reserve(ids.size());
    for (qint64 id : ids) {
        // An id given twice keeps its first before-image, the value from before the change. A
        // second copy would store a half-changed row.
        if (!rowsOf.touched.contains(id)) {
            rowsOf.touched.insert(id);
            fresh.append(id);
        }
    }
    if (fresh.isEmpty()) {
        return m_ok;
    }
    // A row that has been deleted by the time of write() does no harm in this list: the copy
    // selects nothing for it, and it gets no after-image.
    if (rows == Rows::Stay) {
        rowsOf.staying.append(fresh);
    }
    return copyIds(table, Side::Before, fresh, true, &m_beforeRows);
}

bool ChangeJournal::remove(RowImage::Table table, const QList<qint64>& ids, int* removed) {
    if (ids.isEmpty() || !m_ok || !(m_ok = ensureTables())) {
        return m_ok;
    }
    // The two statements of a whole batch are prepared once and bound batch by batch; a shorter
    // last batch gets its own.
    Statement copyRows;
    Statement deleteRows;
    qsizetype prepared = 0;
    for (qsizetype first = 0; first < ids.size(); first += IdBatches::kIdsPerStatement) {
        const qsizetype count =
            std::min<qsizetype>(IdBatches::kIdsPerStatement, ids.size() - first);
        // Statements are prepared anew only when the number of placeholders differs. If a batch
        // were 100 ids, 250 ids would run as 100, 100 and 50 and need two preparations.
        if (count != prepared) {
            const QString ofAccount = QStringLiteral("userid = ? and id in ") + marks(count);
            copyRows = Statement(m_db, copySql(table, ofAccount));
            deleteRows =
                Statement(m_db, QStringLiteral("delete from ") + RowImage::tableName(table) +
                                    QStringLiteral(" where ") + ofAccount);
            if (!copyRows.isValid() || !deleteRows.isValid()) {
                m_ok = false;
                return false;
            }
            prepared = count;
        }
        // Held over both statements: nothing of another thread lands between a run and the
        // changes read after it.
        QMutexLocker lock(copyRows.lock());
        copyRows.clearBindings();
        deleteRows.clearBindings();
        // Placeholder numbers start at 1. The copy takes table, side and account before its ids,
        // and the delete takes only the account, so the second id goes to 5 in one and 3 in the
        // other.
        bool bound = copyRows.bindInteger(1, static_cast<int>(table)) &&
                     copyRows.bindInteger(2, static_cast<int>(Side::Before)) &&
                     copyRows.bindInteger(3, m_userId) && deleteRows.bindInteger(1, m_userId);
        for (qsizetype i = 0; bound && i < count; ++i) {
            const qint64 id = ids.at(first + i);
            bound = copyRows.bindInteger(static_cast<int>(i) + 4, id) &&
                    deleteRows.bindInteger(static_cast<int>(i) + 2, id);
        }
        // The copy has to run before the delete, which leaves no row to take the values from.
        if (!bound || !copyRows.run()) {
            m_ok = false;
            return false;
        }
        // Read before the delete runs, because SQLite's change count is that of the connection's
        // latest statement.
        noteCopied(copyRows.lastInsertId(), copyRows.changedRows(), &m_beforeRows);
        if (!deleteRows.run()) {
            m_ok = false;
            return false;
        }
        if (removed != nullptr) {
            *removed += deleteRows.changedRows();
        }
    }
    return true;
}

// Nothing is copied yet; write() decides which of these ids need a copy of their own.
void ChangeJournal::added(RowImage::Table table, const QList<qint64>& ids) {
    m_tables[static_cast<int>(table)].added.append(ids);
}

// Sets m_userId for the rest of the journal, so the entry is filed under the account of the lowest
// new id. False when no row lies above the given id or the query fails.
bool ChangeJournal::accountOfAdded(RowImage::Table table, qint64 above) {
    Statement account(m_db,
                      QStringLiteral("select userid from ") + RowImage::tableName(table) +
                          QStringLiteral(" where id > ? order by id limit 1"),
                      {above});
    QMutexLocker lock(account.lock());
    if (!account.step()) {
        return false;
    }
    m_userId = static_cast<int>(account.integerAt(0));
    return true;
}

bool ChangeJournal::write(QString kind, const QString& details, qint64 revertOf) {
    if (!m_ok) {
        return false;
    }
    int addedRows = 0;
    for (int t : kAllTables) {
        const auto table = static_cast<RowImage::Table>(t);
        TableRows& rows = m_tables[t];
        if (!rows.present) {
            continue;
        }
        // Rows restored with their own ids, below the highest id noted at the start.
        QList<qint64> restored;
        for (qint64 id : rows.added) {
            // Ids above the starting mark are left to the range query, so no row is copied twice.
            // With a mark of 50 and the added ids 12 and 51, only 12 is restored, and 51 is found
            // as a row above 50.
            if (id <= rows.highestBefore && !rows.touched.contains(id)) {
                restored.append(id);
            }
        }
        // Every row above the highest id noted at the start was added by this change: a range
        // of the rowid, cheap to count when it is empty.
        int above = 0;
        {
            Statement any(m_db,
                          QStringLiteral("select count(*) from ") + RowImage::tableName(table) +
                              QStringLiteral(" where id > ?"),
                          {rows.highestBefore});
            QMutexLocker lock(any.lock());
            if (!any.step()) {
                return false;
            }
            above = static_cast<int>(any.integerAt(0));
        }
        if (above == 0 && rows.staying.isEmpty() && restored.isEmpty()) {
            continue;
        }
        if (above > 0) {
            // The first table with new rows sets the name, and later tables find it filled. A kind
            // the caller gave is never replaced.
            if (kind.isEmpty()) {
                kind = table == RowImage::Table::Loans ? QStringLiteral("添加借款")
                                                       : QStringLiteral("添加收支");
            }
            if (m_userId < 0 && !accountOfAdded(table, rows.highestBefore)) {
                return false;
            }
        }
        int copiedAbove = 0;
        // Staying rows pass no counter because m_beforeRows already has them. Two rows edited, one
        // deleted and three added give 3 + 3 = 6 in the entry, though eight images are stored.
        if (!copyIds(table, Side::After, rows.staying, false, nullptr) ||
            !copyIds(table, Side::After, restored, false, &addedRows) ||
            (above > 0 && !copy(table, Side::After, QStringLiteral("id > ?"), {rows.highestBefore},
                                &copiedAbove))) {
            return false;
        }
        addedRows += copiedAbove;
    }
    // Rowids here start at 1, so 0 means that no statement copied a row. This also covers ids
    // given to touch() that matched nothing, after the tables were already made.
    if (m_firstRow == 0) {
        // Nothing changed: no entry, and no table made for it.
        if (m_madeTables && (!m_db.execute(QStringLiteral("DROP TABLE history_row_brov")) ||
                             !m_db.execute(QStringLiteral("DROP TABLE history_brov")))) {
            return false;
        }
        return true;
    }
    qint64 entryId = 0;
    // Inserted last, when the range of images is complete. A change that is no revert stores null
    // rather than 0 in revertof, because newestUndoable() and latestReverts() tell reverts apart
    // by testing for null.
    if (!m_db.execute(QStringLiteral("insert into history_brov (userid, addtime, kind, details, "
                                     "rowcount, revertof, firstrow, lastrow) values (?, ?, ?, ?, "
                                     "?, ?, ?, ?)"),
                      {m_userId, nowText(), kind, details, m_beforeRows + addedRows,
                       revertOf > 0 ? QVariant(revertOf) : QVariant(), m_firstRow, m_lastRow},
                      &entryId)) {
        return false;
    }
    m_entryId = entryId;
    return true;
}
