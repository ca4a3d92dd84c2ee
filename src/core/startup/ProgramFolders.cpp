#include "core/startup/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

const QString kData = QStringLiteral("data");
const QString kBackup = QStringLiteral("data_bak");

// The folder of the user's own data files: $XDG_DATA_HOME when it is an absolute path (the XDG
// base directory rules say a relative one is to be ignored), otherwise ~/.local/share.
QString userDataHome() {
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(configured)) {
        return QDir::cleanPath(configured);
    }
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
}

}  // namespace

ProgramFolders::ProgramFolders(QString programDir, QString baseDir, bool installed)
    : m_programDir(std::move(programDir)), m_baseDir(std::move(baseDir)), m_installed(installed) {}

QString ProgramFolders::installedId() {
    // The id the desktop entry, the icon and the metainfo are installed under.
    return QStringLiteral(ORLWEN_APP_ID);
}

QString ProgramFolders::installBinDir() {
    return QStringLiteral(ORLWEN_INSTALL_BINDIR);
}

ProgramFolders ProgramFolders::beside(const QString& programDir) {
    return ProgramFolders(programDir, programDir, false);
}

ProgramFolders ProgramFolders::forExecutable(const QString& executablePath, const QString& binDir) {
    const QFileInfo executable(executablePath);
    const QString programDir = executable.absolutePath();
    // canonicalFilePath() is empty for a path that does not exist.
    const QString realExecutable = executable.canonicalFilePath();
    const QString realBin =
        QDir::isAbsolutePath(binDir) ? QFileInfo(binDir).canonicalFilePath() : QString();
    const bool installed = !realExecutable.isEmpty() && !realBin.isEmpty() &&
                           QFileInfo(realExecutable).absolutePath() == realBin;
    if (!installed) {
        return beside(programDir);
    }
    return ProgramFolders(programDir, userDataHome() + u'/' + installedId(), true);
}

QString ProgramFolders::dataDir() const {
    return m_baseDir + u'/' + kData + u'/';
}

QString ProgramFolders::defaultBackupDir() const {
    return m_baseDir + u'/' + kBackup;
}

QString ProgramFolders::dataFolderName() const {
    return m_installed ? m_baseDir + u'/' + kData : kData;
}

QString ProgramFolders::backupFolderName() const {
    return m_installed ? defaultBackupDir() : kBackup;
}
