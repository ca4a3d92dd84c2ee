#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The permission bits of a file or folder (a symbolic link itself, not its target); -1 when it
// does not exist.
inline int fileMode(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return -1;
    }
    return static_cast<int>(info.st_mode & 07777);
}

// Sets the permission bits; false when that fails.
inline bool setFileMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// Sets the process's umask for the life of the object (the desktop's common 022 in tests), then
// puts the one before back, whatever the code under test set meanwhile.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};
