/*
 * Checks where the program keeps its data for a given executable path and bin folder, and that
 * start-up and close really use those places. Layout builds a throwaway tree of programs, copies
 * and links, and ScopedEnv points XDG_DATA_HOME and HOME into it, so the expected paths stay
 * inside that tree. The first tests compare the paths ProgramFolders returns; the later ones hand
 * the same object to AppContext, run Startup and close the session, then look at the files, texts
 * and modes on disk. The environment must be set before the folders are computed, and the layout
 * must outlive all that uses it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/backup/LedgerBackup.h"
#include "core/startup/AppContext.h"
#include "core/startup/ProgramFolders.h"
#include "core/startup/Startup.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "support/FileModes.h"
#include "support/SessionClose.h"

namespace {

// Forms the last part of the base folder under the data home, as in share/com.tesmor.OrlwenLedger.
const QString kId = QStringLiteral("com.tesmor.OrlwenLedger");

// Sets an environment variable (unsets it for a null value) for the life of the object, then
// puts the old state back.
class ScopedEnv {
public:
    // The initialisers save the old state before the body changes it. A null value and an empty
    // one differ here: QString() unsets the variable, while "" leaves it set but empty, and the
    // fallback test relies on both.
    ScopedEnv(const char* name, const QString& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toUtf8());
        }
    }
    // m_wasSet tells a variable that was set but empty from one that was absent, so neither turns
    // into the other on restore.
    ~ScopedEnv() {
        if (m_wasSet) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// A temporary folder with an install prefix whose bin folder holds the program, the same program
// copied to another folder, links to both, and a folder for the user's data files.
class Layout {
public:
    // The order matters: folders first, because the files are written into them, then the links to
    // what now exists. Failures are not reported here, since gtest's ASSERT macros cannot be used
    // in a constructor; tests ask ready() instead.
    Layout() {
        for (const char* folder : {"prefix/bin/sub", "elsewhere", "share", "home"}) {
            QDir().mkpath(path(folder));
        }
        for (const char* file : {"prefix/bin/orlwen-ledger", "prefix/bin/sub/orlwen-ledger",
                                 "elsewhere/orlwen-ledger"}) {
            // The literal is split because E is a hex digit: written in one piece, the escape
            // would read on past 7f.
            writeFileBytes(path(file),
                           "\x7f"
                           "ELF");
        }
        // QFile::link takes the target first and the new link's name second.
        QFile::link(path("prefix/bin"), path("binlink"));
        QFile::link(path("prefix/bin/orlwen-ledger"), path("elsewhere/linked-ledger"));
    }
    bool ready() const {
        return QFileInfo(path("binlink")).isSymLink() &&
               QFileInfo::exists(path("elsewhere/orlwen-ledger"));
    }
    QString path(const char* relative) const {
        return m_root.path() + u'/' + QString::fromUtf8(relative);
    }
    QString binDir() const { return path("prefix/bin"); }

private:
    // Created before the constructor body runs, so path() already works there, and removed with
    // its contents when the Layout is destroyed.
    QTemporaryDir m_root{QStringLiteral("/tmp/orlwen-test-XXXXXX")};
};

}  // namespace

TEST(ProgramFolders, TheBinFolderIsAnAbsolutePath) {
    EXPECT_TRUE(QDir::isAbsolutePath(ProgramFolders::installBinDir()))
        << ProgramFolders::installBinDir().toStdString();
}

// Installed means: the real folder of the executable is the real bin folder.
TEST(ProgramFolders, InstalledWhenTheExecutableReallyLiesInTheBinFolder) {
    Layout layout;
    ASSERT_TRUE(layout.ready());
    const ScopedEnv dataHome("XDG_DATA_HOME", layout.path("share"));
    const QString installedBase = layout.path("share") + u'/' + kId;
    // The rows compare real locations, not spelling. Links on either side still count as
    // installed, while a copy, a subfolder of bin, a missing executable or a missing bin folder
    // does not.
    const struct {
        const char* executable;
        const char* binDir;
        bool installed;
    } cases[] = {
        {"prefix/bin/orlwen-ledger", "prefix/bin", true},
        {"prefix/bin/../bin/orlwen-ledger", "prefix/bin", true},
        {"binlink/orlwen-ledger", "prefix/bin", true},     // the folder is a link to bin
        {"prefix/bin/orlwen-ledger", "binlink", true},     // bin is a link to the folder
        {"elsewhere/linked-ledger", "prefix/bin", true},   // a link to the installed program
        {"elsewhere/orlwen-ledger", "prefix/bin", false},  // a copy
        {"prefix/bin/sub/orlwen-ledger", "prefix/bin", false},
        {"prefix/bin/missing-ledger", "prefix/bin", false},
        {"prefix/bin/orlwen-ledger", "prefix/nothing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.executable) + " in " + c.binDir);
        const QString executable = layout.path(c.executable);
        const ProgramFolders folders =
            ProgramFolders::forExecutable(executable, layout.path(c.binDir));
        // absolutePath() leaves links unresolved. For elsewhere/linked-ledger the program folder
        // therefore stays "elsewhere", although the program counts as installed and its base is
        // under share.
        const QString programDir = QFileInfo(executable).absolutePath();
        const QString base = c.installed ? installedBase : programDir;
        EXPECT_EQ(folders.installed(), c.installed);
        EXPECT_EQ(folders.programDir(), programDir);
        // The data folder ends with a slash, so file names can be appended directly; the backup
        // folder does not.
        EXPECT_EQ(folders.dataDir(), base + QStringLiteral("/data/"));
        EXPECT_EQ(folders.defaultBackupDir(), base + QStringLiteral("/data_bak"));
        // The folder names are full paths for an installed program, and just "data" and "data_bak"
        // for one that keeps them beside itself.
        EXPECT_EQ(folders.dataFolderName(),
                  c.installed ? base + QStringLiteral("/data") : QStringLiteral("data"));
        EXPECT_EQ(folders.backupFolderName(),
                  c.installed ? base + QStringLiteral("/data_bak") : QStringLiteral("data_bak"));
    }
}

// XDG_DATA_HOME counts only as an absolute path; otherwise ~/.local/share.
TEST(ProgramFolders, DataHomeFallsBackToLocalShare) {
    Layout layout;
    ASSERT_TRUE(layout.ready());
    // Moves the fallback ~/.local/share into the temporary tree, away from the real home of
    // whoever runs the test.
    const ScopedEnv home("HOME", layout.path("home"));
    const QString localShare = layout.path("home") + QStringLiteral("/.local/share/") + kId;
    // Unset, empty and relative values all give the fallback. The last row ends in a slash and
    // must still give share/<id> with a single slash between.
    const struct {
        QString dataHome;  // null: unset
        QString base;
    } cases[] = {
        {QString(), localShare},
        {QStringLiteral(""), localShare},
        {QStringLiteral("relative/share"), localShare},
        {layout.path("share") + u'/', layout.path("share") + u'/' + kId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataHome.isNull() ? std::string("unset") : c.dataHome.toStdString());
        // Lives for one round, so the outer value is back before the next case sets its own.
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        const ProgramFolders folders =
            ProgramFolders::forExecutable(layout.path("prefix/bin/orlwen-ledger"), layout.binDir());
        EXPECT_EQ(folders.baseDir(), c.base);
    }
}

// The start-up makes the ledger in the chosen data folder and nowhere else; the backup at the
// close lands in the chosen default folder with a help file that names the folders used.
TEST(ProgramFolders, StartUpAndBackupUseTheChosenFolders) {
    Layout layout;
    ASSERT_TRUE(layout.ready());
    const ScopedEnv dataHome("XDG_DATA_HOME", layout.path("share"));
    const QString installedBase = layout.path("share") + u'/' + kId;
    const struct {
        const char* executable;
        QString base;
        QString dataName;
        QString backupName;
    } cases[] = {
        {"prefix/bin/orlwen-ledger", installedBase, installedBase + QStringLiteral("/data"),
         installedBase + QStringLiteral("/data_bak")},
        {"elsewhere/orlwen-ledger", layout.path("elsewhere"), QStringLiteral("data"),
         QStringLiteral("data_bak")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        const QString executable = layout.path(c.executable);
        AppContext context(ProgramFolders::forExecutable(executable, layout.binDir()));
        ASSERT_EQ(Startup::run(context, executable), Startup::Result::Ok);
        EXPECT_TRUE(QFileInfo::exists(c.base + QStringLiteral("/data/zb.brov")));
        // Holds for both rows: the installed program writes under share, the copy under elsewhere,
        // and neither puts data into bin.
        EXPECT_FALSE(QFileInfo::exists(layout.path("prefix/bin/data")));

        // Without this switch the close below could not be relied on to make a backup.
        context.settings().backupOnClose = QStringLiteral("是");
        const MainWindowClose::Outcome outcome = closeAsTheProgramDoes(context);
        EXPECT_FALSE(outcome.backupFailed);
        EXPECT_EQ(QFileInfo(outcome.backupPath).path(), c.base + QStringLiteral("/data_bak"));
        // The help file is GB18030 text, so it is decoded before its sentences are compared. Each
        // expected sentence embeds the folder name, a full path for the installed row and the bare
        // name for the copy.
        const QString help = fromGb18030(
            readFileBytes(c.base + QStringLiteral("/data_bak/") + LedgerBackup::helpFileName()));
        EXPECT_TRUE(help.contains(QStringLiteral("2、把") + c.dataName +
                                  QStringLiteral("文件夹中的zb.brov文件删除或改名。")));
        EXPECT_TRUE(
            help.contains(QStringLiteral("3、把") + c.backupName +
                          QStringLiteral("文件夹或自定义备份位置中最近备份的数据库复制一个到") +
                          c.dataName + QStringLiteral("文件夹中")));
        EXPECT_TRUE(help.contains(QStringLiteral("需要手动在") + c.backupName +
                                  QStringLiteral("文件夹或自定义备份的文件夹中")));
        EXPECT_TRUE(help.contains(QStringLiteral("注意：") + c.dataName +
                                  QStringLiteral("文件夹中的zb.brov是当前记录的数据")));
    }
    EXPECT_FALSE(QFileInfo::exists(layout.path("prefix/bin/data_bak")));
}

// The installed copy's own folders and the files in them, left readable by every local user by an
// earlier start under umask 022, are its user's alone after the next start. A file that a link
// in the data folder points to lies outside it and keeps its mode; so does a copy beside its
// program folder.
TEST(ProgramFolders, StartUpTightensOnlyTheInstalledCopysOwnData) {
    Layout layout;
    ASSERT_TRUE(layout.ready());
    const ScopedEnv dataHome("XDG_DATA_HOME", layout.path("share"));
    // Pins the mask, so the modes do not depend on the shell that runs the test.
    const ScopedUmask desktopMask(022);
    const struct {
        const char* executable;
        QString base;
        bool tightened;
    } cases[] = {
        {"prefix/bin/orlwen-ledger", layout.path("share") + u'/' + kId, true},
        {"elsewhere/orlwen-ledger", layout.path("elsewhere"), false},
    };
    // Stands in for a user's own file outside the data folder. Its mode is set explicitly and it
    // serves both rounds, so it must still be 0644 after the first.
    const QString outside = layout.path("home") + QStringLiteral("/notes.txt");
    ASSERT_TRUE(writeFileBytes(outside, "mine"));
    ASSERT_TRUE(setFileMode(outside, 0644));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        const QString executable = layout.path(c.executable);
        const QString data = c.base + QStringLiteral("/data/");
        const QString backups = c.base + QStringLiteral("/data_bak");
        // Declared outside the block because the path is needed after the first context is gone.
        QString backupPath;
        {
            // The first run exists to create the files. It writes a setting, opens the log
            // database and closes with a backup, so that the mode changes below find each file;
            // the block ends it before the second start.
            AppContext first(ProgramFolders::forExecutable(executable, layout.binDir()));
            ASSERT_EQ(Startup::run(first, executable), Startup::Result::Ok);
            ASSERT_TRUE(
                first.settingsStore().writeSetting(QStringLiteral("m6"), QStringLiteral("是")));
            ASSERT_TRUE(Startup::openLogDatabase(first));
            first.settings().backupOnClose = QStringLiteral("是");
            backupPath = closeAsTheProgramDoes(first).backupPath;
            ASSERT_FALSE(backupPath.isEmpty());
        }
        // As an earlier version left them.
        const QStringList files = {QStringLiteral("zb.brov"), QStringLiteral("log"),
                                   QStringLiteral("set.ini")};
        for (const QString& folder : {data, backups}) {
            ASSERT_TRUE(setFileMode(folder, 0755));
        }
        for (const QString& name : files) {
            ASSERT_TRUE(setFileMode(data + name, 0644));
        }
        ASSERT_TRUE(setFileMode(backupPath, 0644));
        // If tightening followed links, this one would lead it to notes.txt and change that file
        // to 0600.
        ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("notes.txt")));

        AppContext context(ProgramFolders::forExecutable(executable, layout.binDir()));
        ASSERT_EQ(Startup::run(context, executable), Startup::Result::Ok);
        // Installed, 0755 becomes 0700 and 0644 becomes 0600, so group and others lose all access.
        // For the copy, the loosened modes must come through the start unchanged.
        EXPECT_EQ(fileMode(data), c.tightened ? 0700 : 0755);
        EXPECT_EQ(fileMode(backups), c.tightened ? 0700 : 0755);
        for (const QString& name : files) {
            EXPECT_EQ(fileMode(data + name), c.tightened ? 0600 : 0644) << name.toStdString();
        }
        EXPECT_EQ(fileMode(backupPath), c.tightened ? 0600 : 0644);
        EXPECT_EQ(fileMode(outside), 0644);
    }
}
