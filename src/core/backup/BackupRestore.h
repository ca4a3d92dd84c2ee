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
    bool operator==(const AccountRecords&) const = default;
};

// One backup of the folder, as the list showed it.
struct BackupEntry {
    QString path;
    QString fileName;
    QDateTime time;              // from the name (BackupRetention::timeOfName or timeOfSafetyName)
    bool beforeRestore = false;  // a copy made before a restore (还原前的备份)
    qint64 size = 0;
    QDateTime modified;  // the file's modification time when listed
    // The accounts the list showed for it, once read (readAccounts).
    bool accountsShown = false;
    QList<AccountRecords> accounts;
};

// The backups of the folder (names "zb_" + YYYYMMDD + "_" + HHMMSS + ".brov", and the copies
// made before a restore), newest first, with their sizes. Reads only the folder.
QList<BackupEntry> list(const QString& folder);
// The entry for one file as it is now (its name need not be a backup's).
BackupEntry entryOf(const QString& path);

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
    ForeignTables,       // tables, columns or indexes that are not the program's own
    TriggersOrViews,     // triggers or views, which the program never makes
    Changed,             // the file is not the one listed: size, time or accounts differ
    CopyFailed,          // the private copy beside the ledger could not be made (a full disk)
    SafetyBackupFailed,  // the ledger as it is now could not be backed up first
    Failed,              // the ledger is busy (a lock held, a list still being read)
};
struct Outcome {
    Result result = Result::Failed;
    QString safetyBackupPath;  // the backup of the ledger taken before the restore
};

// Checks the file (read-only): a sound database of the program's own tables only
// (Schema::restorable), still the file listed (its size and modification time, and the accounts
// when the list showed them). Copies it into a private file beside the ledger, where it is checked
// again, put into a rollback journal (a backup in WAL mode would otherwise turn the ledger to WAL)
// and given a new generation (so another copy of the program running on the ledger refuses to
// write until it reloads, see Database::beginTransaction). Then backs the open ledger up into
// backupFolder as the copy before a restore (LedgerBackup::makeBeforeRestore), replaces the
// ledger's content with the private copy's and writes the log entry "还原备份" with the file's
// name as details (when the log is on). The ledger keeps its own journal mode.
Outcome restore(AppContext& context, const BackupEntry& listed, const QString& backupFolder);

// The message the user is shown for a result (empty for Restored).
QString failureText(Result result);

}  // namespace BackupRestore
