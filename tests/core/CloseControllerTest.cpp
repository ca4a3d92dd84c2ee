#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>

#include "core/backup/BackupRetention.h"
#include "core/backup/LedgerBackup.h"
#include "core/session/CloseController.h"
#include "core/session/ClosePolicy.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "support/CoreApp.h"
#include "support/FileBytes.h"
#include "support/LoggedInContext.h"

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs the event loop until the condition holds (the backup's end comes back through it). The
// deadline only keeps a broken controller from hanging the test program.
bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

}  // namespace

// The rules alone: what each request does, given what is under way. Each case is a run of
// requests; each request's answer is written after it ("close:ask", "exit:busy", "end:now"...).
TEST(ClosePolicy, RequestsAnsweredByWhatIsUnderWay) {
    using Action = ClosePolicy::Action;
    const auto name = [](Action action) {
        return action == Action::HideToTray   ? QStringLiteral("hide")
               : action == Action::EndProgram ? QStringLiteral("end")
                                              : QStringLiteral("ask");
    };
    const struct {
        const char* mode;
        QStringList requests;  // close, exit, end, start (a backup), done (it ended),
                               // commit, quit, fail (a failed backup: reported?)
        QStringList answers;
    } cases[] = {
        {"a", {"close"}, {"close:hide"}},
        {"b", {"close"}, {"close:end"}},
        {"", {"close"}, {"close:ask"}},
        {"A", {"close"}, {"close:ask"}},
        {"b ", {"close"}, {"close:ask"}},
        {"a", {"exit", "end"}, {"exit:end", "end:now"}},
        // While a backup is copied: no second close; 退出程序 and the tray's exit wait for it,
        // and its close then ends instead of hiding.
        {"a",
         {"start", "close", "exit", "end", "done"},
         {"close:busy", "exit:busy", "end:wait", "done:end"}},
        {"a", {"start", "close", "done", "close"}, {"close:busy", "done:hide", "close:hide"}},
        {"", {"start", "end", "done", "close"}, {"end:wait", "done:end", "close:ask"}},
        // The session: a save request backs up unless a close's backup is being copied; a quit
        // after it does not commit again.
        {"", {"quit"}, {"quit:commit"}},
        {"", {"commit", "quit"}, {"commit:backup", "quit:no commit"}},
        {"a",
         {"start", "commit", "quit", "done"},
         {"commit:log only", "quit:no commit", "done:hide"}},
        {"a", {"start", "commit", "end", "done"}, {"commit:log only", "end:wait", "done:end"}},
        // A failed backup is reported until the session has been saved.
        {"", {"fail", "commit", "fail"}, {"fail:report", "commit:backup", "fail:silent"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requests.join(u' ').toStdString() + " / " + c.mode);
        ClosePolicy policy;
        const QString mode = QString::fromUtf8(c.mode);
        QStringList answers;
        for (const QString& request : c.requests) {
            if (request == QStringLiteral("close")) {
                const auto action = policy.close(mode);
                answers << QStringLiteral("close:") +
                               (action ? name(*action) : QStringLiteral("busy"));
            } else if (request == QStringLiteral("exit")) {
                const auto action = policy.exit();
                answers << QStringLiteral("exit:") +
                               (action ? name(*action) : QStringLiteral("busy"));
            } else if (request == QStringLiteral("end")) {
                answers << QStringLiteral("end:") +
                               QString::fromUtf8(policy.end() ? "now" : "wait");
            } else if (request == QStringLiteral("start")) {
                policy.backupStarted();
                EXPECT_TRUE(policy.isBackingUp());
            } else if (request == QStringLiteral("done")) {
                answers << QStringLiteral("done:") +
                               name(policy.backupEnded(ClosePolicy::actionFor(mode)));
                EXPECT_FALSE(policy.isBackingUp());
            } else if (request == QStringLiteral("commit")) {
                answers << QStringLiteral("commit:") +
                               QString::fromUtf8(policy.commitSession() ? "backup" : "log only");
            } else if (request == QStringLiteral("quit")) {
                answers << QStringLiteral("quit:") +
                               QString::fromUtf8(policy.quitNeedsCommit() ? "commit" : "no commit");
            } else if (request == QStringLiteral("fail")) {
                answers << QStringLiteral("fail:") +
                               QString::fromUtf8(policy.reportsFailure(true) ? "report" : "silent");
                EXPECT_FALSE(policy.reportsFailure(false));
            }
        }
        EXPECT_EQ(answers, c.answers);
    }
}

// The controller the main window runs, on a logged-in ledger with the log on. What it asks of
// the window is written down in order: "progress" (a backup's progress shown), "progress end",
// "failed: <text>", "hide", "ask", "end".
struct Session : ::testing::Test, LoggedInContext {
    std::unique_ptr<CloseController> session;
    QStringList asked;
    QStringList backupPaths;  // of the ended backups, empty for a backup that made none

    void SetUp() override {
        ensureCoreApp();
        ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭")));
        context.now = [] { return kNow; };
        ASSERT_NO_FATAL_FAILURE(enableLog());
        session = std::make_unique<CloseController>(context);
        QObject::connect(session.get(), &CloseController::backupStarted, [this] {
            EXPECT_TRUE(session->isBackingUp());
            asked << QStringLiteral("progress");
        });
        QObject::connect(session.get(), &CloseController::backupEnded,
                         [this](bool failed, const QString& path) {
                             EXPECT_FALSE(session->isBackingUp());
                             EXPECT_EQ(failed, path.isEmpty());
                             backupPaths << path;
                             asked << QStringLiteral("progress end");
                         });
        QObject::connect(
            session.get(), &CloseController::backupFailed,
            [this](const QString& text) { asked << QStringLiteral("failed: ") + text; });
        QObject::connect(session.get(), &CloseController::hideRequested,
                         [this] { asked << QStringLiteral("hide"); });
        QObject::connect(session.get(), &CloseController::askRequested,
                         [this] { asked << QStringLiteral("ask"); });
        QObject::connect(session.get(), &CloseController::endRequested,
                         [this] { asked << QStringLiteral("end"); });
    }
    void TearDown() override {
        // A copy still running holds the ledger connection: it ends before the context goes.
        context.threadPool().waitForDone();
    }

    // A record more, so that the next backup is not the same as the one before (a close that
    // finds the ledger as the newest backup holds it keeps no second copy).
    void changeLedger() {
        ASSERT_TRUE(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q2, userid) values "
                           "('2024-03-01 08:00:00', '餐饮', 1, 7)")));
    }
    // The close button at the given second of the fixed clock, after a change of the ledger;
    // returns once its backup ended.
    void clickClose(int second = 0) {
        ASSERT_NO_FATAL_FAILURE(changeLedger());
        context.now = [second] { return kNow.addSecs(second); };
        session->close();
        ASSERT_TRUE(waitUntil([this] { return !session->isBackingUp(); }));
    }
    QString defaultFolder() const { return program.path() + QStringLiteral("/data_bak"); }
    QStringList closeEntries() {
        QStringList rows = logRows();
        rows.removeAll(QStringLiteral("登录账本||7"));
        return rows;
    }
    void holdLedger() { context.ledgerDb().mutex().lock(); }
    void releaseLedger() { context.ledgerDb().mutex().unlock(); }
};

// Each click writes the log entry and a backup into the default folder, then asks the window
// for what the close mode says; the databases stay open, since the end of the program closes
// them.
TEST_F(Session, CloseLogsBacksUpThenActsByTheCloseMode) {
    const struct {
        const char* mode;
        const char* action;
    } cases[] = {
        {"a", "hide"}, {"b", "end"}, {"", "ask"}, {"A", "ask"}, {"c", "ask"}, {"b ", "ask"},
    };
    int clicks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        asked.clear();
        context.settings().closeMode = QString::fromUtf8(c.mode);
        ASSERT_NO_FATAL_FAILURE(clickClose(clicks));
        EXPECT_EQ(asked, QStringList({"progress", "progress end", c.action}));
        EXPECT_EQ(backupPaths.last(),
                  defaultFolder() + u'/' + LedgerBackup::fileName(kNow.addSecs(clicks)));
        EXPECT_TRUE(QFileInfo::exists(backupPaths.last()));
        ++clicks;
        EXPECT_TRUE(context.ledgerDb().isOpen());
        EXPECT_TRUE(context.logDb().isOpen());
    }
    EXPECT_EQ(closeEntries(), QStringList(clicks, QStringLiteral("关闭账本||7")));
    EXPECT_EQ(folderEntries(defaultFolder()).size(), clicks + 1);  // and the help file
}

// 是否备份 and 备份位置 as set.ini holds them at the click.
TEST_F(Session, BackupFolderAndSwitchAsSetIniHoldsThem) {
    const QString custom = program.path() + QStringLiteral("/我的备份/账本");
    const struct {
        const char* backupOn;
        QString location;  // null: the key is absent
        QString folder;    // where the backup lands; empty: none is made
    } cases[] = {
        {"是", QString(), defaultFolder()},
        {"是", QStringLiteral(""), defaultFolder()},
        {"是", custom, custom},
        {"否", custom, QString()},
        {"是 ", custom, QString()},
    };
    context.settings().closeMode = QStringLiteral("b");
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(QString::fromUtf8(c.backupOn), c.location).toStdString());
        asked.clear();
        backupPaths.clear();
        QDir(defaultFolder()).removeRecursively();
        QDir(program.path() + QStringLiteral("/我的备份")).removeRecursively();
        QFile::remove(context.settingsStore().settingsPath());
        if (!c.location.isNull()) {
            context.settingsStore().writeSetting(QStringLiteral("备份位置"), c.location);
        }
        context.settings().backupOnClose = QString::fromUtf8(c.backupOn);
        ASSERT_NO_FATAL_FAILURE(clickClose());
        if (c.folder.isEmpty()) {
            EXPECT_EQ(asked, QStringList{"end"});
            EXPECT_FALSE(QFileInfo::exists(defaultFolder()));
            EXPECT_FALSE(QFileInfo::exists(custom));
        } else {
            EXPECT_EQ(asked, QStringList({"progress", "progress end", "end"}));
            EXPECT_EQ(backupPaths,
                      QStringList{c.folder + QStringLiteral("/zb_20240305_140709.brov")});
            EXPECT_EQ(folderEntries(c.folder).size(), 2);
        }
    }
}

// A backup folder that cannot be written: the reminder, then the close goes on; once the
// desktop session has been saved nobody is asked, and the session's own failed backup is not
// shown either.
TEST_F(Session, FailedBackupIsReportedAndTheCloseGoesOn) {
    ASSERT_TRUE(writeFileBytes(program.path() + QStringLiteral("/plain"), "x"));
    context.settingsStore().writeSetting(QStringLiteral("备份位置"),
                                         program.path() + QStringLiteral("/plain/bak"));
    context.settings().closeMode = QStringLiteral("a");
    ASSERT_NO_FATAL_FAILURE(clickClose());
    const QString failed = QStringLiteral("failed: ") + CloseController::backupFailedText();
    EXPECT_EQ(asked, QStringList({"progress", "progress end", failed, "hide"}));
    EXPECT_EQ(CloseController::backupFailedText(),
              QStringLiteral("自动备份失败，请检查备份位置是否可以写入！"));

    asked.clear();
    session->commitSession();
    ASSERT_NO_FATAL_FAILURE(clickClose(1));
    EXPECT_EQ(asked, QStringList({"progress", "progress end", "hide"}));
    EXPECT_EQ(closeEntries(), QStringList(3, QStringLiteral("关闭账本||7")));
}

// 保留备份份数 in set.ini: each close keeps that many backups of the folder; an empty setting keeps
// them all.
TEST_F(Session, CloseKeepsTheSetNumberOfBackups) {
    const struct {
        const char* setting;
        int backupsLeft;
    } cases[] = {{"2", 2}, {"", 4}, {"1", 1}};
    context.settings().closeMode = QStringLiteral("a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        QDir(defaultFolder()).removeRecursively();
        context.settingsStore().writeSetting(BackupRetention::settingKey(),
                                             QString::fromUtf8(c.setting));
        for (int click = 0; click < 4; ++click) {
            ASSERT_NO_FATAL_FAILURE(clickClose(click));
        }
        const QStringList names = BackupRetention::backupNames(defaultFolder());
        ASSERT_EQ(names.size(), c.backupsLeft);
        EXPECT_EQ(names.first(), LedgerBackup::fileName(kNow.addSecs(3)));
    }
    EXPECT_FALSE(asked.contains(QStringLiteral("failed: ") + CloseController::backupFailedText()));
}

// 退出程序 writes what a close writes and ends whatever the close mode; the tray's exit ends
// with neither; the close prompt's answer hides or ends.
TEST_F(Session, ExitTrayExitAndPromptAnswer) {
    const struct {
        const char* way;
        const char* mode;
        QStringList asked;
        int entries;  // also the backups made
    } cases[] = {
        {"exit", "a", {"progress", "progress end", "end"}, 1},
        {"exit", "", {"progress", "progress end", "end"}, 1},
        {"tray exit", "a", {"end"}, 0},
        {"tray exit", "", {"end"}, 0},
        {"prompt: tray", "", {"hide"}, 0},
        {"prompt: exit", "", {"end"}, 0},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        asked.clear();
        const int entriesBefore = static_cast<int>(closeEntries().size());
        const int backupsBefore =
            static_cast<int>(BackupRetention::backupNames(defaultFolder()).size());
        context.settings().closeMode = QString::fromUtf8(c.mode);
        const QString way = QString::fromUtf8(c.way);
        context.now = [second] { return kNow.addSecs(second); };
        ++second;
        ASSERT_NO_FATAL_FAILURE(changeLedger());
        if (way == QStringLiteral("exit")) {
            session->exitProgram();
        } else if (way == QStringLiteral("tray exit")) {
            session->endProgram();
        } else {
            session->promptAnswered(way.endsWith(QStringLiteral("tray")));
        }
        ASSERT_TRUE(waitUntil([this] { return !session->isBackingUp(); }));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(closeEntries().size(), entriesBefore + c.entries);
        EXPECT_EQ(BackupRetention::backupNames(defaultFolder()).size(), backupsBefore + c.entries);
        EXPECT_EQ(context.settings().closeMode, QString::fromUtf8(c.mode));
    }
}

// A copy that takes long (here it waits for the ledger connection, which the test holds): a
// second click, 退出程序 and the tray's exit meanwhile write nothing more, and the program ends
// once the backup is in place instead of hiding as mode "a" would.
TEST_F(Session, RequestsDuringABackupEndTheProgramAfterIt) {
    context.settings().closeMode = QStringLiteral("a");
    holdLedger();
    auto release = qScopeGuard([this] { releaseLedger(); });
    session->close();
    ASSERT_TRUE(session->isBackingUp());
    session->close();
    session->exitProgram();
    session->endProgram();
    EXPECT_EQ(asked, QStringList{"progress"});
    EXPECT_EQ(closeEntries(), QStringList{QStringLiteral("关闭账本||7")});
    EXPECT_TRUE(session->isBackingUp());

    release.dismiss();
    releaseLedger();
    ASSERT_TRUE(waitUntil([this] { return asked.contains(QStringLiteral("end")); }));
    EXPECT_EQ(asked, QStringList({"progress", "progress end", "end"}));
    EXPECT_EQ(BackupRetention::backupNames(defaultFolder()),
              QStringList{LedgerBackup::fileName(kNow)});
    EXPECT_EQ(closeEntries(), QStringList{QStringLiteral("关闭账本||7")});
}

// The end of the desktop session: the save request writes the log entry and the backup whatever
// the close mode and asks nothing of the window; the quit request then ends the program without
// writing them again, or writes them itself when no save request came.
TEST_F(Session, SessionCommitThenQuit) {
    const struct {
        const char* mode;
        const char* backupOn;
        bool saveRequest;
        int backups;
    } cases[] = {
        {"", "是", true, 1},  {"a", "是", true, 1},  {"b", "否", true, 0},
        {"", "是", false, 1}, {"a", "是", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.backupOn + (c.saveRequest ? " save" : ""));
        QDir(defaultFolder()).removeRecursively();
        session = std::make_unique<CloseController>(context);
        int ends = 0;
        QObject::connect(session.get(), &CloseController::endRequested, [&ends] { ++ends; });
        for (const auto signal :
             {&CloseController::hideRequested, &CloseController::askRequested}) {
            QObject::connect(session.get(), signal, [] { ADD_FAILURE() << "the session asked"; });
        }
        const int entriesBefore = static_cast<int>(closeEntries().size());
        context.settings().closeMode = QString::fromUtf8(c.mode);
        context.settings().backupOnClose = QString::fromUtf8(c.backupOn);
        if (c.saveRequest) {
            session->commitSession();
            // The session may still cancel the logout: the program goes on meanwhile.
            EXPECT_EQ(ends, 0);
            EXPECT_EQ(closeEntries().size(), entriesBefore + 1);
            EXPECT_EQ(BackupRetention::backupNames(defaultFolder()).size(), c.backups);
        }
        session->quitSession();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(session->isBackingUp());
        EXPECT_EQ(closeEntries().size(), entriesBefore + 1);
        EXPECT_EQ(BackupRetention::backupNames(defaultFolder()).size(), c.backups);
    }
}

// The session ends while a close's backup is copied: that backup is the session's, the session's
// log entry is written, and the program ends once the copy is in place.
TEST_F(Session, SessionEndDuringACloseBackupEndsAfterIt) {
    context.settings().closeMode = QStringLiteral("a");
    holdLedger();
    auto release = qScopeGuard([this] { releaseLedger(); });
    session->close();
    ASSERT_TRUE(session->isBackingUp());
    session->commitSession();
    session->quitSession();
    EXPECT_EQ(asked, QStringList{"progress"});
    release.dismiss();
    releaseLedger();
    ASSERT_TRUE(waitUntil([this] { return asked.contains(QStringLiteral("end")); }));
    EXPECT_EQ(asked, QStringList({"progress", "progress end", "end"}));
    EXPECT_EQ(BackupRetention::backupNames(defaultFolder()),
              QStringList{LedgerBackup::fileName(kNow)});
    EXPECT_EQ(closeEntries(), QStringList(2, QStringLiteral("关闭账本||7")));
}
