#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/backup/BackupRestore.h"
#include "core/backup/LedgerBackup.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "support/FileBytes.h"
#include "support/LoggedInContext.h"

namespace {

const QDateTime kBackupTime(QDate(2024, 3, 5), QTime(14, 7, 9));
const QDateTime kRestoreTime(QDate(2024, 6, 1), QTime(9, 0, 0));

// A logged-in ledger of two accounts with a backup taken of its first state (three records of
// 家庭, one of 公司), after which the ledger changed (a fourth record of 家庭, 公司's record gone).
struct RestoreLedger : ::testing::Test, LoggedInContext {
    QString folder() const { return program.path() + QStringLiteral("/data_bak"); }
    QString backupPath;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(logIn(7, QStringLiteral("家庭")));
        ASSERT_NO_FATAL_FAILURE(addAccount(9, QStringLiteral("公司")));
        ASSERT_NO_FATAL_FAILURE(enableLog());
        for (const auto& [category, account] :
             {std::pair{"餐饮", 7}, {"交通", 7}, {"工资", 7}, {"办公", 9}}) {
            ASSERT_NO_FATAL_FAILURE(addRecord(QString::fromUtf8(category), account));
        }
        const LedgerBackup::Outcome backup =
            LedgerBackup::make(context.ledgerDb(), folder(), kBackupTime, context.folders());
        ASSERT_TRUE(backup.ok);
        backupPath = backup.backupPath;
        ASSERT_NO_FATAL_FAILURE(addRecord(QStringLiteral("房租"), 7));
        ASSERT_TRUE(
            context.ledgerDb().execute(QStringLiteral("delete from main_brov where userid = 9")));
        context.now = [] { return kRestoreTime; };
    }
    void addRecord(const QString& category, int account) {
        ASSERT_TRUE(context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, userid) "
                           "values ('2024-03-01 08:00:00', ?, 0, 1, '现金', ?)"),
            {category, account}));
    }
    // The ledger's records as "account:category", in id order.
    QStringList records(Database& db) {
        QStringList rows;
        RecordSet rs = db.query(QStringLiteral("select userid, lb from main_brov order by id"));
        while (rs.next()) {
            rows << rs.textAt(0) + u':' + rs.textAt(1);
        }
        return rows;
    }
    QStringList ledgerRecords() { return records(context.ledgerDb()); }
    // A restore of the file as a list made now shows it.
    BackupRestore::Outcome restoreFile(const QString& path) {
        return BackupRestore::restore(context, BackupRestore::entryOf(path), folder());
    }
    QStringList folderNames() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList dataFolderNames() const {
        return QDir(program.dataDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A copy of the backup under name beside the program, changed by the statements.
    QString changedBackup(const QString& name, const QStringList& statements) {
        const QString path = program.path() + u'/' + name;
        QFile::remove(path);
        if (!QFile::copy(backupPath, path)) {
            ADD_FAILURE() << "copy " << name.toStdString();
            return path;
        }
        Database db;
        EXPECT_TRUE(db.open(path, false));
        for (const QString& statement : statements) {
            EXPECT_TRUE(db.execute(statement)) << statement.toStdString();
        }
        return path;
    }
    // main_brov made again with the columns and constraints given, holding the same rows.
    static QStringList remadeMainTable(const QString& definition, const QString& extraValues) {
        return {QStringLiteral("create table main_new (%1)").arg(definition),
                QStringLiteral("insert into main_new select *%1 from main_brov").arg(extraValues),
                QStringLiteral("drop table main_brov"),
                QStringLiteral("alter table main_new rename to main_brov")};
    }
    // The ledger's journal mode as its connection reports it.
    QString journalMode(Database& db) {
        RecordSet rs = db.query(QStringLiteral("PRAGMA journal_mode"));
        return rs.next() ? rs.textAt(0) : QStringLiteral("<error>");
    }
};

const QString kMainColumns = QStringLiteral(
    "id INTEGER PRIMARY KEY UNIQUE, addtime DATETIME, lb VARCHAR (30), q1 DOUBLE, q2 DOUBLE, "
    "fl VARCHAR (50), bs TEXT, userid INT, ljr varchar(30)");

TEST_F(RestoreLedger, ListsTheBackupsNewestFirstWithSizeAndRecordsPerAccount) {
    ASSERT_TRUE(
        LedgerBackup::make(context.ledgerDb(), folder(), kBackupTime.addDays(1), context.folders())
            .ok);
    ASSERT_TRUE(writeFileBytes(folder() + QStringLiteral("/zb_backup.brov"), "other"));
    const QList<BackupRestore::BackupEntry> entries = BackupRestore::list(folder());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).fileName, QStringLiteral("zb_20240306_140709.brov"));
    EXPECT_EQ(entries.at(1).path, backupPath);
    EXPECT_EQ(entries.at(1).time, QDateTime(kBackupTime.date(), kBackupTime.time(), Qt::UTC));
    EXPECT_EQ(entries.at(1).size, QFileInfo(backupPath).size());

    const BackupRestore::AccountsRead read = BackupRestore::readAccounts(backupPath);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.accounts.size(), 2);
    EXPECT_EQ(read.accounts.at(0).name, QStringLiteral("家庭"));
    EXPECT_EQ(read.accounts.at(0).records, 3);
    EXPECT_EQ(read.accounts.at(1).name, QStringLiteral("公司"));
    EXPECT_EQ(read.accounts.at(1).records, 1);
    EXPECT_FALSE(BackupRestore::readAccounts(folder() + QStringLiteral("/zb_backup.brov")).ok);
}

// The restore gives the backup's rows; the ledger as it was is backed up first, and the log
// holds the entry.
TEST_F(RestoreLedger, RestoreGivesTheBackupsRowsAfterBackingUpTheLedger) {
    const QStringList before = ledgerRecords();
    const QStringList inBackup = {"7:餐饮", "7:交通", "7:工资", "9:办公"};
    ASSERT_NE(before, inBackup);

    const BackupRestore::Outcome outcome = restoreFile(backupPath);
    ASSERT_EQ(outcome.result, BackupRestore::Result::Restored);
    EXPECT_EQ(ledgerRecords(), inBackup);
    EXPECT_EQ(outcome.safetyBackupPath,
              folder() + u'/' + LedgerBackup::safetyFileName(kRestoreTime));
    Database safety;
    ASSERT_TRUE(safety.openReadOnly(outcome.safetyBackupPath));
    EXPECT_EQ(records(safety), before);
    EXPECT_EQ(logRows().last(), QStringLiteral("还原备份|zb_20240305_140709.brov|7"));
    // The connection goes on working on the restored content, and the file holds it.
    ASSERT_NO_FATAL_FAILURE(addRecord(QStringLiteral("购物"), 9));
    context.ledgerDb().close();
    Database reopened;
    ASSERT_TRUE(reopened.open(program.dataDir() + QStringLiteral("zb.brov"), false));
    EXPECT_EQ(records(reopened), inBackup + QStringList{"9:购物"});
    EXPECT_EQ(reopened.checkIntegrity(Database::CheckDepth::Full), Database::Integrity::Sound);
}

// A damaged, foreign or missing file is refused before anything is written: the ledger, the
// backup folder and the log stay as they were.
TEST_F(RestoreLedger, RefusesABadFileAndChangesNothing) {
    const QString dir = program.path() + u'/';
    // A backup with garbage over pages in the middle of its record table.
    const QString damaged = dir + QStringLiteral("damaged.brov");
    {
        ASSERT_NO_FATAL_FAILURE(addRecord(QString(2000, QChar(u'长')), 7));
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(context.ledgerDb().execute(
                QStringLiteral("insert into main_brov (addtime, lb, bs, userid) "
                               "select addtime, lb, lb, userid from main_brov")));
        }
        ASSERT_TRUE(context.ledgerDb().backupTo(damaged));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / 4096;
        ASSERT_GT(pages, 20);
        ASSERT_TRUE(file.seek(pages / 2 * 4096));
        ASSERT_EQ(file.write(QByteArray(4 * 4096, '\x5a')), 4 * 4096);
    }
    // Another program's database, and a ledger never started (three tables only).
    const QString foreign = dir + QStringLiteral("foreign.brov");
    {
        Database other;
        ASSERT_TRUE(other.open(foreign, true));
        ASSERT_TRUE(other.execute(QStringLiteral("create table main_brov (x)")));
    }
    const QString unstarted = dir + QStringLiteral("unstarted.brov");
    ASSERT_TRUE(Schema::createLedgerFile(unstarted));
    ASSERT_TRUE(writeFileBytes(dir + QStringLiteral("text.brov"), "这不是数据库"));
    ASSERT_TRUE(writeFileBytes(dir + QStringLiteral("empty.brov"), ""));
    // A backup cut short: its header stays, half its pages are gone.
    const QString cut = dir + QStringLiteral("cut.brov");
    ASSERT_TRUE(QFile::copy(damaged, cut));
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() / 2));

    const struct {
        const char* file;
        BackupRestore::Result result;
    } cases[] = {
        {"damaged.brov", BackupRestore::Result::Damaged},
        {"cut.brov", BackupRestore::Result::Damaged},
        {"foreign.brov", BackupRestore::Result::NotALedger},
        {"unstarted.brov", BackupRestore::Result::NotALedger},
        {"text.brov", BackupRestore::Result::NotALedger},
        {"empty.brov", BackupRestore::Result::NotALedger},
        {"missing.brov", BackupRestore::Result::NotALedger},
    };
    const QStringList ledger = ledgerRecords();
    const QStringList folderBefore = folderNames();
    const QStringList logBefore = logRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const BackupRestore::Outcome outcome = restoreFile(dir + QString::fromUtf8(c.file));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_TRUE(outcome.safetyBackupPath.isEmpty());
        EXPECT_FALSE(BackupRestore::failureText(c.result).isEmpty());
        EXPECT_EQ(ledgerRecords(), ledger);
        EXPECT_EQ(folderNames(), folderBefore);
        EXPECT_EQ(logRows(), logBefore);
    }
}

// A ledger that cannot take the copy now (a query of the window still being read) is left as it
// was, with the safety backup made; the restore works once the query is done.
TEST_F(RestoreLedger, BusyLedgerIsLeftAsItWas) {
    const QStringList before = ledgerRecords();
    {
        RecordSet reading =
            context.ledgerDb().query(QStringLiteral("select id from main_brov order by id"));
        ASSERT_TRUE(reading.next());
        const BackupRestore::Outcome outcome = restoreFile(backupPath);
        EXPECT_EQ(outcome.result, BackupRestore::Result::Failed);
        EXPECT_EQ(ledgerRecords(), before);
    }
    EXPECT_EQ(restoreFile(backupPath).result, BackupRestore::Result::Restored);
}

// A backup whose schema the program never makes is refused before anything is written: each
// would make every later save fail, or run code of its own with the program's statements.
TEST_F(RestoreLedger, RefusesABackupWithTablesTriggersOrConstraintsThatAreNotTheProgramsOwn) {
    using BackupRestore::Result;
    const struct {
        const char* file;
        QStringList statements;
        Result result;
    } cases[] = {
        {"notnull.brov",
         remadeMainTable(kMainColumns + QStringLiteral(", extra TEXT NOT NULL"),
                         QStringLiteral(", 'x'")),
         Result::ForeignTables},
        {"trigger.brov",
         {QStringLiteral("create trigger wipe after insert on main_brov begin "
                         "delete from main_brov; end")},
         Result::TriggersOrViews},
        {"view.brov",
         {QStringLiteral("create view totals as select userid, sum(q2) from main_brov group by "
                         "userid")},
         Result::TriggersOrViews},
        {"table.brov",
         {QStringLiteral("create table notes (id INTEGER PRIMARY KEY, text TEXT)")},
         Result::ForeignTables},
        {"check.brov",
         remadeMainTable(kMainColumns + QStringLiteral(", check (lb <> '房租')"), QString()),
         Result::ForeignTables},
        {"unique.brov",
         {QStringLiteral("create unique index one_per_category on main_brov (lb)")},
         Result::ForeignTables},
        {"rowid.brov",
         remadeMainTable(QString(kMainColumns)
                             .replace(QStringLiteral("id INTEGER PRIMARY KEY"),
                                      QStringLiteral("id INT PRIMARY KEY")),
                         QString()),
         Result::ForeignTables},
        {"column.brov",
         {QStringLiteral("alter table jk_main drop column ddh")},
         Result::ForeignTables},
    };
    const QStringList ledger = ledgerRecords();
    const QStringList folderBefore = folderNames();
    const QStringList dataBefore = dataFolderNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const BackupRestore::Outcome outcome =
            restoreFile(changedBackup(QString::fromUtf8(c.file), c.statements));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_TRUE(outcome.safetyBackupPath.isEmpty());
        EXPECT_FALSE(BackupRestore::failureText(c.result).isEmpty());
        EXPECT_EQ(ledgerRecords(), ledger);
        EXPECT_EQ(folderNames(), folderBefore);
        EXPECT_EQ(dataFolderNames(), dataBefore);
    }
}

// Columns the program leaves out of its inserts may be there when they take NULL or have a
// default, and so may the program's own side table and an index of another version: such a
// backup is restored and saves work on it.
TEST_F(RestoreLedger, RestoresABackupWithColumnsAndTablesTheProgramCanWriteAround) {
    const QString path = changedBackup(
        QStringLiteral("later.brov"),
        {QStringLiteral("alter table main_brov add note TEXT"),
         QStringLiteral("alter table main_brov add flag INT NOT NULL DEFAULT 0"),
         QStringLiteral("create index by_account on main_brov (userid, addtime)"),
         QStringLiteral("create table import_brov (id INTEGER PRIMARY KEY, userid INT, importid "
                        "INT, addtime DATETIME, filename TEXT, billkey VARCHAR(120), recordid "
                        "INT, fingerprint INTEGER)")});
    ASSERT_EQ(restoreFile(path).result, BackupRestore::Result::Restored);
    ASSERT_NO_FATAL_FAILURE(addRecord(QStringLiteral("购物"), 9));
    EXPECT_EQ(ledgerRecords(), QStringList({"7:餐饮", "7:交通", "7:工资", "9:办公", "9:购物"}));
}

// A backup in WAL mode, or a ledger in WAL mode: the restored ledger keeps the mode it had, in
// its open connection and in the file, with no log file left beside it.
TEST_F(RestoreLedger, RestoredLedgerKeepsItsOwnJournalMode) {
    const QString ledgerPath = program.dataDir() + QStringLiteral("zb.brov");
    for (const char* ledgerMode : {"delete", "wal"}) {
        for (const char* backupMode : {"wal", "delete"}) {
            SCOPED_TRACE(std::string(ledgerMode) + " <- " + backupMode);
            const QString path = changedBackup(
                QStringLiteral("mode.brov"),
                {QStringLiteral("PRAGMA journal_mode = %1").arg(QString::fromUtf8(backupMode))});
            {
                Database check;
                ASSERT_TRUE(check.openReadOnly(path));
                ASSERT_EQ(journalMode(check), QString::fromUtf8(backupMode));
            }
            ASSERT_TRUE(context.ledgerDb().execute(
                QStringLiteral("PRAGMA journal_mode = %1").arg(QString::fromUtf8(ledgerMode))));
            ASSERT_EQ(journalMode(context.ledgerDb()), QString::fromUtf8(ledgerMode));

            ASSERT_EQ(restoreFile(path).result, BackupRestore::Result::Restored);
            ASSERT_NO_FATAL_FAILURE(addRecord(QStringLiteral("购物"), 9));
            EXPECT_EQ(journalMode(context.ledgerDb()), QString::fromUtf8(ledgerMode));
            Database reopened;
            ASSERT_TRUE(reopened.open(ledgerPath, false));
            EXPECT_EQ(journalMode(reopened), QString::fromUtf8(ledgerMode));
            reopened.close();
            // Back to the rollback journal for the next case.
            ASSERT_TRUE(context.ledgerDb().execute(QStringLiteral("PRAGMA journal_mode = DELETE")));
            EXPECT_FALSE(QFileInfo::exists(ledgerPath + QStringLiteral("-wal")));
        }
    }
}

// The file restored is the one the list showed: a file replaced or changed since (its size, its
// modification time, or with both kept its accounts' records) is refused.
TEST_F(RestoreLedger, RefusesAFileThatIsNotTheOneListed) {
    const QString later = program.path() + QStringLiteral("/later.brov");
    ASSERT_TRUE(context.ledgerDb().backupTo(later));
    ASSERT_EQ(QFileInfo(later).size(), QFileInfo(backupPath).size());
    const QByteArray laterBytes = readFileBytes(later);
    const struct {
        const char* change;
        bool otherBytes;
        int secondsLater;
    } cases[] = {
        {"replaced, new time", true, 5},
        {"touched", false, 5},
        {"replaced, time set back", true, 0},
    };
    const QStringList ledger = ledgerRecords();
    const QStringList folderBefore = folderNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const QString path = changedBackup(QStringLiteral("listed.brov"), {});
        BackupRestore::BackupEntry listed = BackupRestore::entryOf(path);
        const BackupRestore::AccountsRead shown = BackupRestore::readAccounts(path);
        ASSERT_TRUE(shown.ok);
        listed.accountsShown = true;
        listed.accounts = shown.accounts;
        if (c.otherBytes) {
            ASSERT_TRUE(writeFileBytes(path, laterBytes));
        }
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(listed.modified.addSecs(c.secondsLater),
                                         QFileDevice::FileModificationTime));
        }
        const BackupRestore::Outcome outcome = BackupRestore::restore(context, listed, folder());
        EXPECT_EQ(outcome.result, BackupRestore::Result::Changed);
        EXPECT_FALSE(BackupRestore::failureText(outcome.result).isEmpty());
        EXPECT_EQ(ledgerRecords(), ledger);
        EXPECT_EQ(folderNames(), folderBefore);
    }
    // Unchanged, it is restored.
    const QString path = changedBackup(QStringLiteral("listed.brov"), {});
    BackupRestore::BackupEntry listed = BackupRestore::entryOf(path);
    listed.accountsShown = true;
    listed.accounts = BackupRestore::readAccounts(path).accounts;
    EXPECT_EQ(BackupRestore::restore(context, listed, folder()).result,
              BackupRestore::Result::Restored);
}

// Another copy of the program on the same ledger writes nothing after the restore until it has
// read the restored ledger again (a new login): its next transaction is refused.
TEST_F(RestoreLedger, AnotherCopyWritesNothingAfterTheRestoreUntilItLogsInAgain) {
    AppContext other(program.path());
    ASSERT_EQ(Startup::run(other, program.executable()), Startup::Result::Ok);
    int told = 0;
    other.ledgerDb().setReplacedHandler([&told] { ++told; });
    ASSERT_EQ(restoreFile(backupPath).result, BackupRestore::Result::Restored);

    {
        Transaction stale(other.ledgerDb());
        EXPECT_FALSE(stale.isActive());
    }
    EXPECT_TRUE(other.ledgerDb().wasReplaced());
    EXPECT_EQ(told, 1);
    // The restoring copy's own connection goes on.
    ASSERT_NO_FATAL_FAILURE(addRecord(QStringLiteral("购物"), 9));
    ASSERT_EQ(Startup::run(other, program.executable()), Startup::Result::Ok);
    EXPECT_FALSE(other.ledgerDb().wasReplaced());
    Transaction reloaded(other.ledgerDb());
    EXPECT_TRUE(reloaded.isActive());
}

// The restore works on a private copy beside the ledger that goes when it ends; the copies that
// killed restores left (nobody holds them) go at the next restore, one a running restore holds
// stays.
TEST_F(RestoreLedger, PrivateCopiesGoWithTheirRestoreOrAtTheNext) {
    const QStringList dataBefore = dataFolderNames();
    const QString killed = program.dataDir() + QStringLiteral("zb_restore_a1B2c3.part");
    const QString held = program.dataDir() + QStringLiteral("zb_restore_x9Y8z7.part");
    for (const QString& path : {killed, killed + QStringLiteral("-journal"), held}) {
        ASSERT_TRUE(writeFileBytes(path, "left over"));
    }
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    const auto release = qScopeGuard([holder] { ::close(holder); });
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    ASSERT_EQ(restoreFile(backupPath).result, BackupRestore::Result::Restored);
    EXPECT_EQ(dataFolderNames(), QStringList(dataBefore) << QFileInfo(held).fileName());
}

// The copy made before a restore is listed apart, as 还原前的备份.
TEST_F(RestoreLedger, ListShowsTheCopyBeforeARestoreAsSuch) {
    ASSERT_EQ(restoreFile(backupPath).result, BackupRestore::Result::Restored);
    const QList<BackupRestore::BackupEntry> entries = BackupRestore::list(folder());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).fileName, QStringLiteral("zb_20240601_090000_before_restore.brov"));
    EXPECT_TRUE(entries.at(0).beforeRestore);
    EXPECT_EQ(entries.at(0).time, QDateTime(kRestoreTime.date(), kRestoreTime.time(), Qt::UTC));
    EXPECT_EQ(entries.at(1).path, backupPath);
    EXPECT_FALSE(entries.at(1).beforeRestore);
}

}  // namespace
