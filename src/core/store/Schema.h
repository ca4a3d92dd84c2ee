#pragma once

#include <QString>
#include <QStringList>

class Database;

// The statements that make the two database files and bring an older ledger file up to date.
namespace Schema {

// Tables and indexes of an empty ledger file.
QStringList ledgerStatements();
// Table and indexes of an empty log file.
QStringList logStatements();
// Run at every start on the ledger file, in this order; each fails harmlessly when its column
// or table already exists.
QStringList upgradeStatements();

// Writes a fresh database file made from the statements (page size 4096, UTF-8). The file is
// built under a temporary name and renamed into place, so a failure leaves nothing half-made.
// An existing file is never overwritten.
bool createLedgerFile(const QString& path);
bool createLogFile(const QString& path);

// True when the open database has admin_brov and main_brov, the two tables every ledger has had
// from the first version on. Anything else (an empty file, another program's database) is not a
// ledger and must not be written to; a file whose tables cannot be read counts as not a ledger.
bool isLedger(Database& db);
// True when the open database has the log table log_orlwen.
bool isLog(Database& db);
// True when admin_brov and main_brov have every column the program reads from them (main_brov's
// ljr included, which the upgrade statements add to older ledgers).
bool hasLedgerColumns(Database& db);
// True when the open database has all five tables of a started ledger (admin_brov, main_brov,
// orlwen_set, jk_main, hk_list) and hasLedgerColumns(): a ledger the program has run on, as every
// backup of it is.
bool isStartedLedger(Database& db);

// Whether a database may take a ledger's place whole (a restore): only what the program itself
// makes, so that every later save works on it as on the ledger it replaces.
enum class Restorable {
    Yes,
    // A table that is not one of the five ledger tables or the given side tables (virtual and
    // WITHOUT ROWID tables included); one of the five without a column the program uses; an
    // id that is not the table's INTEGER PRIMARY KEY; a column that must not be NULL and has no
    // default, a generated column, a CHECK constraint, a collation SQLite does not have, a
    // unique, partial or expression index: each would make the program's saves fail or act
    // otherwise than on its own ledger.
    ForeignTables,
    // A trigger or a view: code that would run with the program's own statements.
    TriggersOrViews,
};
// Reads the schema of the open database (nothing is written). sideTables: the program's own side
// tables, made by its features, with whatever columns their version gave them.
Restorable restorable(Database& db, const QStringList& sideTables);

}  // namespace Schema
