#pragma once

#include <QList>
#include <QString>

class Database;

// Deleting records of the list from the ledger.
namespace RecordDeletion {

// Deletes the records of the logged-in ledger in one transaction: all of them or, on any
// failure, none. Records of another ledger are never touched; an imported record's row of the
// import's side table goes with it. Returns false when nothing was deleted because of a failure.
bool deleteRecords(Database& db, int userId, const QList<qint64>& ids);

// The operation-log details of a deletion: "共删除了n个记录".
QString logDetails(int count);

}  // namespace RecordDeletion
