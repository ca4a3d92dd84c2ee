#include "core/history/ChangeJournal.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>

#include "core/store/Database.h"
#include "core/store/IdBatches.h"

const QString ChangeJournal::kEntriesTable = QStringLiteral("history_brov");
const QString ChangeJournal::kRowsTable = QStringLiteral("history_row_brov");

namespace {

// The entries are few (one per change) and read newest first by a scan; the images are read by
// entry, through the index.
const QStringList& createStatements() {
    static const QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS history_brov (id INTEGER PRIMARY KEY, userid "
                       "INT, addtime DATETIME, kind VARCHAR(20), details TEXT, rowcount INT, "
                       "revertof INT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS history_row_brov (id INTEGER PRIMARY KEY, "
                       "entryid INT, tbl INT, side INT, images BLOB)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS history_row_entry ON history_row_brov "
                       "(entryid)"),
    };
    return statements;
}

constexpr int kAllTables[] = {0, 1, 2};

}  // namespace

QStringList ChangeJournal::sideTables() {
    return {kEntriesTable, kRowsTable};
}

bool ChangeJournal::hasTables(Database& db) {
    Statement count(db,
                    QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                                   "name in (?, ?)"),
                    {kEntriesTable, kRowsTable});
    QMutexLocker lock(count.lock());
    return count.step() && count.integerAt(0) == 2;
}

QString ChangeJournal::nowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

ChangeJournal::ChangeJournal(Database& db, int userId) : m_db(db), m_userId(userId) {
    for (int t : kAllTables) {
        const auto table = static_cast<RowImage::Table>(t);
        Statement highest(
            db, QStringLiteral("select coalesce(max(id), 0) from ") + RowImage::tableName(table));
        QMutexLocker lock(highest.lock());
        // A table the ledger does not have yet (a file not yet upgraded) has no rows to keep.
        m_tables[t].present = highest.step();
        m_tables[t].highestBefore = m_tables[t].present ? highest.integerAt(0) : 0;
    }
}

bool ChangeJournal::readImages(RowImage::Table table, const QString& where,
                               const QVariantList& params, QList<QByteArray>* chunks,
                               QSet<qint64>* ids) {
    const int columnCount = static_cast<int>(RowImage::columns(table).size());
    Statement read(m_db, RowImage::selectRows(table) + where, params);
    if (!read.isValid()) {
        return false;
    }
    QByteArray chunk;
    int inChunk = 0;
    {
        Statement::RowReader reader(read);
        while (reader.step()) {
            const qint64 id = reader.integer(0);
            if (ids != nullptr) {
                ids->insert(id);
            }
            RowImage::append(chunk, id, RowImage::encode(reader, 1, columnCount));
            if (++inChunk == IdBatches::kIdsPerStatement) {
                chunks->append(chunk);
                chunk.clear();
                inChunk = 0;
            }
        }
    }
    if (!chunk.isEmpty()) {
        chunks->append(chunk);
    }
    return !read.failed();
}

bool ChangeJournal::touch(RowImage::Table table, const QList<qint64>& ids, Rows rows) {
    TableRows& rowsOf = m_tables[static_cast<int>(table)];
    for (qsizetype start = 0; m_ok && start < ids.size(); start += IdBatches::kIdsPerStatement) {
        const qsizetype count =
            std::min<qsizetype>(IdBatches::kIdsPerStatement, ids.size() - start);
        QString where = QStringLiteral(" userid = ? and id in (");
        QVariantList params{m_userId};
        for (qsizetype i = 0; i < count; ++i) {
            const qint64 id = ids.at(start + i);
            if (rowsOf.touched.contains(id)) {
                continue;  // already imaged before this change touched it
            }
            where += params.size() == 1 ? QStringLiteral("?") : QStringLiteral(", ?");
            params << id;
        }
        if (params.size() == 1) {
            continue;
        }
        where += QLatin1Char(')');
        QSet<qint64> found;
        m_ok = readImages(table, where, params, &rowsOf.before, &found);
        if (rows == Rows::Stay) {
            rowsOf.staying.append(QList<qint64>(found.cbegin(), found.cend()));
        }
        rowsOf.touched.unite(found);
    }
    return m_ok;
}

void ChangeJournal::added(RowImage::Table table, const QList<qint64>& ids) {
    m_tables[static_cast<int>(table)].added.append(ids);
}

QString ChangeJournal::countText(int rows) {
    return QStringLiteral("共 ") + QString::number(rows) + QStringLiteral(" 笔");
}

bool ChangeJournal::write(QString kind, const QString& details, qint64 revertOf) {
    if (!m_ok) {
        return false;
    }
    QList<QByteArray> after[RowImage::kTableCount];
    int rowCount = 0;
    for (int t : kAllTables) {
        const auto table = static_cast<RowImage::Table>(t);
        TableRows& rows = m_tables[t];
        if (!rows.present) {
            continue;
        }
        QSet<qint64> seen;
        // The touched rows still there and the rows added below the noted highest id.
        QList<qint64> stillThere = rows.staying;
        for (qint64 id : rows.added) {
            if (id <= rows.highestBefore && !rows.touched.contains(id)) {
                stillThere.append(id);
            }
        }
        for (qsizetype start = 0; start < stillThere.size(); start += IdBatches::kIdsPerStatement) {
            const qsizetype count =
                std::min<qsizetype>(IdBatches::kIdsPerStatement, stillThere.size() - start);
            QString where = QStringLiteral(" id in (");
            QVariantList params;
            for (qsizetype i = 0; i < count; ++i) {
                where += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
                params << stillThere.at(start + i);
            }
            where += QLatin1Char(')');
            if (!readImages(table, where, params, &after[t], &seen)) {
                return false;
            }
        }
        // Every row above the highest id noted at the start was added by this change.
        QSet<qint64> addedAbove;
        if (!readImages(table, QStringLiteral(" id > ?"), {rows.highestBefore}, &after[t],
                        &addedAbove)) {
            return false;
        }
        if (!addedAbove.isEmpty()) {
            if (kind.isEmpty()) {
                kind = table == RowImage::Table::Loans ? QStringLiteral("添加借款")
                                                       : QStringLiteral("添加收支");
            }
            if (m_userId < 0 && !accountOfAdded(table, rows.highestBefore)) {
                return false;
            }
        }
        seen.unite(addedAbove);
        rowCount += static_cast<int>(rows.touched.size());
        for (qint64 id : seen) {
            if (!rows.touched.contains(id)) {
                ++rowCount;
            }
        }
    }

    if (rowCount == 0 && revertOf == 0) {
        return true;  // nothing changed: no entry
    }
    for (const QString& statement : createStatements()) {
        if (!m_db.execute(statement)) {
            return false;
        }
    }
    qint64 entryId = 0;
    if (!m_db.execute(QStringLiteral("insert into history_brov (userid, addtime, kind, details, "
                                     "rowcount, revertof) values (?, ?, ?, ?, ?, ?)"),
                      {m_userId, nowText(), kind, details, rowCount,
                       revertOf > 0 ? QVariant(revertOf) : QVariant()},
                      &entryId)) {
        return false;
    }
    Statement insert(m_db, QStringLiteral("insert into history_row_brov (entryid, tbl, side, "
                                          "images) values (?, ?, ?, ?)"));
    if (!insert.isValid()) {
        return false;
    }
    QMutexLocker lock(insert.lock());
    const auto store = [&](int table, Side side, const QList<QByteArray>& chunks) {
        for (const QByteArray& chunk : chunks) {
            insert.clearBindings();
            if (!insert.bindInteger(1, entryId) || !insert.bindInteger(2, table) ||
                !insert.bindInteger(3, static_cast<int>(side)) || !insert.bindBlob(4, chunk) ||
                !insert.run()) {
                return false;
            }
        }
        return true;
    };
    for (int t : kAllTables) {
        if (!store(t, Side::Before, m_tables[t].before) || !store(t, Side::After, after[t])) {
            return false;
        }
    }
    m_entryId = entryId;
    return true;
}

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
