#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core/history/ChangeJournal.h"
#include "core/store/Database.h"

// Storing a batch of grid rows all or nothing, for the entry windows' saves.
namespace BatchInsert {

// What the change history writes of a batch: the account, the operation log's name of the change
// and its details for the number of rows stored. Left out, the account is the one of the rows
// stored, the kind comes from their table and the details say "共 N 笔".
struct Journal {
    int userId = -1;
    QString kind;
    std::function<QString(int inserted)> details;
};

// Calls insert(row) for every row that wanted(row) accepts, inside one transaction, with the
// change history's entry of the rows stored in the same transaction. Gives the number of rows
// stored, or nothing when none of the batch is stored: the transaction cannot be started (the
// ledger stays busy past the busy timeout), an insert fails (a full disk, a refused row), the
// history cannot be written or the commit fails.
template <typename Row, typename Wanted, typename Insert>
std::optional<int> allOrNothing(Database& db, const QList<Row>& rows, Wanted wanted, Insert insert,
                                const Journal& journal = {}) {
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return std::nullopt;
    }
    ChangeJournal changes(db, journal.userId);
    int inserted = 0;
    for (const Row& row : rows) {
        if (!wanted(row)) {
            continue;
        }
        // The first refused row ends the batch: the transaction rolls back and nothing of it
        // is stored, so the user can try the same rows again without duplicates.
        if (!insert(row)) {
            return std::nullopt;
        }
        ++inserted;
    }
    const QString details =
        journal.details ? journal.details(inserted) : ChangeJournal::countText(inserted);
    if (!changes.write(journal.kind, details) || !transaction.commit()) {
        return std::nullopt;
    }
    return inserted;
}

}  // namespace BatchInsert
