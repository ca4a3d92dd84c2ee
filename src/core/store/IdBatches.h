#pragma once

#include <QList>
#include <QString>

class Database;

// Statements that name many records by id: "<prefix> (?, ?, …)" run with the account and the
// ids bound, at most kIdsPerStatement ids a statement (well below SQLite's limit of bound
// values). The caller holds the transaction, so a batch lands whole or not at all.
namespace IdBatches {

inline constexpr int kIdsPerStatement = 500;

// prefix ends before the parenthesis, e.g. "delete from main_brov where userid = ? and id in";
// the number of rows changed is added to changedRows. False at the first statement that fails.
bool execute(Database& db, const QString& prefix, int userId, const QList<qint64>& ids,
             int* changedRows = nullptr);

}  // namespace IdBatches
