#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/backup/BackupRestore.h"
#include "core/backup/LedgerBackup.h"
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
    QStringList folderNames() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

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

    const BackupRestore::Outcome outcome = BackupRestore::restore(context, backupPath, folder());
    ASSERT_EQ(outcome.result, BackupRestore::Result::Restored);
    EXPECT_EQ(ledgerRecords(), inBackup);
    EXPECT_EQ(outcome.safetyBackupPath, folder() + u'/' + LedgerBackup::fileName(kRestoreTime));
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
        const BackupRestore::Outcome outcome =
            BackupRestore::restore(context, dir + QString::fromUtf8(c.file), folder());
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
        const BackupRestore::Outcome outcome =
            BackupRestore::restore(context, backupPath, folder());
        EXPECT_EQ(outcome.result, BackupRestore::Result::Failed);
        EXPECT_EQ(ledgerRecords(), before);
    }
    EXPECT_EQ(BackupRestore::restore(context, backupPath, folder()).result,
              BackupRestore::Result::Restored);
}

}  // namespace
