#pragma once

#include <QList>
#include <QString>

#include "core/import/ImportCandidate.h"

class AppContext;
class Database;

// What the ledger keeps of imports: per stored record, the import it came with, the bill's key
// (source and transaction id, or a digest of the row) and a digest of the record as stored, in the
// side table import_brov of zb.brov. The table is made by the first import — not at start-up —, so
// a ledger that never imported keeps exactly the tables it had. A record deleted through the
// program takes its row of the side table with it (forgetRecords), so a later record that is given
// the freed id is never taken for an imported one. Every statement is scoped by the ledger account.
namespace ImportLedger {

inline const QString kTable = QStringLiteral("import_brov");

// True when the side table exists (some import was made in this ledger file).
bool hasSideTable(Database& db);

// Marks and unticks the rows an earlier import of this account stored and whose record is still in
// the ledger (已导入: a deleted record can be imported again), then, among the
// rest that would be stored, those matching a record of the account by day, amount and direction
// (疑似重复). False when the ledger could not be read (the marks are then incomplete).
bool markDuplicates(Database& db, int userId, ImportCandidates& candidates);

struct ImportOutcome {
    bool committed = false;  // false: nothing of the import is stored
    int inserted = 0;
    // Ticked rows left out because the ledger already held them when the import took the write
    // lock (another copy of the program, or an import after this preview was read).
    int skipped = 0;
    qint64 importId = 0;
};

// Stores the ticked readable rows — each as a record of the account with its own time, the
// handler given for all — and their keys in one transaction, all or nothing (the side table is
// made inside it when missing). A row whose key an import of the account already stored, with its
// record still in the ledger, is skipped: the keys are read inside the transaction's write lock,
// so two imports of one bill store it once. fileName names the import in the list of imports.
ImportOutcome store(Database& db, int userId, const QString& fileName, const QString& importTime,
                    const QString& handler, const ImportCandidates& candidates);

// One import, as "撤销导入" lists it.
struct ImportEntry {
    qint64 importId = 0;
    QString time;  // when it was made (date-time text)
    QString fileName;
    int count = 0;  // records it stored that are still in the ledger
};

// The imports of the account that still have records in the ledger, newest first.
QList<ImportEntry> imports(Database& db, int userId);

// The records of an import still in the ledger: those that hold what the import stored, and those
// changed since. A record whose stored digest cannot be compared (a side table row without one)
// counts as changed: it is never removed unasked.
struct UndoPlan {
    int unchanged = 0;
    int changed = 0;
};
UndoPlan undoPlan(Database& db, int userId, qint64 importId);

// What an undo does with the records changed since the import.
enum class ChangedRecords { Keep, Remove };

struct UndoOutcome {
    bool committed = false;
    int removed = 0;  // records deleted
    int kept = 0;     // changed records left in the ledger (and still listed under the import)
};

// Deletes the import's records that still hold what it stored — and, with ChangedRecords::Remove,
// those changed since — with their rows of the side table, in one transaction, all or nothing. The
// records are compared inside the transaction's write lock. Rows of records no longer in the
// ledger go too; kept records stay listed under the import.
UndoOutcome undo(Database& db, int userId, qint64 importId, ChangedRecords changed);

// Drops the side table's rows of these records of the account; for a deletion of records, inside
// its transaction. True when there is no side table (nothing to drop).
bool forgetRecords(Database& db, int userId, const QList<qint64>& recordIds);

// store() for the logged-in account, then the log entry "导入账单" ("<file>，共 N 笔") when
// committed.
ImportOutcome storeAndLog(AppContext& context, const QString& fileName, const QString& handler,
                          const ImportCandidates& candidates);
// undo() for the logged-in account, then the log entry "撤销导入" ("<file>，共 N 笔", N removed)
// when committed.
UndoOutcome undoAndLog(AppContext& context, const ImportEntry& entry, ChangedRecords changed);

}  // namespace ImportLedger
