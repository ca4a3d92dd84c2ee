#pragma once

#include <QString>
#include <QTemporaryFile>

#include <functional>

class QIODevice;

// Writes a file by replacing it whole: the bytes go to a temporary file in the target's folder,
// which commit() renames over the target. Until then the earlier file at the path is untouched;
// a write, a rename that fails or a replacement that is never committed leaves it as it was and
// removes the temporary file. A new file is readable and writable by its owner only (0600,
// whatever the umask); a replaced file keeps the permissions it had.
class FileReplacement {
public:
    // Moves the file at from over the file at to; true on success.
    using Rename = std::function<bool(const QString& from, const QString& to)>;

    // rename: how the finished file is moved into place (the file system's own rename when
    // empty).
    explicit FileReplacement(QString path, Rename rename = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file; false when the folder does not exist or cannot be written.
    bool open();
    // The temporary file, open for writing after a successful open().
    QIODevice& device() { return m_temp; }
    // Flushes and closes the temporary file and renames it over the target. False (and the
    // temporary file removed) when a write had failed or the rename fails.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

    // The file system's rename, replacing an existing target.
    static bool renameReplacing(const QString& from, const QString& to);

private:
    QString m_path;
    Rename m_rename;
    QTemporaryFile m_temp;
    bool m_done = false;
};
