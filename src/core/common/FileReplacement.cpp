#include "core/common/FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

FileReplacement::FileReplacement(QString path, Rename rename)
    : m_path(std::move(path)), m_rename(std::move(rename)) {
    if (!m_rename) {
        m_rename = &FileReplacement::renameReplacing;
    }
    // A hidden name beside the target, so the rename stays inside one file system.
    const QFileInfo target(m_path);
    m_temp.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
}

FileReplacement::~FileReplacement() {
    if (!m_done) {
        discard();
    }
}

bool FileReplacement::open() {
    m_done = false;
    return m_temp.open();
}

bool FileReplacement::commit() {
    if (!m_temp.isOpen()) {
        discard();
        return false;
    }
    const bool written = m_temp.flush() && m_temp.error() == QFileDevice::NoError;
    m_temp.close();
    if (!written) {
        discard();
        return false;
    }
    // A temporary file is made readable and writable by its owner only, and a new file stays
    // so (the ledger's exports and backups are the user's own); a replaced file keeps the
    // permissions it had.
    const QFileInfo old(m_path);
    if (old.exists()) {
        m_temp.setPermissions(old.permissions());
    }
    if (!m_rename(m_temp.fileName(), m_path)) {
        discard();
        return false;
    }
    // The temporary name is gone now; nothing is left to remove.
    m_temp.setAutoRemove(false);
    m_done = true;
    return true;
}

void FileReplacement::discard() {
    m_temp.close();
    if (!m_temp.fileName().isEmpty()) {
        m_temp.remove();
    }
    m_done = true;
}

bool FileReplacement::renameReplacing(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
