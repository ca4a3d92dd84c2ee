#include "core/common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t kOwnerOnlyMask = S_IRWXG | S_IRWXO;

// Takes the group and other bits from the file or folder at path, through a descriptor. Without
// followLink a final symbolic link is not opened, so a link placed inside the folder between the
// listing and the change is never followed to a file elsewhere.
void tightenEntry(const QByteArray& path, bool followLink) {
    const int fd =
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) &&
        (info.st_mode & kOwnerOnlyMask) != 0) {
        ::fchmod(fd, info.st_mode & 07777 & ~kOwnerOnlyMask);
    }
    ::close(fd);
}

}  // namespace

mode_t restrictNewFiles() {
    return ::umask(kOwnerOnlyMask);
}

bool makeFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir()) {
        return true;
    }
    // Each missing level from the top, made 0700 (the umask can only take bits away from that).
    QStringList missing;
    for (QString level = clean; !QFileInfo(level).exists(); level = QFileInfo(level).path()) {
        missing.prepend(level);
        if (level == QFileInfo(level).path()) {
            break;  // the root
        }
    }
    for (const QString& level : missing) {
        if (::mkdir(QFile::encodeName(level).constData(), S_IRWXU) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return QFileInfo(clean).isDir();
}

void tighten(const QString& folder) {
    QDir dir(folder);
    if (!QFileInfo(folder).isDir()) {
        return;
    }
    // The folder itself may be a link the user made to where the data really lies.
    tightenEntry(QFile::encodeName(dir.absolutePath()), true);
    // Regular files and folders only: no devices, pipes or sockets are opened.
    const QStringList names = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                                            QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        tightenEntry(QFile::encodeName(dir.absoluteFilePath(name)), false);
    }
}

}  // namespace PrivateFiles
