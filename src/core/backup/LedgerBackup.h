#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class Database;
class ProgramFolders;

// The automatic backup of the ledger database taken when the main window's close button is
// clicked (and when the desktop session ends): a consistent copy made from the open connection,
// plus a help file that tells the user how to put a backup back.
namespace LedgerBackup {

// "zb_" + YYYYMMDD + "_" + HHMMSS + ".brov" of the local time now.
QString fileName(const QDateTime& now);

// The name of the copy of the ledger made before a restore: fileName(now) with
// "_before_restore" before ".brov". The restore list shows it as 还原前的备份; the kept backups
// never count it.
QString safetyFileName(const QDateTime& now);

// The name of the help file written beside the backups.
QString helpFileName();
// The help file's bytes: GB18030, lines separated by CR LF, no final line break, ending with
// the maker's web site address and "（Tesmor）". The data folder and the default backup folder
// are named as the folders give their names ("data" and "data_bak" beside the program).
QByteArray helpFileBytes(const ProgramFolders& folders);

// The backup folder for the 备份位置 setting: the setting itself, or the default backup folder
// when it is empty (never the filesystem root).
QString folderFor(const QString& configured, const QString& defaultFolder);

struct Outcome {
    bool ok = false;
    QString backupPath;  // the finished backup; empty when no backup was made
    // The copy was byte for byte the folder's newest backup (nothing changed since): no new file
    // was kept, and backupPath is that newest backup.
    bool sameAsNewest = false;
};

// The share of the copy done, 0 to 100, after each step of it; called on the thread that makes
// the backup.
using Progress = std::function<void(int percent)>;

// Makes the folder (with all its parents) when it is missing, takes the folder's part file
// (BackupPartFile: removing what backups killed earlier left behind), copies the open ledger into
// it step by step and renames it into place as fileName(now), replacing a backup of the same
// second, then rewrites the help file for the folders (through a temporary file). A failure
// leaves no partly written file in the folder: neither a part file nor a backup under its final
// name. A kill at any point leaves at most one such file, which the next backup removes. A copy
// identical to the folder's newest backup is not kept (see Outcome::sameAsNewest), so backups of
// a ledger that did not change never push older ones out of the kept number.
Outcome make(Database& ledgerDb, const QString& folder, const QDateTime& now,
             const ProgramFolders& folders, const Progress& progress = {});
// The same for the copy made before a restore, named safetyFileName(now) and always kept.
Outcome makeBeforeRestore(Database& ledgerDb, const QString& folder, const QDateTime& now,
                          const ProgramFolders& folders);

}  // namespace LedgerBackup
