/*
 * Runs the store's connection, record set and transaction classes against real SQLite files in a
 * temporary program directory. The fixture opens a new file with one table t; tests about opening
 * or replacing files make further connections of their own. Writes go through execute, reads
 * through query and a next() before the first value, and a Transaction object undoes its work
 * unless commit was called.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>

#include "core/store/Database.h"
#include "core/store/RecordSet.h"
#include "support/ForeignLock.h"
#include "support/TempProgramDir.h"

namespace {

// program is declared before db, so db is destroyed first, while the directory object still
// exists. A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on an
// open connection and an empty table t.
struct OpenDb : ::testing::Test {
    TempProgramDir program;
    Database db;
    void SetUp() override {
        ASSERT_TRUE(db.open(program.path() + QStringLiteral("/t.db"), true));
        ASSERT_TRUE(
            db.execute(QStringLiteral("create table t (id INTEGER PRIMARY KEY, name "
                                      "VARCHAR(20), amount DOUBLE)")));
    }
};

}  // namespace

TEST(Database, OpenWithoutCreateOnMissingFileCreatesNothing) {
    TempProgramDir program;
    Database db;
    const QString path = program.path() + QStringLiteral("/missing.db");
    // The false argument forbids creating the file, which plain sqlite3_open would do; the path is
    // checked as well because a refused open could still leave an empty file behind.
    EXPECT_FALSE(db.open(path, false));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(Database, GarbageFileIsNotOpenedAndStaysUnchanged) {
    TempProgramDir program;
    // The first content has no SQLite header at all; the second has the right 16 byte signature
    // and then stops. Its length is given because the text holds a NUL: 16 signature bytes, 9
    // letters and the literal's closing NUL make 26.
    for (const QByteArray& bytes :
         {QByteArray(3000, '\x5a'), QByteArray("SQLite format 3\0truncated", 26)}) {
        program.writeData(QStringLiteral("zb.brov"), bytes);
        Database db;
        EXPECT_FALSE(db.open(program.dataDir() + QStringLiteral("zb.brov"), false));
        EXPECT_EQ(program.readData(QStringLiteral("zb.brov")), bytes);
    }
}

TEST(Database, ClosedConnectionGivesEmptyResults) {
    Database db;
    EXPECT_FALSE(db.execute(QStringLiteral("select 1")));
    // With no connection the query still returns a usable record set: it is at its end from the
    // start, and reads without a row give the empty value of their type.
    RecordSet rs = db.query(QStringLiteral("select 1 as a"));
    EXPECT_EQ(rs.count(), 0);
    EXPECT_TRUE(rs.eof());
    EXPECT_FALSE(rs.next());
    EXPECT_EQ(rs.text(QStringLiteral("a")), QString());
    EXPECT_EQ(rs.integer(QStringLiteral("a")), 0);
    EXPECT_EQ(rs.real(QStringLiteral("a")), 0.0);
    db.close();  // closing a closed connection does nothing
    EXPECT_FALSE(db.beginTransaction());
}

TEST_F(OpenDb, ReadingPatternNullsCaseAndChinese) {
    ASSERT_TRUE(db.execute(QStringLiteral("insert into t (name, amount) values (?, ?)"),
                           {QStringLiteral("餐饮「午饭」'%_\\"), 12.5}));
    ASSERT_TRUE(db.execute(QStringLiteral("insert into t (name, amount) values (NULL, NULL)")));
    EXPECT_FALSE(db.execute(QString()));
    EXPECT_FALSE(db.execute(QStringLiteral("not sql")));

    RecordSet rs = db.query(QStringLiteral("select * from t order by id"));
    EXPECT_EQ(rs.count(), 2);
    EXPECT_EQ(rs.rowCount(), 2);
    // The set starts before its first row: the count is known and eof is false, but next() must
    // run once before values are read.
    EXPECT_FALSE(rs.eof());
    ASSERT_TRUE(rs.next());
    // Column names match whatever their case; a column that does not exist reads as empty text,
    // and so does NULL in the second row.
    EXPECT_EQ(rs.text(QStringLiteral("NAME")), QStringLiteral("餐饮「午饭」'%_\\"));
    EXPECT_DOUBLE_EQ(rs.real(QStringLiteral("Amount")), 12.5);
    EXPECT_EQ(rs.text(QStringLiteral("nosuchcolumn")), QString());
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text(QStringLiteral("name")), QString());
    EXPECT_EQ(rs.real(QStringLiteral("amount")), 0.0);
    EXPECT_FALSE(rs.next());
    EXPECT_TRUE(rs.eof());
    rs.close();

    RecordSet bad = db.query(QStringLiteral("select * from nosuchtable"));
    EXPECT_EQ(bad.count(), 0);
    EXPECT_TRUE(bad.eof());
}

TEST_F(OpenDb, TransactionRollsBackUnlessCommitted) {
    {
        Transaction tx(db);
        ASSERT_TRUE(tx.isActive());
        db.execute(QStringLiteral("insert into t (name) values (?)"), {QStringLiteral("a")});
    }
    EXPECT_EQ(db.query(QStringLiteral("select * from t")).count(), 0);
    {
        Transaction tx(db);
        qint64 id = 0;
        db.execute(QStringLiteral("insert into t (name) values (?)"), {QStringLiteral("b")}, &id);
        EXPECT_GT(id, 0);
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(db.query(QStringLiteral("select * from t")).count(), 1);
}

TEST_F(OpenDb, TransactionHoldsConnectionAgainstOtherThreads) {
    ASSERT_TRUE(db.beginTransaction());
    // Another thread's write waits for the transaction instead of landing inside it (where the
    // rollback would take it away).
    QSemaphore started;
    // The semaphore only proves that the worker has started, not that its insert is already
    // waiting; the 200 inserts that follow give it time to reach the connection while the
    // transaction is open.
    auto other = QtConcurrent::run([this, &started] {
        started.release();
        return db.execute(QStringLiteral("insert into t (name) values ('outside')"));
    });
    started.acquire();
    for (int i = 0; i < 200; ++i) {
        db.execute(QStringLiteral("insert into t (name) values ('inside')"));
    }
    // The rollback must come before result(), which blocks until the worker ends: the worker waits
    // for this transaction, so the opposite order would hang. Afterwards only the worker's row may
    // remain.
    ASSERT_TRUE(db.rollbackTransaction());
    EXPECT_TRUE(other.result());
    RecordSet rs = db.query(QStringLiteral("select name from t"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text(QStringLiteral("name")), QStringLiteral("outside"));
    EXPECT_FALSE(rs.next());
}

TEST_F(OpenDb, TransactionTakesTheWriteLockAtItsStart) {
    sqlite3* other = nullptr;
    // A raw handle has no busy timeout unless one is set, so a lock held elsewhere gives
    // SQLITE_BUSY at once instead of a wait.
    ASSERT_EQ(sqlite3_open((program.path() + QStringLiteral("/t.db")).toUtf8().constData(), &other),
              SQLITE_OK);
    {
        Transaction tx(db);
        ASSERT_TRUE(tx.isActive());
        // Before anything is written, another program can no longer begin a write.
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
    }
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
}

TEST_F(OpenDb, BusyLedgerFailsAfterTheBusyTimeoutAndQueriesSaySo) {
    db.setBusyTimeout(20);
    EXPECT_EQ(db.busyTimeout(), 20);
    ForeignLock other(program.path() + QStringLiteral("/t.db"), ForeignLock::Kind::Exclusive);
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(db.beginTransaction());
    EXPECT_FALSE(db.inTransaction());
    RecordSet rs = db.query(QStringLiteral("select * from t"));
    // next() is false both here and for the empty table below; only failed() tells a locked ledger
    // from one without rows.
    EXPECT_FALSE(rs.next());
    EXPECT_TRUE(rs.failed());
    other.release();
    RecordSet free = db.query(QStringLiteral("select * from t"));
    EXPECT_FALSE(free.next());
    EXPECT_FALSE(free.failed());
}

// After SQLITE_FULL SQLite has already rolled the transaction back: nothing more may run in
// autocommit mode, and the commit reports the failure.
TEST_F(OpenDb, NothingRunsAfterSQLiteEndedTheTransaction) {
    RecordSet pages = db.query(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.next());
    const qint64 pageCount = pages.integerAt(0);
    pages.close();
    // Leaves room for two more pages: with a count of 2 the limit is 4. Inserting names of 3000
    // characters soon hits it, and the bound of 1000 ends the loop should the limit not take
    // effect.
    ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount + 2)));
    ASSERT_TRUE(db.beginTransaction());
    const QString longName = QString(3000, QLatin1Char('x'));
    int inserted = 0;
    while (db.execute(QStringLiteral("insert into t (name) values (?)"), {longName})) {
        ++inserted;
        ASSERT_LT(inserted, 1000);
    }
    EXPECT_FALSE(db.transactionIntact());
    EXPECT_FALSE(
        db.execute(QStringLiteral("insert into t (name) values (?)"), {QStringLiteral("a")}));
    EXPECT_TRUE(db.query(QStringLiteral("select * from t")).failed());
    // A failed commit still ends the transaction on the Database side. That is what lets the next
    // query run again; it finds no row, since the inserts went with SQLite's own rollback.
    EXPECT_FALSE(db.commitTransaction());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.query(QStringLiteral("select * from t")).count(), 0);
}

TEST_F(OpenDb, QuickCheckFindsDamagedPages) {
    Transaction tx(db);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(db.execute(QStringLiteral("insert into t (name, amount) values (?, ?)"),
                               {QStringLiteral("餐饮%1").arg(i), i}));
    }
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(db.checkIntegrity(), Database::Integrity::Sound);
    db.close();
    const QString path = program.path() + QStringLiteral("/t.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Garbage over a page in the middle of the table's pages.
    ASSERT_TRUE(file.seek(file.size() / 2 / 4096 * 4096));
    // Integer division has rounded the middle of the file down to a multiple of 4096: a size of
    // 100000 gives 50000, then 12, then 49152. The first page stays whole, so open still succeeds
    // and only the integrity check reports the damage.
    file.write(QByteArray(4096, '\x5a'));
    file.close();
    ASSERT_TRUE(db.open(path, false));
    EXPECT_EQ(db.checkIntegrity(), Database::Integrity::Damaged);
}

// A backup holds every committed row, whether the file is copied as it lies (rollback journal)
// or, in WAL mode where committed pages may still be in the log, page by page; the copy is a
// sound database either way.
TEST_F(OpenDb, BackupHoldsEveryCommittedRowInEitherJournalMode) {
    // Both rounds write to the same table, so the copy holds 2000 rows in the first and 4000 in
    // the second; that is why the expected number is read from the database.
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(
            db.execute(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode))));
        {
            Transaction tx(db);
            for (int i = 0; i < 2000; ++i) {
                ASSERT_TRUE(db.execute(QStringLiteral("insert into t (name, amount) values (?, ?)"),
                                       {QStringLiteral("餐饮%1").arg(i), i}));
            }
            ASSERT_TRUE(tx.commit());
        }
        RecordSet stored = db.query(QStringLiteral("select count(*) as n from t"));
        ASSERT_TRUE(stored.next());
        const qint64 rows = stored.integer64(QStringLiteral("n"));
        stored = RecordSet();
        const QString copy =
            program.path() + QStringLiteral("/copy-%1.db").arg(QLatin1String(mode));
        int lastPage = 0;
        int total = 0;
        // Progress arrives as pages copied and pages in all; the last call must report the two as
        // equal, in either mode.
        ASSERT_TRUE(db.backupTo(copy, [&](int copied, int pages) {
            lastPage = copied;
            total = pages;
        }));
        EXPECT_GT(total, 0);
        EXPECT_EQ(lastPage, total);
        Database backup;
        ASSERT_TRUE(backup.open(copy, false));
        EXPECT_EQ(backup.checkIntegrity(Database::CheckDepth::Full), Database::Integrity::Sound);
        RecordSet count = backup.query(QStringLiteral("select count(*) as n from t"));
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.integer64(QStringLiteral("n")), rows);
    }
}

// Two connections on one file: when one replaces the whole content with a copy of another
// generation, the other's next transaction is refused (nothing written, the handler told once)
// until it takes the new content as its own; the replacing connection goes on.
TEST_F(OpenDb, ReplacedContentRefusesTheOtherConnectionsWrites) {
    ASSERT_TRUE(db.execute(QStringLiteral("insert into t (name) values ('旧')")));
    Database other;
    ASSERT_TRUE(other.open(program.path() + QStringLiteral("/t.db"), false));
    int told = 0;
    other.setReplacedHandler([&told] { ++told; });

    Database source;
    ASSERT_TRUE(source.open(program.path() + QStringLiteral("/source.db"), true));
    ASSERT_TRUE(source.execute(
        QStringLiteral("create table t (id INTEGER PRIMARY KEY, name VARCHAR(20), amount DOUBLE);"
                       "insert into t (name) values ('新')")));
    const int generation = Database::newGeneration(db.generation());
    ASSERT_NE(generation, db.generation());
    // The generation travels with the content, so it must be set on the source before the copy;
    // afterwards db reports it as its own.
    ASSERT_TRUE(source.setGeneration(generation));
    ASSERT_TRUE(db.replaceContentWith(source));
    EXPECT_EQ(db.generation(), generation);

    // The first refusal calls the handler and the second does not, so told stays 1 while both
    // transactions are inactive.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Transaction refused(other);
        EXPECT_FALSE(refused.isActive());
        EXPECT_TRUE(other.wasReplaced());
        EXPECT_EQ(told, 1) << attempt;
        EXPECT_FALSE(other.inTransaction());
    }
    // The refusal held no lock: the replacing connection writes.
    {
        Transaction own(db);
        ASSERT_TRUE(own.isActive());
        ASSERT_TRUE(db.execute(QStringLiteral("insert into t (name) values ('再')")));
        ASSERT_TRUE(own.commit());
    }
    other.acceptReplacement();
    EXPECT_FALSE(other.wasReplaced());
    EXPECT_EQ(other.generation(), generation);
    Transaction accepted(other);
    ASSERT_TRUE(accepted.isActive());
    ASSERT_TRUE(other.execute(QStringLiteral("insert into t (name) values ('后')")));
    ASSERT_TRUE(accepted.commit());
    // The inner select fixes the order by id. The result shows that the old row is gone and that
    // the writes of both connections landed after the copied one.
    RecordSet rs = db.query(
        QStringLiteral("select group_concat(name, ',') from (select name from t order by id)"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.textAt(0), QStringLiteral("新,再,后"));
    EXPECT_EQ(told, 1);
}
