/*
 * Holds the SQL that builds the ledger and log databases and the checks that tell which kind of
 * database, and which stage of it, is open. New files are built under a temporary name and renamed
 * only once complete, so the final path never shows a half-made schema. The checks compare the
 * column names SQLite reports for a table and change nothing.
 */
#include "core/store/Schema.h"

#include <QFile>
#include <QFileInfo>

#include "core/store/Database.h"

namespace Schema {

// Each index follows its table, because createFile() runs the list in order.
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

// Not every statement succeeds on every ledger. On a file fresh from ledgerStatements() the first
// two fail, since ljr and orlwen_set already exist, and the last two add their tables; on a second
// run all four fail. One failure therefore does not mean the upgrade went wrong.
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
            // Page size and encoding are fixed once the database has content, so both are set
            // before the first table, and outside the transaction because SQLite ignores a page
            // size change inside one.
            ok = db.execute(QStringLiteral("PRAGMA page_size = 4096")) &&
                 db.execute(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
            if (ok && db.beginTransaction()) {
                for (const QString& statement : statements) {
                    // After the first failure the remaining statements are skipped, and the
                    // rollback below drops those already run.
                    ok = ok && db.execute(statement);
                }
                ok = ok ? db.commitTransaction() : (db.rollbackTransaction(), false);
            } else {
                ok = false;
            }
            db.close();
        }
    }
    // The connection is closed by now, so the finished file can be moved. QFile::rename does not
    // overwrite, so a file that appeared at path in the meantime is kept and the result is false.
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
    // A step that fails midway leaves a partial list, which hasColumns() with nothing required
    // would take as proof of a readable table.
    return rs.failed() ? QStringList() : columns;
}

// Required names must be lower-case, since they are compared exactly with the lowered ones. An
// empty list asks only whether the table exists.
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

}  // namespace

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

// Stricter than isLedger(): a main_brov still lacking ljr, which upgradeStatements() adds, passes
// there but not here.
bool hasLedgerColumns(Database& db) {
    return hasColumns(db, QStringLiteral("admin_brov"),
                      {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("pass"),
                       QStringLiteral("wt"), QStringLiteral("da")}) &&
           hasColumns(db, QStringLiteral("main_brov"),
                      {QStringLiteral("id"), QStringLiteral("addtime"), QStringLiteral("lb"),
                       QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("fl"),
                       QStringLiteral("bs"), QStringLiteral("userid"), QStringLiteral("ljr")});
}

// jk_main and hk_list come only from upgradeStatements(), so a file just made by
// createLedgerFile() gives false until those have run.
bool isStartedLedger(Database& db) {
    return hasLedgerColumns(db) && hasColumns(db, QStringLiteral("orlwen_set"), {}) &&
           hasColumns(db, QStringLiteral("jk_main"), {}) &&
           hasColumns(db, QStringLiteral("hk_list"), {});
}

}  // namespace Schema
