#include "core/backup/BackupRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/backup/BackupRetention.h"
#include "core/backup/LedgerBackup.h"
#include "core/budget/BudgetStore.h"
#include "core/history/ChangeJournal.h"
#include "core/import/ImportLedger.h"
#include "core/oplog/OperationLog.h"
#include "core/schedule/ScheduleStore.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"

namespace {

// The accounts of an open ledger with their numbers of records, in the order of their ids.
BackupRestore::AccountsRead accountsOf(Database& db) {
    BackupRestore::AccountsRead read;
    RecordSet rs =
        db.query(QStringLiteral("select a.name, coalesce(c.n, 0) from admin_brov a left join "
                                "(select userid, count(*) as n from main_brov group by userid) c "
                                "on c.userid = a.id order by a.id"));
    while (rs.next()) {
        read.accounts << BackupRestore::AccountRecords{rs.textAt(0), rs.integerAt(1)};
    }
    read.ok = !rs.failed();
    return read;
}

// The file is still the one listed: same size and modification time (a fresh look at the file,
// nothing cached).
bool stillAsListed(const BackupRestore::BackupEntry& listed) {
    const QFileInfo now(listed.path);
    return now.isFile() && now.size() == listed.size && now.lastModified() == listed.modified;
}

BackupRestore::Result resultOf(Schema::Restorable restorable) {
    switch (restorable) {
        case Schema::Restorable::Yes:
            return BackupRestore::Result::Restored;
        case Schema::Restorable::ForeignTables:
            return BackupRestore::Result::ForeignTables;
        case Schema::Restorable::TriggersOrViews:
            return BackupRestore::Result::TriggersOrViews;
    }
    return BackupRestore::Result::ForeignTables;
}

// The private copy of the chosen backup, beside the ledger: readable by the owner only, removed
// with the files SQLite may have put beside it. While a restore uses it, it holds an exclusive
// lock on it (flock, dropped by the system however the process ends), so the copies that restores
// killed half-way left behind are known by nobody holding them and go at the next restore.
class PrivateCopy {
public:
    explicit PrivateCopy(const QString& folder) {
        removeStale(folder);
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("zb_restore_XXXXXX.part")));
        file.setAutoRemove(false);
        if (!file.open()) {
            return;
        }
        const QString path = file.fileName();
        m_lock = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        // Another copy's restore clearing stale copies may take the new file between its making
        // and the lock, and remove it: the copy is ours only when the lock is taken and the
        // name still names the file locked.
        struct stat locked {};
        struct stat named {};
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0 ||
            ::fstat(m_lock, &locked) != 0 ||
            ::stat(QFile::encodeName(path).constData(), &named) != 0 ||
            locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) {
            if (m_lock < 0) {
                QFile::remove(path);  // made here and never locked: it goes now
            }
            return;  // no path: the restore reports that no private copy could be made
        }
        m_path = path;
    }
    ~PrivateCopy() {
        db.close();
        if (!m_path.isEmpty()) {
            removeWithCompanions(m_path);
        }
        if (m_lock >= 0) {
            ::close(m_lock);
        }
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    const QString& path() const { return m_path; }
    Database db;

private:
    static void removeWithCompanions(const QString& path) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            QFile::remove(path + QString::fromLatin1(suffix));
        }
    }
    // Removes the private copies nobody holds (a restore of another copy of the program running
    // now holds its own).
    static void removeStale(const QString& folder) {
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("zb_restore_??????.part")}, QDir::Files)) {
            const QString path = dir.filePath(name);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                removeWithCompanions(path);
            }
            ::close(fd);
        }
    }

    QString m_path;
    int m_lock = -1;
};

// Puts the copy into a rollback journal and gives it a new generation. A backup into the ledger
// takes the header of its source: in WAL mode the ledger would turn to WAL at its next read.
bool prepareCopy(Database& copy, int ledgerGeneration) {
    {
        RecordSet mode = copy.query(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (!mode.next() ||
            mode.textAt(0).compare(QStringLiteral("delete"), Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return copy.setGeneration(Database::newGeneration(ledgerGeneration));
}

}  // namespace

BackupRestore::BackupEntry BackupRestore::entryOf(const QString& path) {
    const QFileInfo info(path);
    BackupEntry entry;
    entry.path = path;
    entry.fileName = info.fileName();
    entry.time = BackupRetention::timeOfName(entry.fileName);
    if (!entry.time.isValid()) {
        entry.time = BackupRetention::timeOfSafetyName(entry.fileName);
        entry.beforeRestore = entry.time.isValid();
    }
    entry.size = info.size();
    entry.modified = info.lastModified();
    return entry;
}

QList<BackupRestore::BackupEntry> BackupRestore::list(const QString& folder) {
    QList<BackupEntry> entries;
    const QDir dir(folder);
    for (const QStringList& names :
         {BackupRetention::backupNames(folder), BackupRetention::safetyNames(folder)}) {
        for (const QString& name : names) {
            entries << entryOf(dir.filePath(name));
        }
    }
    // Newest first; of one second, the backup before the copy made before a restore.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BackupEntry& a, const BackupEntry& b) { return a.time > b.time; });
    return entries;
}

BackupRestore::AccountsRead BackupRestore::readAccounts(const QString& path) {
    Database backup;
    if (!backup.openReadOnly(path) || !Schema::isLedger(backup)) {
        return {};
    }
    return accountsOf(backup);
}

BackupRestore::Outcome BackupRestore::restore(AppContext& context, const BackupEntry& listed,
                                              const QString& backupFolder) {
    Outcome outcome;
    const QString& backupPath = listed.path;
    if (!QFileInfo(backupPath).isFile()) {
        outcome.result = Result::NotALedger;
        return outcome;
    }
    Database backup;
    if (!backup.openReadOnly(backupPath)) {
        // A database file too damaged to open is still a damaged backup.
        outcome.result =
            Database::hasDatabaseHeader(backupPath) ? Result::Damaged : Result::NotALedger;
        return outcome;
    }
    // Checked once the file is open: a file put in its place before the opening differs now.
    if (!stillAsListed(listed)) {
        outcome.result = Result::Changed;
        return outcome;
    }
    switch (backup.checkIntegrity(Database::CheckDepth::Full)) {
        case Database::Integrity::Sound:
            break;
        case Database::Integrity::Damaged:
            outcome.result = Result::Damaged;
            return outcome;
        case Database::Integrity::Busy:
            outcome.result = Result::Failed;
            return outcome;
    }
    if (!Schema::isStartedLedger(backup)) {
        outcome.result = Result::NotALedger;
        return outcome;
    }
    const QStringList sideTables = QStringList{ImportLedger::kTable, ScheduleStore::kTable,
                                               ScheduleStore::kDoneTable, BudgetStore::kTable} +
                                   ChangeJournal::sideTables();
    outcome.result = resultOf(Schema::restorable(backup, sideTables));
    if (outcome.result != Result::Restored) {
        return outcome;
    }

    // What is restored is a private copy, checked again: nobody can change it between the checks
    // and the restore, and it can be brought into the ledger's journal mode.
    PrivateCopy copy(context.dataDir());
    outcome.result = Result::CopyFailed;
    if (copy.path().isEmpty() || !backup.backupTo(copy.path())) {
        return outcome;
    }
    backup.close();
    if (!copy.db.open(copy.path(), false)) {
        return outcome;
    }
    const AccountsRead accounts = accountsOf(copy.db);
    if (!stillAsListed(listed) || !accounts.ok ||
        (listed.accountsShown && accounts.accounts != listed.accounts)) {
        outcome.result = Result::Changed;
        return outcome;
    }
    if (!Schema::isStartedLedger(copy.db)) {
        outcome.result = Result::NotALedger;
        return outcome;
    }
    outcome.result = resultOf(Schema::restorable(copy.db, sideTables));
    if (outcome.result != Result::Restored) {
        return outcome;
    }
    outcome.result = Result::CopyFailed;
    if (!prepareCopy(copy.db, context.ledgerDb().generation())) {
        return outcome;
    }
    outcome.result = Result::Failed;

    const LedgerBackup::Outcome safety = LedgerBackup::makeBeforeRestore(
        context.ledgerDb(), backupFolder, context.now(), context.folders());
    if (safety.backupPath.isEmpty()) {
        outcome.result = Result::SafetyBackupFailed;
        return outcome;
    }
    outcome.safetyBackupPath = safety.backupPath;
    if (!context.ledgerDb().replaceContentWith(copy.db)) {
        return outcome;
    }
    outcome.result = Result::Restored;
    writeLogEntry(context, QStringLiteral("还原备份"), listed.fileName);
    return outcome;
}

QString BackupRestore::failureText(Result result) {
    switch (result) {
        case Result::Restored:
            return {};
        case Result::NotALedger:
            return QStringLiteral("所选文件不是本软件的账本备份，无法还原！");
        case Result::Damaged:
            return QStringLiteral("所选备份文件已损坏，无法还原！当前账本没有任何改动。");
        case Result::ForeignTables:
            return QStringLiteral(
                "所选备份文件的表结构与本软件的账本不同，无法还原！当前账本没有任何改动。");
        case Result::TriggersOrViews:
            return QStringLiteral(
                "所选备份文件含有触发器或视图，不是本软件的账本备份，无法还原！当前账本没有任何改动"
                "。");
        case Result::Changed:
            return QStringLiteral(
                "所选备份文件在列出后已被改动或替换，没有还原！请重新打开还原窗口"
                "后再试，当前账本没有任何改动。");
        case Result::CopyFailed:
            return QStringLiteral(
                "无法在数据文件夹中准备还原，请检查磁盘空间是否足够！当前账本"
                "没有任何改动。");
        case Result::SafetyBackupFailed:
            return QStringLiteral(
                "还原前备份当前账本失败，请检查备份位置是否可以写入！当前账本没有任何改动。");
        case Result::Failed:
            return QStringLiteral(
                "账本正在使用中，还原没有完成！当前账本没有任何改动，请稍后再试。");
    }
    return {};
}
