/*
 * Supplies the SQL for new and older database files, builds a new file under a temporary name, and
 * judges an open database by its schema. The quick checks go through hasColumns and tableColumns
 * and ask only for tables and column names. restorable is far stricter: it rejects triggers and
 * views, matches the table list against ledgerTableColumns and the side tables, then passes each
 * table to isOwnTableShape. In these checks a schema query that fails counts against the database,
 * so an unreadable file is not accepted.
 */
#include "core/store/Schema.h"

#include <QFile>
#include <QFileInfo>

#include <QHash>
#include <QMutexLocker>
#include <QRegularExpression>

#include <sqlite3.h>

#include "core/store/Database.h"

namespace Schema {

// Every table here must also pass isOwnTableShape, or a restore of the program's own backup would
// be refused: a CHECK, or a NOT NULL column without a default, cannot be added here alone.
QStringList ledgerStatements() {
    return {
        QStringLiteral("CREATE TABLE admin_brov (id INTEGER PRIMARY KEY UNIQUE, name VARCHAR (20), "
                       "pass VARCHAR (35), wt VARCHAR (30), da VARCHAR (30))"),
        QStringLiteral("CREATE INDEX admin1 ON admin_brov (name, pass)"),
        QStringLiteral("CREATE TABLE main_brov (id INTEGER PRIMARY KEY UNIQUE, addtime DATETIME, "
                       "lb VARCHAR (30), q1 DOUBLE, q2 DOUBLE, fl VARCHAR (50), bs TEXT, "
                       "userid INT, ljr varchar(30))"),
        QStringLiteral("CREATE INDEX admin3 ON main_brov (addtime, lb, q1, q2, fl, userid)"),
        QStringLiteral(
            "CREATE TABLE orlwen_set (id INTEGER PRIMARY KEY,userid INT,name VARCHAR(30),nl TEXT)"),
    };
}

// addtime fills itself with the local time when an insert leaves it out.
QStringList logStatements() {
    return {
        QStringLiteral("CREATE TABLE log_orlwen (id INTEGER PRIMARY KEY UNIQUE, addtime DATETIME "
                       "DEFAULT (datetime('now', 'localtime')), name VARCHAR (20), "
                       "nl VARCHAR (100), userid INT)"),
        QStringLiteral("CREATE INDEX good ON log_orlwen (addtime)"),
        QStringLiteral("CREATE INDEX brov ON log_orlwen (id, name, nl)"),
        QStringLiteral("CREATE INDEX log_userid ON log_orlwen (userid)"),
    };
}

// No statement tests whether its work is already done, so the runner must carry on past a failure.
// On a file from ledgerStatements() the first two fail, since ljr and orlwen_set exist, and
// jk_main and hk_list are still made.
QStringList upgradeStatements() {
    return {
        QStringLiteral("alter table main_brov add ljr varchar(30)"),
        QStringLiteral(
            "CREATE TABLE orlwen_set (id INTEGER PRIMARY KEY,userid INT,name VARCHAR(30),nl TEXT)"),
        QStringLiteral("CREATE TABLE jk_main (id INTEGER PRIMARY KEY,userid INT,name VARCHAR(30),"
                       "jktime DATETIME,ddh VARCHAR(50),lc VARCHAR(10),qqqq1 DOUBLE,qqqq2 DOUBLE,"
                       "fl VARCHAR(50),bs TEXT)"),
        QStringLiteral("CREATE TABLE hk_list (id INTEGER PRIMARY KEY,userid INT,name VARCHAR(30),"
                       "jkid INT,hktime DATETIME,hkqqqq DOUBLE,fl VARCHAR(50),bs TEXT)"),
    };
}

namespace {

// Returns true only once the finished file stands at path; every failure after the first check
// also removes the temporary file.
bool createFile(const QString& path, const QStringList& statements) {
    if (QFileInfo::exists(path)) {
        return false;
    }
    const QString temporary = path + QStringLiteral(".new");
    // A leftover from an interrupted run would already hold tables, and the CREATE statements
    // would fail on it.
    QFile::remove(temporary);
    bool ok = false;
    {
        Database db;
        if (db.open(temporary, true)) {
            ok = db.execute(QStringLiteral("PRAGMA page_size = 4096")) &&
                 db.execute(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
            if (ok && db.beginTransaction()) {
                for (const QString& statement : statements) {
                    // After the first failure the short circuit skips the remaining statements.
                    ok = ok && db.execute(statement);
                }
                // The comma expression rolls back and yields false; a failed commit also leaves ok
                // false, so the file is discarded below.
                ok = ok ? db.commitTransaction() : (db.rollbackTransaction(), false);
            } else {
                ok = false;
            }
            db.close();
        }
    }
    // The database is closed by now, so the rename moves a complete file. QFile::rename refuses an
    // existing target, which covers a file that appeared at path after the first check.
    if (!ok || !QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// The column names of a table, lower-cased; empty when the table is missing or unreadable.
QStringList tableColumns(Database& db, const QString& table) {
    QStringList columns;
    RecordSet rs = db.query(QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (rs.next()) {
        columns << rs.textAt(0).toLower();
    }
    // A step that fails halfway drops the names read so far, so a partial list is not taken for
    // the whole table.
    return rs.failed() ? QStringList() : columns;
}

// The required names must be in lower case, as tableColumns returns them. An empty list makes this
// a plain test that the table exists and can be read.
bool hasColumns(Database& db, const QString& table, const QStringList& required) {
    const QStringList columns = tableColumns(db, table);
    if (columns.isEmpty()) {
        return false;
    }
    for (const QString& column : required) {
        if (!columns.contains(column)) {
            return false;
        }
    }
    return true;
}

// The columns the program uses of each of the five ledger tables, as the statements above make
// them (main_brov's ljr and the last three tables come from the upgrade statements).
const QHash<QString, QStringList>& ledgerTableColumns() {
    // The keys serve as the list of permitted ledger tables and the values as their required
    // columns; both are compared with lower-cased names, so they must stay in lower case.
    static const QHash<QString, QStringList> tables = {
        {QStringLiteral("admin_brov"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("pass"),
          QStringLiteral("wt"), QStringLiteral("da")}},
        {QStringLiteral("main_brov"),
         {QStringLiteral("id"), QStringLiteral("addtime"), QStringLiteral("lb"),
          QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("fl"), QStringLiteral("bs"),
          QStringLiteral("userid"), QStringLiteral("ljr")}},
        {QStringLiteral("orlwen_set"),
         {QStringLiteral("id"), QStringLiteral("userid"), QStringLiteral("name"),
          QStringLiteral("nl")}},
        {QStringLiteral("jk_main"),
         {QStringLiteral("id"), QStringLiteral("userid"), QStringLiteral("name"),
          QStringLiteral("jktime"), QStringLiteral("ddh"), QStringLiteral("lc"),
          QStringLiteral("qqqq1"), QStringLiteral("qqqq2"), QStringLiteral("fl"),
          QStringLiteral("bs")}},
        {QStringLiteral("hk_list"),
         {QStringLiteral("id"), QStringLiteral("userid"), QStringLiteral("name"),
          QStringLiteral("jkid"), QStringLiteral("hktime"), QStringLiteral("hkqqqq"),
          QStringLiteral("fl"), QStringLiteral("bs")}},
    };
    return tables;
}

bool isBuiltInCollation(const QString& name) {
    const QString upper = name.toUpper();
    return upper.isEmpty() || upper == QStringLiteral("BINARY") ||
           upper == QStringLiteral("NOCASE") || upper == QStringLiteral("RTRIM");
}

// True when a CREATE TABLE statement has a CHECK constraint: the word CHECK outside quoted names
// and string literals.
bool hasCheckConstraint(const QString& sql) {
    // Each alternative takes a doubled quote as part of the text, so 'it''s' is one literal.
    static const QRegularExpression quoted(
        QStringLiteral("'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|`(?:[^`]|``)*`|\\[[^\\]]*\\]"));
    static const QRegularExpression check(QStringLiteral("\\bcheck\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString bare = sql;
    // A column named "check" disappears here, while q1 DOUBLE CHECK (q1 > 0) keeps its keyword.
    // The space keeps the words on either side from running together.
    bare.replace(quoted, QStringLiteral(" "));
    return check.match(bare).hasMatch();
}

// The collation SQLite gives a column, or an empty text when it cannot say.
QString columnCollation(Database& db, const QString& table, const QString& column) {
    // The lock is held until the name is copied: the collation pointer belongs to SQLite and may
    // not outlast the next call on the connection.
    QMutexLocker lock(&db.mutex());
    const char* collation = nullptr;
    if (db.handle() == nullptr ||
        sqlite3_table_column_metadata(db.handle(), "main", table.toUtf8().constData(),
                                      column.toUtf8().constData(), nullptr, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK ||
        collation == nullptr) {
        // The question mark matches no built-in name, so a column that cannot be looked up makes
        // isOwnTableShape refuse the table; an empty text would be accepted.
        return QStringLiteral("?");
    }
    return QString::fromUtf8(collation);
}

// One table of the program's own: the columns it must have present, its id the rowid, every
// other column free to be left out of an insert, no constraint or index that a save of the
// program could break.
bool isOwnTableShape(Database& db, const QString& table, const QString& sql,
                     const QStringList& required, bool sideTable) {
    if (hasCheckConstraint(sql)) {
        return false;
    }
    RecordSet rs = db.query(QStringLiteral("select name, type, \"notnull\", dflt_value, pk, hidden "
                                           "from pragma_table_xinfo(?)"),
                            {table});
    QStringList columns;
    bool rowidKey = false;
    while (rs.next()) {
        const QString name = rs.textAt(0).toLower();
        const bool notNull = rs.integerAt(2) != 0;
        const bool hasDefault = !rs.isNullAt(3);
        const qint64 pk = rs.integerAt(4);
        columns << name;
        if (rs.integerAt(5) != 0 || !isBuiltInCollation(columnCollation(db, table, rs.textAt(0)))) {
            return false;
        }
        // Only a type of exactly INTEGER makes the key an alias of the rowid; an INT PRIMARY KEY
        // falls through to the pk test and is refused. The continue spares id the NOT NULL test,
        // as SQLite assigns it when an insert omits it.
        if (name == QStringLiteral("id") && pk == 1 &&
            rs.textAt(1).compare(QStringLiteral("integer"), Qt::CaseInsensitive) == 0) {
            rowidKey = true;
            continue;
        }
        // A nonzero pk here is a key on another column or a further part of a composite one: with
        // (id, userid), id has pk 1 and userid pk 2, so userid fails.
        if (pk != 0 || (notNull && !hasDefault)) {
            return false;
        }
    }
    if (rs.failed() || !rowidKey) {
        return false;
    }
    // Extra columns are accepted, since the loop above has shown that an insert may omit them.
    // Side tables come with an empty list and need only the id.
    for (const QString& column : required) {
        if (!columns.contains(column)) {
            return false;
        }
    }
    RecordSet indexes = db.query(
        QStringLiteral("select name, \"unique\", partial from pragma_index_list(?)"), {table});
    // The list is read to its end first, so a failed step is noticed before any index is judged.
    QList<std::pair<QString, bool>> named;
    while (indexes.next()) {
        if (indexes.integerAt(2) != 0) {
            return false;
        }
        named.append({indexes.textAt(0), indexes.integerAt(1) != 0});
    }
    if (indexes.failed()) {
        return false;
    }
    for (const auto& [index, unique] : named) {
        // The filter key = 1 leaves out the rowid that SQLite appends to an index, which would
        // otherwise show up with a negative cid and be taken for an expression.
        RecordSet keys = db.query(
            QStringLiteral("select cid, name, coll from pragma_index_xinfo(?) where key = 1"),
            {index});
        QStringList keyColumns;
        while (keys.next()) {
            if (keys.integerAt(0) < 0 || !isBuiltInCollation(keys.textAt(2))) {
                return false;  // an expression, or a collation SQLite does not have
            }
            keyColumns << keys.textAt(1).toLower();
        }
        // A unique key on the ledger's tables could refuse the rows the old program writes; the
        // program's side tables keep their own keys (only this program writes them).
        if (keys.failed() ||
            (unique && !sideTable && keyColumns != QStringList{QStringLiteral("id")})) {
            return false;
        }
    }
    return true;
}

}  // namespace

Restorable restorable(Database& db, const QStringList& sideTables) {
    RecordSet code = db.query(
        QStringLiteral("select count(*) from sqlite_master where type in ('trigger', 'view')"));
    // A count query gives a row even when nothing matches, so having no row means it failed, and
    // that is reported as ForeignTables.
    if (!code.next() || code.integerAt(0) != 0) {
        return code.failed() ? Restorable::ForeignTables : Restorable::TriggersOrViews;
    }
    // The left join keeps tables that have no row of their own in sqlite_master, and coalesce
    // gives them empty SQL. Temporary and attached schemas are left out.
    RecordSet tables = db.query(
        QStringLiteral("select l.name, l.type, l.wr, coalesce(m.sql, '') from pragma_table_list l "
                       "left join sqlite_master m on m.type = 'table' and m.name = l.name where "
                       "l.schema = 'main'"));
    QStringList seen;
    QList<std::pair<QString, QString>> own;
    while (tables.next()) {
        const QString name = tables.textAt(0);
        const QString lower = name.toLower();
        if (lower.startsWith(QStringLiteral("sqlite_"))) {
            continue;  // SQLite's own: the schema table, sqlite_sequence, ANALYZE's statistics
        }
        if (tables.textAt(1) != QStringLiteral("table") || tables.integerAt(2) != 0 ||
            (!ledgerTableColumns().contains(lower) &&
             !sideTables.contains(lower, Qt::CaseInsensitive))) {
            return Restorable::ForeignTables;
        }
        // The lower-cased name is for the lookup by key below; the name as stored goes with its
        // SQL to the shape check.
        seen << lower;
        own.append({name, tables.textAt(3)});
    }
    if (tables.failed()) {
        return Restorable::ForeignTables;
    }
    // The loop above only rejects strangers; this one rejects absences, such as an older ledger
    // that never received hk_list.
    for (auto it = ledgerTableColumns().cbegin(); it != ledgerTableColumns().cend(); ++it) {
        if (!seen.contains(it.key())) {
            return Restorable::ForeignTables;
        }
    }
    for (const auto& [name, sql] : own) {
        // Every name left is a ledger table or a side table, so not being in the map is enough to
        // tell. For a side table value() gives an empty list of required columns.
        const bool sideTable = !ledgerTableColumns().contains(name.toLower());
        if (!isOwnTableShape(db, name, sql, ledgerTableColumns().value(name.toLower()),
                             sideTable)) {
            return Restorable::ForeignTables;
        }
    }
    return Restorable::Yes;
}

// The new file lacks jk_main and hk_list, so isStartedLedger stays false until the upgrade
// statements have run.
bool createLedgerFile(const QString& path) {
    return createFile(path, ledgerStatements());
}

bool createLogFile(const QString& path) {
    return createFile(path, logStatements());
}

bool isLedger(Database& db) {
    return hasColumns(db, QStringLiteral("admin_brov"), {}) &&
           hasColumns(db, QStringLiteral("main_brov"), {});
}

bool isLog(Database& db) {
    return hasColumns(db, QStringLiteral("log_orlwen"), {});
}

// The two lists repeat those in ledgerTableColumns(); a column added to one must be added to the
// other, or this check and restorable would disagree.
bool hasLedgerColumns(Database& db) {
    return hasColumns(db, QStringLiteral("admin_brov"),
                      {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("pass"),
                       QStringLiteral("wt"), QStringLiteral("da")}) &&
           hasColumns(db, QStringLiteral("main_brov"),
                      {QStringLiteral("id"), QStringLiteral("addtime"), QStringLiteral("lb"),
                       QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("fl"),
                       QStringLiteral("bs"), QStringLiteral("userid"), QStringLiteral("ljr")});
}

// The last three tables are tested for existence only; their columns are checked by restorable.
bool isStartedLedger(Database& db) {
    return hasLedgerColumns(db) && hasColumns(db, QStringLiteral("orlwen_set"), {}) &&
           hasColumns(db, QStringLiteral("jk_main"), {}) &&
           hasColumns(db, QStringLiteral("hk_list"), {});
}

}  // namespace Schema
