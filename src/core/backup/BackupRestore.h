#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class AppContext;

// Putting a backup back: the backups of the backup folder as a list, and the restore of one into
// the open ledger. The file is checked whole first; the ledger as it is now is backed up before it
// is replaced; the replacement goes through SQLite's online backup into the open connection (no
// file is copied over an open database), so it lands whole or not at all.
namespace BackupRestore {

// The records of one account of a backup.
struct AccountRecords {
    QString name;
    qint64 records = 0;
};

// One backup of the folder.
struct BackupEntry {
    QString path;
    QString fileName;
    QDateTime time;  // from the name (BackupRetention::timeOfName)
    qint64 size = 0;
};

// The backups of the folder (names "zb_" + YYYYMMDD + "_" + HHMMSS + ".brov"), newest first, with
// their sizes. Reads only the folder.
QList<BackupEntry> list(const QString& folder);

// The accounts of a backup file with their numbers of records, in the order of their ids; read
// from the file opened read-only. ok is false when the file cannot be read as a ledger.
struct AccountsRead {
    bool ok = false;
    QList<AccountRecords> accounts;
};
AccountsRead readAccounts(const QString& path);

// What a restore did. Anything but Restored left the ledger as it was.
enum class Result {
    Restored,
    NotALedger,          // not a database, or without the ledger's five tables and columns
    Damaged,             // PRAGMA integrity_check found faults, or the file could not be read
    SafetyBackupFailed,  // the ledger as it is now could not be backed up first
    Failed,              // the ledger is busy (a lock held, a list still being read)
};
struct Outcome {
    Result result = Result::Failed;
    QString safetyBackupPath;  // the backup of the ledger taken before the restore
};

// Checks the file (read-only), backs the open ledger up into backupFolder as a backup of now
// (without removing older backups), then replaces the ledger's content with the file's and writes
// the log entry "还原备份" with the file's name as details (when the log is on).
Outcome restore(AppContext& context, const QString& backupPath, const QString& backupFolder);

// The message the user is shown for a result (empty for Restored).
QString failureText(Result result);

}  // namespace BackupRestore
