#pragma once

#include <QString>

// The copy in progress of a backup folder: one file of a fixed name, "zb_backup.part", that a
// backup fills and renames into place. While a backup runs it holds an exclusive lock on that
// file (flock), which the system drops when the process ends however it ends; so a part file
// nobody holds is left over from a backup that was killed, and the next backup takes it over.
// The same lock keeps two backups (two copies of the program, or two threads) from writing into
// one folder's part file at once: the second finds the file held and fails.
class BackupPartFile {
public:
    explicit BackupPartFile(const QString& folder);
    // Removes the part file unless it was renamed into place, and drops the lock.
    ~BackupPartFile();
    BackupPartFile(const BackupPartFile&) = delete;
    BackupPartFile& operator=(const BackupPartFile&) = delete;

    // The name of the part file in every backup folder.
    static QString fileName();

    // Takes the part file for this backup: creates it or takes over a stale one (emptied), and
    // removes the stale files of earlier backups that were killed (see removeStaleFiles). False
    // when the folder cannot be written or another backup holds the part file now.
    bool acquire();
    bool isAcquired() const { return m_fd >= 0; }
    // The part file's path, for the copy to write into.
    QString path() const { return m_path; }

    // Renames the finished copy over target (replacing a file of that name). The lock stays
    // until this object goes.
    bool commitAs(const QString& target);

    // True for the names of files that only a backup killed half-way leaves behind: the part
    // file and its journal, the randomly named part files and journals of earlier versions of
    // the program ("zb_" + six letters or digits + ".part"), and the temporary copies of the help
    // file. A finished backup or any other file never matches.
    static bool isStaleName(const QString& name);

private:
    // Removes every file of the folder whose name isStaleName() but the part file itself.
    void removeStaleFiles() const;

    QString m_folder;
    QString m_path;
    int m_fd = -1;
    bool m_committed = false;
};
