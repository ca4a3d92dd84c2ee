#include <gtest/gtest.h>
#include <QThread>

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "core/store/Database.h"
#include "support/TempProgramDir.h"

namespace {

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
    EXPECT_FALSE(db.open(path, false));
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(Database, GarbageFileIsNotOpenedAndStaysUnchanged) {
    TempProgramDir program;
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
    EXPECT_FALSE(rs.eof());
    ASSERT_TRUE(rs.next());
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
    db.execute(QStringLiteral("insert into t (name) values ('inside')"));
    // Another thread's write waits for the transaction instead of landing inside it.
    auto other = QtConcurrent::run(
        [this] { return db.execute(QStringLiteral("insert into t (name) values ('outside')")); });
    QThread::msleep(50);
    EXPECT_FALSE(other.isFinished());
    ASSERT_TRUE(db.rollbackTransaction());
    EXPECT_TRUE(other.result());
    RecordSet rs = db.query(QStringLiteral("select name from t"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text(QStringLiteral("name")), QStringLiteral("outside"));
    EXPECT_FALSE(rs.next());
}
