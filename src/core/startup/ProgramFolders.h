#pragma once

#include <QString>

// Where a copy of the program keeps its files. A copy whose executable lies in the bin folder of
// the install prefix it was built for (a package's /usr/bin) is installed: its folders are under
// $XDG_DATA_HOME/<id>, since a system folder is not the user's to write in. Every other copy (a
// build folder, an unpacked folder, a USB stick) keeps them beside itself, so a data folder
// moves in with the program folder unchanged.
class ProgramFolders {
public:
    // The folder name under $XDG_DATA_HOME of an installed copy (also the id of its desktop
    // files).
    static QString installedId();
    // The bin folder of the install prefix this program was built for (absolute).
    static QString installBinDir();

    // A copy that keeps its files beside itself in programDir (without a trailing "/").
    static ProgramFolders beside(const QString& programDir);
    // The folders of the copy whose executable is executablePath. It is installed when the real
    // folder of the executable is the real folder binDir (symbolic links resolved on both; an
    // executable or a bin folder that does not exist, or a relative binDir, is never
    // installed); then its base folder
    // is $XDG_DATA_HOME/<id>, or ~/.local/share/<id> when XDG_DATA_HOME is unset or not an
    // absolute path. Write permission plays no part: root can write anywhere.
    static ProgramFolders forExecutable(const QString& executablePath,
                                        const QString& binDir = installBinDir());

    bool installed() const { return m_installed; }
    // The folder of the executable, without a trailing "/".
    const QString& programDir() const { return m_programDir; }
    // The folder that holds data, data_bak and XLS: the program folder, or the per-user folder
    // of an installed copy. No trailing "/".
    const QString& baseDir() const { return m_baseDir; }
    // The data folder, with a trailing "/".
    QString dataDir() const;
    // The default backup folder (an empty 备份位置): data_bak in the base folder.
    QString defaultBackupDir() const;

    // The data folder and the default backup folder as texts for the user name them: "data" and
    // "data_bak" beside the program, where the user finds them; the full paths of an installed
    // copy, whose folders the user would not find by these names alone.
    QString dataFolderName() const;
    QString backupFolderName() const;

private:
    ProgramFolders(QString programDir, QString baseDir, bool installed);

    QString m_programDir;
    QString m_baseDir;
    bool m_installed = false;
};
