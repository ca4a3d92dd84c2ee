#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>
#include <thread>

#include <sqlite3.h>

#include "core/backup/BackupPartFile.h"
#include "core/backup/BackupRestore.h"
#include "core/backup/BackupRetention.h"
#include "core/backup/LedgerBackup.h"
#include "core/backup/MainWindowClose.h"
#include "core/startup/AppContext.h"
#include "core/startup/ProgramFolders.h"
#include "core/startup/Startup.h"
#include "core/store/Database.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "support/LoggedInContext.h"
#include "support/SampleLedger.h"
#include "support/SessionClose.h"
#include "support/TempProgramDir.h"

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A backup file opened read-only with its own connection, as a user restoring it would.
class BackupFile {
public:
    explicit BackupFile(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~BackupFile() { sqlite3_close(m_db); }
    BackupFile(const BackupFile&) = delete;
    BackupFile& operator=(const BackupFile&) = delete;

    // The first column of the first row of a query as text; "<error>" when it fails.
    QString scalar(const char* sql) const {
        sqlite3_stmt* statement = nullptr;
        QString value = QStringLiteral("<error>");
        if (m_db != nullptr &&
            sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

}  // namespace

TEST(LedgerBackupNames, FileNameFromLocalTime) {
    const struct {
        QDateTime now;
        const char* name;
    } cases[] = {
        {kNow, "zb_20240305_140709.brov"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), "zb_20241231_235959.brov"},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)), "zb_20250101_000000.brov"},
        {QDateTime(QDate(2024, 10, 9), QTime(9, 10, 5)), "zb_20241009_091005.brov"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LedgerBackup::fileName(c.now), QString::fromUtf8(c.name)) << c.name;
    }
}

TEST(LedgerBackupNames, EmptySettingMeansTheProgramsDefaultFolder) {
    const QString defaultFolder =
        ProgramFolders::beside(QStringLiteral("/opt/orlwen")).defaultBackupDir();
    EXPECT_EQ(LedgerBackup::folderFor(QString(), defaultFolder),
              QStringLiteral("/opt/orlwen/data_bak"));
    EXPECT_EQ(LedgerBackup::folderFor(QStringLiteral("/home/wang/备份"), defaultFolder),
              QStringLiteral("/home/wang/备份"));
}

TEST(LedgerBackupNames, HelpFileIsTheRestoreTextInGb18030WithCrLf) {
    const QString text = QStringLiteral(
        "如果当前记录的数据丢失或损坏了，可以用如下方法还原数据库：\r\n1、关闭Orlwen记账本软件。"
        "\r\n2、把data文件夹中的zb.brov文件删除或改名。\r\n3、把data_bak文件夹或自定义备份位置中"
        "最近备份的数据库复制一个到data文件夹中，改名为zb.brov。\r\n4、重新打开软件就可以恢复数据"
        "。\r\n\r\n设置关闭软件后自动备份数据库，每次关闭软件都会自动备份，如果时间长了，会产生很"
        "多的文件，需要手动在data_bak文件夹或自定义备份的文件夹中，把历史的数据删除掉，比如只保留"
        "最近3天备份的，3天前的都删除掉，这样可以释放磁盘空间。\r\n\r\n注意：data文件夹中的zb."
        "brov是当前记录的数据，如果没有丢失或损坏，不能随便删除或改名，否则数据会丢失。备份数据库"
        "的目的是以防万一，能不用就不要用。最好定期把数据发送到自己的网盘或邮箱中备份，以免硬盘坏"
        "了，导致数据完全丢失。\r\n\r\n\r\n如有疑问，可以联系我们在线客服处理，我们的官网是：");
    const QByteArray expected =
        toGb18030(text + QStringLiteral(ORLWEN_SITE_URL) + QStringLiteral("（Tesmor）"));
    const QByteArray bytes =
        LedgerBackup::helpFileBytes(ProgramFolders::beside(QStringLiteral("/opt/orlwen")));
    EXPECT_EQ(bytes, expected);
    // The GBK bytes of two characters, as another program would read them.
    EXPECT_TRUE(bytes.startsWith("\xc8\xe7\xb9\xfb"));  // 如果
    EXPECT_TRUE(bytes.endsWith("\xa3\xa8Tesmor\xa3\xa9"));
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
}

// A small database file with one table, opened by the program's connection.
struct BackupSource : ::testing::Test {
    TempProgramDir program;
    const ProgramFolders folders = ProgramFolders::beside(program.path());
    Database db;
    QString backupFolder() const { return program.path() + QStringLiteral("/备份/二级"); }

    void SetUp() override {
        ASSERT_TRUE(db.open(program.path() + QStringLiteral("/zb.brov"), true));
        ASSERT_TRUE(
            db.execute(QStringLiteral("create table pairs (id integer primary key, n integer)")));
    }
    void insertPair(Database& on, int n) {
        Transaction transaction(on);
        ASSERT_TRUE(transaction.isActive());
        ASSERT_TRUE(on.execute(QStringLiteral("insert into pairs (n) values (?)"), {n}));
        ASSERT_TRUE(on.execute(QStringLiteral("insert into pairs (n) values (?)"), {-n}));
        ASSERT_TRUE(transaction.commit());
    }
};

TEST_F(BackupSource, MakesMissingFoldersWritesBackupAndHelpFile) {
    insertPair(db, 1);
    const LedgerBackup::Outcome outcome = LedgerBackup::make(db, backupFolder(), kNow, folders);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.backupPath, backupFolder() + QStringLiteral("/zb_20240305_140709.brov"));
    EXPECT_EQ(folderEntries(backupFolder()), QStringList({QStringLiteral("zb_20240305_140709.brov"),
                                                          QStringLiteral("还原数据说明.txt")}));
    EXPECT_EQ(readFileBytes(backupFolder() + QStringLiteral("/还原数据说明.txt")),
              LedgerBackup::helpFileBytes(folders));
    BackupFile backup(outcome.backupPath);
    EXPECT_EQ(backup.scalar("PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(backup.scalar("select group_concat(n) from pairs"), QStringLiteral("1,-1"));
    // The whole ledger: for its owner's eyes only.
    EXPECT_EQ(QFileInfo(outcome.backupPath).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(BackupSource, BackupOfTheSameSecondIsReplacedWhole) {
    insertPair(db, 1);
    ASSERT_TRUE(LedgerBackup::make(db, backupFolder(), kNow, folders).ok);
    insertPair(db, 2);
    // An older help file is rewritten, not appended to.
    ASSERT_TRUE(writeFileBytes(backupFolder() + QStringLiteral("/还原数据说明.txt"), "old"));
    const LedgerBackup::Outcome again = LedgerBackup::make(db, backupFolder(), kNow, folders);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(folderEntries(backupFolder()).size(), 2);
    EXPECT_EQ(BackupFile(again.backupPath).scalar("select count(*) from pairs"),
              QStringLiteral("4"));
    EXPECT_EQ(readFileBytes(backupFolder() + QStringLiteral("/还原数据说明.txt")),
              LedgerBackup::helpFileBytes(folders));
}

// A backup of a ledger that did not change since the newest backup (a close cancelled, then
// again) keeps no second copy, so it pushes no older backup out of the kept number.
TEST_F(BackupSource, UnchangedLedgerKeepsNoSecondCopy) {
    insertPair(db, 1);
    const LedgerBackup::Outcome first = LedgerBackup::make(db, backupFolder(), kNow, folders);
    ASSERT_TRUE(first.ok);
    EXPECT_FALSE(first.sameAsNewest);
    const LedgerBackup::Outcome again =
        LedgerBackup::make(db, backupFolder(), kNow.addSecs(60), folders);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.sameAsNewest);
    EXPECT_EQ(again.backupPath, first.backupPath);
    EXPECT_EQ(folderEntries(backupFolder()), QStringList({QStringLiteral("zb_20240305_140709.brov"),
                                                          QStringLiteral("还原数据说明.txt")}));
    // A change, even one that keeps the file's size, is a new backup.
    ASSERT_TRUE(db.execute(QStringLiteral("update pairs set n = 7 where n = 1")));
    const LedgerBackup::Outcome changed =
        LedgerBackup::make(db, backupFolder(), kNow.addSecs(120), folders);
    ASSERT_TRUE(changed.ok);
    EXPECT_FALSE(changed.sameAsNewest);
    EXPECT_EQ(QFileInfo(changed.backupPath).fileName(), QStringLiteral("zb_20240305_140909.brov"));
    EXPECT_EQ(BackupFile(changed.backupPath).scalar("select max(n) from pairs"),
              QStringLiteral("7"));
}

TEST_F(BackupSource, FailureLeavesNothingInTheFolder) {
    // A folder that cannot be made: its parent is a file.
    ASSERT_TRUE(writeFileBytes(program.path() + QStringLiteral("/plain"), "x"));
    const QString underFile = program.path() + QStringLiteral("/plain/data_bak");
    LedgerBackup::Outcome outcome = LedgerBackup::make(db, underFile, kNow, folders);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.backupPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(underFile));

    // A copy that fails half-way (the connection is gone): no temporary file, no journal, no
    // backup and no help file are left.
    db.close();
    outcome = LedgerBackup::make(db, backupFolder(), kNow, folders);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(folderEntries(backupFolder()), QStringList());

    // Nothing to copy into.
    EXPECT_FALSE(LedgerBackup::make(db, QString(), kNow, folders).ok);
}

TEST_F(BackupSource, AnotherProgramsExclusiveLockFailsAfterTheBusyTimeout) {
    insertPair(db, 1);
    db.setBusyTimeout(100);
    sqlite3* other = nullptr;
    ASSERT_EQ(
        sqlite3_open((program.path() + QStringLiteral("/zb.brov")).toUtf8().constData(), &other),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; insert into pairs (n) values (9);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(LedgerBackup::make(db, backupFolder(), kNow, folders).ok);
    EXPECT_EQ(folderEntries(backupFolder()), QStringList());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(LedgerBackup::make(db, backupFolder(), kNow, folders).ok);
}

// Backups taken while a worker of the program inserts pairs of rows on the shared connection,
// one pair per transaction, are sound databases that hold a prefix of the inserts made of whole
// pairs, and each holds at least what the one before held.
TEST_F(BackupSource, BackupsWhileAWorkerInsertsHoldAPrefixOfWholeTransactions) {
    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    std::thread worker([&] {
        for (int n = 1; !stop.load(); ++n) {
            Transaction transaction(db);
            const bool ok = transaction.isActive() &&
                            db.execute(QStringLiteral("insert into pairs (n) values (?)"), {n}) &&
                            db.execute(QStringLiteral("insert into pairs (n) values (?)"), {-n}) &&
                            transaction.commit();
            if (ok) {
                committed.store(n);
            }
        }
    });
    // The worker ends also when an assertion below leaves the test early.
    const auto joinWorker = qScopeGuard([&] {
        stop.store(true);
        if (worker.joinable()) {
            worker.join();
        }
    });

    int lastPairs = 0;
    for (int i = 0; i < 50; ++i) {
        const LedgerBackup::Outcome outcome =
            LedgerBackup::make(db, backupFolder(), kNow.addSecs(i), folders);
        ASSERT_TRUE(outcome.ok) << i;
        BackupFile backup(outcome.backupPath);
        ASSERT_EQ(backup.scalar("PRAGMA integrity_check"), QStringLiteral("ok")) << i;
        // A prefix of whole pairs: rows in order 1,-1,2,-2,... with nothing missing.
        const int pairs = backup.scalar("select count(*) from pairs where n > 0").toInt();
        EXPECT_EQ(backup.scalar("select count(*) from pairs where n < 0").toInt(), pairs) << i;
        EXPECT_EQ(backup.scalar("select coalesce(max(n), 0) from pairs").toInt(), pairs) << i;
        EXPECT_EQ(backup
                      .scalar("select count(*) from pairs a join pairs b "
                              "on b.id = a.id + 1 and b.n = -a.n where a.n > 0")
                      .toInt(),
                  pairs)
            << i;
        EXPECT_GE(pairs, lastPairs) << i;
        lastPairs = pairs;
        QFile::remove(outcome.backupPath);
    }
    stop.store(true);
    worker.join();
    // The worker really wrote while the backups were taken.
    EXPECT_GT(lastPairs, 0);
    EXPECT_LE(lastPairs, committed.load());
}

// What backups killed half-way left behind goes at the next backup; everything else stays, a
// backup or help file of another name included.
TEST_F(BackupSource, StaleFilesOfKilledBackupsGoAndNothingElse) {
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    const QStringList stale = {
        QStringLiteral("zb_backup.part-journal"),
        QStringLiteral("zb_a1B2c3.part"),
        QStringLiteral("zb_a1B2c3.part-journal"),
        QStringLiteral(".还原数据说明.txt.Xy12Zw"),
    };
    const QStringList others = {
        QStringLiteral("zb_20240101_000000.brov"),
        QStringLiteral("zb_backup.part.txt"),
        QStringLiteral("notes.part"),
        QStringLiteral("zb_abcdefg.part"),
        QStringLiteral("zb_backup.brov"),
        QStringLiteral("zb_a1B2c.part"),
        QStringLiteral("ZB_BACKUP.PART"),
        QStringLiteral(".还原数据说明.txt.bak"),
    };
    for (const QString& name : stale + others) {
        ASSERT_TRUE(writeFileBytes(backupFolder() + u'/' + name, "left over"))
            << name.toStdString();
    }
    // A stale part file under the fixed name is taken over, not kept beside the new copy, and
    // the backup it becomes is its owner's only.
    ASSERT_TRUE(writeFileBytes(backupFolder() + QStringLiteral("/zb_backup.part"),
                               QByteArray(3 * 4096, 'x')));
    ASSERT_TRUE(QFile::setPermissions(backupFolder() + QStringLiteral("/zb_backup.part"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
    insertPair(db, 1);
    ASSERT_TRUE(LedgerBackup::make(db, backupFolder(), kNow, folders).ok);

    QStringList expected = others;
    expected << QStringLiteral("zb_20240305_140709.brov") << QStringLiteral("还原数据说明.txt");
    expected.sort();
    EXPECT_EQ(folderEntries(backupFolder()), expected);
    for (const QString& name : others) {
        EXPECT_EQ(readFileBytes(backupFolder() + u'/' + name), "left over") << name.toStdString();
    }
    EXPECT_EQ(QFileInfo(backupFolder() + QStringLiteral("/zb_20240305_140709.brov")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

// A part file held by a backup running now (another copy of the program) is not stale: it is
// left alone and this backup fails; once that backup has gone, the next one succeeds.
TEST_F(BackupSource, PartFileOfARunningBackupIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    const QString partPath = backupFolder() + u'/' + BackupPartFile::fileName();
    {
        BackupPartFile running(backupFolder());
        ASSERT_TRUE(running.acquire());
        ASSERT_TRUE(writeFileBytes(partPath, "half a copy"));
        EXPECT_FALSE(LedgerBackup::make(db, backupFolder(), kNow, folders).ok);
        EXPECT_EQ(readFileBytes(partPath), "half a copy");
    }
    // The running backup's own failure removed its part file.
    EXPECT_FALSE(QFileInfo::exists(partPath));
    EXPECT_TRUE(LedgerBackup::make(db, backupFolder(), kNow, folders).ok);
    EXPECT_FALSE(QFileInfo::exists(partPath));
}

// The progress of a copy of many steps rises to the whole, never falls back, and the backup holds
// every record.
TEST(LedgerBackupProgress, RisesStepByStepToTheWhole) {
    TempProgramDir program;
    ASSERT_TRUE(fillSampleLedger(program, 60000));
    Database db;
    ASSERT_TRUE(db.open(program.dataDir() + QStringLiteral("zb.brov"), false));
    QList<int> seen;
    const LedgerBackup::Outcome outcome = LedgerBackup::make(
        db, program.path() + QStringLiteral("/bak"), kNow, ProgramFolders::beside(program.path()),
        [&seen](int percent) { seen << percent; });
    ASSERT_TRUE(outcome.ok);
    ASSERT_GT(seen.size(), 2);  // the sample is larger than two steps of the copy
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.first(), 0);
    EXPECT_LT(seen.first(), 100);
    EXPECT_EQ(seen.last(), 100);
    EXPECT_EQ(BackupFile(outcome.backupPath).scalar("select count(*) from main_brov"),
              QStringLiteral("60000"));
}

// A program making backups is killed (SIGKILL) at random points, during the copy, the rename or
// the help file: the folder then holds finished backups that are sound databases, the help file
// and at most one file a killed backup leaves; the next backup removes that one.
TEST(LedgerBackupKill, KilledAtRandomPointsLeavesAtMostOneStaleFileThatTheNextBackupRemoves) {
    TempProgramDir program;
    ASSERT_TRUE(fillSampleLedger(program, 30000));
    const QString ledgerPath = program.dataDir() + QStringLiteral("zb.brov");
    const QString folder = program.path() + QStringLiteral("/data_bak");
    const ProgramFolders folders = ProgramFolders::beside(program.path());
    constexpr int kTrials = 12;
    constexpr int kLongestDelayUs = 120000;
    Database ledger;
    ASSERT_TRUE(ledger.open(ledgerPath, false));

    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        QProcess child;
        child.start(QStringLiteral(BACKUP_CHILD), {ledgerPath, folder});
        ASSERT_TRUE(child.waitForReadyRead());
        ASSERT_TRUE(child.readAll().startsWith("started"));
        std::this_thread::sleep_for(
            std::chrono::microseconds(QRandomGenerator::global()->bounded(kLongestDelayUs)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        QStringList left;
        for (const QString& name : folderEntries(folder)) {
            if (name == LedgerBackup::helpFileName()) {
                continue;
            }
            if (BackupRetention::timeOfName(name).isValid()) {
                // A finished backup is whole.
                EXPECT_EQ(BackupFile(folder + u'/' + name).scalar("PRAGMA integrity_check"),
                          QStringLiteral("ok"))
                    << name.toStdString();
                continue;
            }
            EXPECT_TRUE(BackupPartFile::isStaleName(name)) << name.toStdString();
            left << name;
        }
        EXPECT_LE(left.size(), 1) << left.join(u' ').toStdString();

        ASSERT_TRUE(LedgerBackup::make(ledger, folder, kNow.addYears(1), folders).ok);
        for (const QString& name : folderEntries(folder)) {
            EXPECT_FALSE(BackupPartFile::isStaleName(name)) << name.toStdString();
        }
    }
}

// A program restoring two backups in turn is killed (SIGKILL) at random points: the ledger then
// holds one of the two whole, and the next restore removes the private copy a killed one left.
TEST(LedgerBackupKill, KilledRestoresLeaveOneOfTheBackupsWholeAndNoCopyForGood) {
    TempProgramDir program;
    ASSERT_TRUE(fillSampleLedger(program, 20000));
    const QString ledgerPath = program.dataDir() + QStringLiteral("zb.brov");
    const QString folder = program.path() + QStringLiteral("/data_bak");
    AppContext context(program.path());
    ASSERT_TRUE(context.ledgerDb().open(ledgerPath, false));
    const QString large = program.path() + QStringLiteral("/large.brov");
    const QString small = program.path() + QStringLiteral("/small.brov");
    ASSERT_TRUE(context.ledgerDb().backupTo(large));
    ASSERT_TRUE(context.ledgerDb().execute(QStringLiteral("delete from main_brov where id > 50")));
    ASSERT_TRUE(context.ledgerDb().backupTo(small));
    context.ledgerDb().close();
    constexpr int kTrials = 10;
    constexpr int kLongestDelayUs = 150000;

    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        QProcess child;
        child.start(QStringLiteral(BACKUP_CHILD),
                    {QStringLiteral("--restore"), program.path(), large, small, folder});
        ASSERT_TRUE(child.waitForReadyRead());
        ASSERT_TRUE(child.readAll().startsWith("started"));
        std::this_thread::sleep_for(
            std::chrono::microseconds(QRandomGenerator::global()->bounded(kLongestDelayUs)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        ASSERT_TRUE(context.ledgerDb().open(ledgerPath, false));
        EXPECT_EQ(context.ledgerDb().checkIntegrity(Database::CheckDepth::Full),
                  Database::Integrity::Sound);
        RecordSet rs = context.ledgerDb().query(QStringLiteral("select count(*) from main_brov"));
        ASSERT_TRUE(rs.next());
        EXPECT_TRUE(rs.integerAt(0) == 20000 || rs.integerAt(0) == 50) << rs.integerAt(0);
        rs = RecordSet();
        QStringList copies = QDir(program.dataDir()).entryList({QStringLiteral("zb_restore_*")});
        EXPECT_LE(copies.size(), 2) << copies.join(u' ').toStdString();  // with its journal

        context.now = [trial] { return kNow.addYears(1).addSecs(trial); };
        ASSERT_EQ(BackupRestore::restore(context, BackupRestore::entryOf(small), folder).result,
                  BackupRestore::Result::Restored);
        copies = QDir(program.dataDir()).entryList({QStringLiteral("zb_restore_*")});
        EXPECT_TRUE(copies.isEmpty()) << copies.join(u' ').toStdString();
        context.ledgerDb().close();
    }
}

TEST(BackupRetentionSetting, NumberFromOneTo999OrEveryBackup) {
    const struct {
        const char* text;
        int kept;
    } cases[] = {
        {"", 0},   {"1", 1},   {"7", 7},   {"999", 999}, {" 30 ", 30}, {"0", 0},   {"1000", 0},
        {"-3", 0}, {"3.5", 0}, {"abc", 0}, {"+5", 0},    {"０", 0},    {"007", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupRetention::keptFromText(QString::fromUtf8(c.text)), c.kept) << c.text;
    }
}

// A folder with backups whose modification times run the other way than their names, and files
// of other names; retention keeps the newest by the names' times and touches nothing else.
struct RetentionFolder : ::testing::Test {
    TempProgramDir program;
    QString folder() const { return program.path() + QStringLiteral("/bak"); }
    const QStringList backups = {
        // newest first
        QStringLiteral("zb_20250101_000000.brov"), QStringLiteral("zb_20241231_235959.brov"),
        QStringLiteral("zb_20240305_140709.brov"), QStringLiteral("zb_20240305_140708.brov"),
        QStringLiteral("zb_20231111_090000.brov"),
    };
    const QStringList others = {
        QStringLiteral("zb_20200101_000000.brov.bak"),
        QStringLiteral("ZB_20200101_000000.BROV"),
        QStringLiteral("zb_2020101_000000.brov"),
        QStringLiteral("zb_20201301_000000.brov"),
        QStringLiteral("zb_20200101_250000.brov"),
        QStringLiteral("zb_backup.brov"),
        QStringLiteral("还原数据说明.txt"),
        QStringLiteral("old.brov"),
    };

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder()));
        const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
        int i = 0;
        for (const QString& name : backups + others) {
            QFile file(folder() + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
            // The newest name gets the oldest file time.
            ASSERT_TRUE(file.setFileTime(base.addDays(i++), QFileDevice::FileModificationTime));
        }
    }
};

TEST_F(RetentionFolder, KeepsExactlyTheNewestByName) {
    for (int kept : {5, 3, 2, 1}) {
        SCOPED_TRACE(kept);
        BackupRetention::prune(folder(), kept, backups.first());
        QStringList expected = backups.mid(0, kept) + others;
        expected.sort();
        EXPECT_EQ(folderEntries(folder()), expected);
    }
}

TEST_F(RetentionFolder, EveryBackupStaysWithoutASettingOrWithRoomForAll) {
    for (int kept : {0, 6, 999}) {
        BackupRetention::prune(folder(), kept, backups.first());
        EXPECT_EQ(folderEntries(folder()).size(), backups.size() + others.size()) << kept;
    }
}

// The newest backup that passes integrity_check stays whatever the number kept: backups of a
// ledger that went bad never rotate out the last sound one.
TEST_F(RetentionFolder, TheNewestSoundBackupIsNeverRemoved) {
    const QString sound = backups.at(3);
    ASSERT_TRUE(QFile::remove(folder() + u'/' + sound));
    {
        Database db;
        ASSERT_TRUE(db.open(folder() + u'/' + sound, true));
        ASSERT_TRUE(db.execute(QStringLiteral("create table t (x)")));
    }
    // The older sound one goes; the newest sound one stays beside the kept newest.
    EXPECT_EQ(BackupRetention::prune(folder(), 2, backups.first()),
              QStringList({backups.at(2), backups.at(4)}));
    QStringList expected = QStringList({backups.at(0), backups.at(1), sound}) + others;
    expected.sort();
    EXPECT_EQ(folderEntries(folder()), expected);
}

// A backup made now is kept even when a wrong clock once left backups with later names.
TEST_F(RetentionFolder, TheBackupJustMadeAlwaysStays) {
    const QString now = backups.at(2);
    EXPECT_EQ(BackupRetention::prune(folder(), 2, now),
              QStringList({backups.at(1), backups.at(3), backups.at(4)}));
    QStringList expected = QStringList({backups.at(0), now}) + others;
    expected.sort();
    EXPECT_EQ(folderEntries(folder()), expected);
}

// The close prompt's answer without the window (the close itself: CloseControllerTest).
struct ClosingLedger : ::testing::Test, LoggedInContext {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭")));
        context.now = [] { return kNow; };
        enableLog();
    }
    QString defaultFolder() const { return program.path() + QStringLiteral("/data_bak"); }
    // A record more, so the next backup is not the same as the one before.
    void changeLedger() {
        ASSERT_TRUE(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q2, userid) values "
                           "('2024-03-01 08:00:00', '餐饮', 1, 7)")));
    }
};

TEST_F(ClosingLedger, PromptAnswerSetsCloseModeInMemoryAndFile) {
    const struct {
        bool toTray;
        bool dontAskAgain;
        const char* mode;
    } cases[] = {
        {true, true, "a"},
        {false, true, "b"},
        {true, false, ""},
        {false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        context.settings().closeMode = QStringLiteral("x");
        EXPECT_EQ(MainWindowClose::rememberAnswer(context, c.toTray, c.dontAskAgain),
                  QString::fromUtf8(c.mode));
        EXPECT_EQ(context.settings().closeMode, QString::fromUtf8(c.mode));
        EXPECT_EQ(context.settingsStore().readSetting(QStringLiteral("关闭方式"),
                                                      QStringLiteral("<absent>")),
                  QString::fromUtf8(c.mode));
    }
}

// After a restore and closes with nothing changed, the earlier backups are still kept: the copy
// made before the restore is kept apart from the number, and an unchanged close makes no copy.
TEST_F(ClosingLedger, RestoreAndUnchangedClosesKeepTheEarlierBackups) {
    context.settingsStore().writeSetting(BackupRetention::settingKey(), QStringLiteral("2"));
    QStringList made;
    for (int click = 0; click < 2; ++click) {
        context.now = [click] { return kNow.addSecs(click); };
        ASSERT_NO_FATAL_FAILURE(changeLedger());
        const MainWindowClose::Outcome outcome = closeAsTheProgramDoes(context);
        ASSERT_FALSE(outcome.backupFailed);
        made.prepend(QFileInfo(outcome.backupPath).fileName());
    }
    context.now = [] { return kNow.addSecs(10); };
    const BackupRestore::Outcome restored = BackupRestore::restore(
        context, BackupRestore::entryOf(defaultFolder() + u'/' + made.last()), defaultFolder());
    ASSERT_EQ(restored.result, BackupRestore::Result::Restored);
    for (int click = 20; click < 23; ++click) {
        context.now = [click] { return kNow.addSecs(click); };
        ASSERT_FALSE(closeAsTheProgramDoes(context).backupFailed);
    }
    // One backup of the restored ledger, then the closes that changed nothing made none.
    EXPECT_EQ(BackupRetention::backupNames(defaultFolder()),
              QStringList({LedgerBackup::fileName(kNow.addSecs(20)), made.first()}));
    EXPECT_EQ(BackupRetention::safetyNames(defaultFolder()),
              QStringList({LedgerBackup::safetyFileName(kNow.addSecs(10))}));
}
