#include "core/backup/BackupPartFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/backup/LedgerBackup.h"
#include "core/common/FileReplacement.h"

namespace {

// A backup holds the whole ledger: readable by its owner only, also when the folder is shared.
constexpr mode_t kPartFileMode = 0600;

const QString& journalSuffix() {
    static const QString suffix = QStringLiteral("-journal");
    return suffix;
}

}  // namespace

BackupPartFile::BackupPartFile(const QString& folder)
    : m_folder(folder), m_path(QDir(folder).filePath(fileName())) {}

BackupPartFile::~BackupPartFile() {
    if (m_fd < 0) {
        return;
    }
    if (!m_committed) {
        // Still held by this backup, so the name is this backup's file.
        QFile::remove(m_path);
    }
    ::close(m_fd);  // drops the lock
}

QString BackupPartFile::fileName() {
    return QStringLiteral("zb_backup.part");
}

bool BackupPartFile::isStaleName(const QString& name) {
    static const QRegularExpression olderPart(QStringLiteral("^zb_[A-Za-z0-9]{6}\\.part$"));
    static const QRegularExpression helpCopy(
        QStringLiteral("^\\.") + QRegularExpression::escape(LedgerBackup::helpFileName()) +
        QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QString base = name;
    if (base.endsWith(journalSuffix())) {
        base.chop(journalSuffix().size());
    }
    return base == fileName() || olderPart.match(base).hasMatch() ||
           (base == name && helpCopy.match(name).hasMatch());
}

bool BackupPartFile::acquire() {
    if (m_fd >= 0) {
        return true;
    }
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, kPartFileMode);
    if (fd < 0) {
        return false;
    }
    // Another backup of this folder running now holds the lock: its file is not stale. A file
    // system without locks (some network and FUSE file systems) still gets its backups, only
    // without the guard against two at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    // The file may have been renamed into place by the backup that held it between the open and
    // the lock: then the name is another file now and this one is a finished backup.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || ::stat(path.constData(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino || ::ftruncate(fd, 0) != 0 ||
        ::fchmod(fd, kPartFileMode) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    removeStaleFiles();
    return true;
}

bool BackupPartFile::commitAs(const QString& target) {
    if (m_fd < 0 || m_committed) {
        return false;
    }
    m_committed = FileReplacement::renameReplacing(m_path, target);
    return m_committed;
}

void BackupPartFile::removeStaleFiles() const {
    const QDir dir(m_folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name != fileName() && isStaleName(name)) {
            // A file that cannot be removed stays; the backup goes on.
            QFile::remove(dir.filePath(name));
        }
    }
}
