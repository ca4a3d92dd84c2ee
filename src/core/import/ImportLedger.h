#pragma once

#include <QList>
#include <QString>

#include "core/import/ImportCandidate.h"

class AppContext;
class Database;

// What the ledger keeps of imports: per stored record, the import it came with and the bill's key
// (source and transaction id, or a digest of the row), in the side table import_brov of zb.brov.
// The table is made by the first import — not at start-up —, so a ledger that never imported keeps
// exactly the tables it had. Every statement is scoped by the ledger account.
namespace ImportLedger {

inline const QString kTable = QStringLiteral("import_brov");

// True when the side table exists (some import was made in this ledger file).
bool hasSideTable(Database& db);

// Marks and unticks the rows an earlier import of this account stored (已导入), then, among the
// rest that would be stored, those matching a record of the account by day, amount and direction
// (疑似重复). False when the ledger could not be read (the marks are then incomplete).
bool markDuplicates(Database& db, int userId, ImportCandidates& candidates);

struct ImportOutcome {
    bool committed = false;  // false: nothing of the import is stored
    int inserted = 0;
    qint64 importId = 0;
};

// Stores the ticked readable rows — each as a record of the account with its own time, the
// handler given for all — and their keys in one transaction, all or nothing (the side table is
// made inside it when missing). fileName names the import in the list of imports.
ImportOutcome store(Database& db, int userId, const QString& fileName, const QString& importTime,
                    const QString& handler, const ImportCandidates& candidates);

// One import, as "撤销导入" lists it.
struct ImportEntry {
    qint64 importId = 0;
    QString time;  // when it was made (date-time text)
    QString fileName;
    int count = 0;  // records it stored that are still in the side table
};

// The imports of the account, newest first.
QList<ImportEntry> imports(Database& db, int userId);

// How many records of an import were changed (or deleted) since it stored them.
int editedSince(Database& db, int userId, qint64 importId);

struct UndoOutcome {
    bool committed = false;
    int removed = 0;  // records deleted
};

// Deletes the import's records and its keys in one transaction, all or nothing; a record the user
// deleted meanwhile is simply gone already.
UndoOutcome undo(Database& db, int userId, qint64 importId);

// store() for the logged-in account, then the log entry "导入账单" ("<file>，共 N 笔") when
// committed.
ImportOutcome storeAndLog(AppContext& context, const QString& fileName, const QString& handler,
                          const ImportCandidates& candidates);
// undo() for the logged-in account, then the log entry "撤销导入" ("<file>，共 N 笔") when
// committed.
UndoOutcome undoAndLog(AppContext& context, const ImportEntry& entry);

}  // namespace ImportLedger
