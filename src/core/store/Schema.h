#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace Schema
