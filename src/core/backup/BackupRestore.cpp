/*
 * Lists the backups of a folder, counts the records per account in one of them, and replaces the
 * open ledger's content with a chosen one. A restore runs through gates in a fixed order: open,
 * integrity check, ledger check, safety backup, replacement. Each gate returns its own result on
 * failure, and the ledger's content is replaced only at the last one. The result then selects the
 * message for the user.
 */
#include "core/backup/BackupRestore.h"

#include <QDir>
#include <QFileInfo>

#include "core/backup/BackupRetention.h"
#include "core/backup/LedgerBackup.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"

QList<BackupRestore::BackupEntry> BackupRestore::list(const QString& folder) {
    QList<BackupEntry> entries;
    const QDir dir(folder);
    for (const QString& name : BackupRetention::backupNames(folder)) {
        BackupEntry entry;
        entry.path = dir.filePath(name);
        entry.fileName = name;
        entry.time = BackupRetention::timeOfName(name);
        // The size is read after the names were listed, so a file removed in between shows as 0
        // bytes.
        entry.size = QFileInfo(entry.path).size();
        entries << entry;
    }
    return entries;
}

BackupRestore::AccountsRead BackupRestore::readAccounts(const QString& path) {
    AccountsRead read;
    Database backup;
    if (!backup.openReadOnly(path) || !Schema::isLedger(backup)) {
        return read;
    }
    // The counts are grouped first and then left-joined, so an account without records still gives
    // a row, with coalesce turning its missing count into 0.
    RecordSet rs = backup.query(
        QStringLiteral("select a.name, coalesce(c.n, 0) from admin_brov a left join "
                       "(select userid, count(*) as n from main_brov group by userid) c "
                       "on c.userid = a.id order by a.id"));
    while (rs.next()) {
        read.accounts << AccountRecords{rs.textAt(0), rs.integerAt(1)};
    }
    // A query that breaks off midway leaves the rows read so far in accounts, so callers must look
    // at ok before using them.
    read.ok = !rs.failed();
    return read;
}

BackupRestore::Outcome BackupRestore::restore(AppContext& context, const QString& backupPath,
                                              const QString& backupFolder) {
    Outcome outcome;
    // The file stays open from the check to the copy: the copy reads what was checked, also if
    // the safety backup below should take the same name.
    Database backup;
    if (!backup.openReadOnly(backupPath)) {
        // A database file too damaged to open is still a damaged backup.
        outcome.result =
            Database::hasDatabaseHeader(backupPath) ? Result::Damaged : Result::NotALedger;
        return outcome;
    }
    switch (backup.checkIntegrity(Database::CheckDepth::Full)) {
        case Database::Integrity::Sound:
            break;
        case Database::Integrity::Damaged:
            outcome.result = Result::Damaged;
            return outcome;
        // A busy file says nothing about its condition, so it is reported as Failed, which asks
        // the user to try again, and not as Damaged.
        case Database::Integrity::Busy:
            outcome.result = Result::Failed;
            return outcome;
    }
    if (!Schema::isStartedLedger(backup)) {
        outcome.result = Result::NotALedger;
        return outcome;
    }

    const LedgerBackup::Outcome safety =
        LedgerBackup::make(context.ledgerDb(), backupFolder, context.now(), context.folders());
    // Only a missing backup stops the restore. LedgerBackup::make also reports whether the help
    // file was written, and a failure there still leaves a usable backup.
    if (safety.backupPath.isEmpty()) {
        outcome.result = Result::SafetyBackupFailed;
        return outcome;
    }
    // Set before the replacement, so a Failed result from the step below still carries the path of
    // the safety backup.
    outcome.safetyBackupPath = safety.backupPath;
    if (!context.ledgerDb().replaceContentWith(backup)) {
        outcome.result = Result::Failed;
        return outcome;
    }
    outcome.result = Result::Restored;
    writeLogEntry(context, QStringLiteral("还原备份"), QFileInfo(backupPath).fileName());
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
        case Result::SafetyBackupFailed:
            return QStringLiteral(
                "还原前备份当前账本失败，请检查备份位置是否可以写入！当前账本没有任何改动。");
        case Result::Failed:
            return QStringLiteral(
                "账本正在使用中，还原没有完成！当前账本没有任何改动，请稍后再试。");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new Result lacks a text.
    return {};
}
