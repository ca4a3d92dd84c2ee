#pragma once

#include <QList>

#include <optional>

#include "core/store/Database.h"

// Storing a batch of grid rows all or nothing, for the entry windows' saves.
namespace BatchInsert {

// Calls insert(row) for every row that wanted(row) accepts, inside one transaction. Gives the
// number of rows stored, or nothing when none of the batch is stored: the transaction cannot be
// started (the ledger stays busy past the busy timeout), an insert fails (a full disk, a
// refused row) or the commit fails.
template <typename Row, typename Wanted, typename Insert>
std::optional<int> allOrNothing(Database& db, const QList<Row>& rows, Wanted wanted,
                                Insert insert) {
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return std::nullopt;
    }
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
    if (!transaction.commit()) {
        return std::nullopt;
    }
    return inserted;
}

}  // namespace BatchInsert
