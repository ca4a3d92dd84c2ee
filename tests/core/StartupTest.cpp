/*
 * Runs start-up in throwaway program folders and checks what it leaves on disk and open in the
 * AppContext: the schema of a new ledger, the upgrade of an older one, the log database that
 * depends on a setting, refused files and file modes. A test that needs existing files puts them
 * in place first, then builds an AppContext on the folder and calls Startup::run, which judges the
 * files as it finds them. Reading a file's bytes before and after a run shows whether start-up
 * wrote to it.
 */
#include <gtest/gtest.h>
#include "core/text/TextFormats.h"

#include <QFileInfo>
#include <QStringList>

#include "core/import/ImportPreferences.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/Schema.h"
#include "core/text/Gb18030.h"
#include "support/FileModes.h"
#include "support/ForeignLock.h"
#include "support/SampleLedger.h"
#include "support/SessionClose.h"
#include "support/TempProgramDir.h"

namespace {

// Every table and index of a database file with its full statement, as SQLite keeps them.
QStringList schemaOf(Database& db) {
    QStringList rows;
    // The fixed order makes the result comparable with a literal list: indexes come before tables,
    // and names are sorted within each type.
    RecordSet rs = db.query(
        QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by type, name"));
    while (rs.next()) {
        // A row reads "type|name|sql". SQLite stores no statement for the indexes it makes itself,
        // so their rows end with the bar, as in "index|sqlite_autoindex_main_brov_1|".
        rows << rs.text(QStringLiteral("type")) + QLatin1Char('|') +
                    rs.text(QStringLiteral("name")) + QLatin1Char('|') +
                    rs.text(QStringLiteral("sql"));
    }
    return rows;
}

QStringList indexColumns(Database& db, const QString& index) {
    QStringList columns;
    RecordSet rs =
        db.query(QStringLiteral("select name from pragma_index_info(?) order by seqno"), {index});
    while (rs.next()) {
        columns << rs.text(QStringLiteral("name"));
    }
    return columns;
}

qint64 pragmaInt(Database& db, const char* pragma) {
    RecordSet rs = db.query(QString::fromLatin1(pragma));
    rs.next();
    return rs.integerAt(0);
}

// Encodes the text as GB18030, so the Chinese section name and values reach set.ini in the bytes
// the program reads. Call it before Startup::run, which takes the log switch from this file.
void writeSettings(const TempProgramDir& program, const QString& text) {
    program.writeData(QStringLiteral("set.ini"), toGb18030(text));
}

}  // namespace

TEST(Startup, LocationCheckIsCaseSensitive) {
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"/home/u/apps/orlwen/orlwen-ledger", true},
        {"/home/u/AppData/Local/Temp/x/orlwen-ledger", true},
        {"/home/u/appdata/local/temp/x/orlwen-ledger", false},
        {"/home/u/local//temp/orlwen-ledger", false},
        {"/tmp/$exa1234/orlwen-ledger", false},
        {"/tmp/$EXA1234/orlwen-ledger", true},
        {"/home/u/local/tempo/orlwen-ledger", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Startup::locationAllowed(QString::fromUtf8(c.path)), c.allowed) << c.path;
    }
}

TEST(Startup, RefusedLocationOpensNothing) {
    TempProgramDir program;
    AppContext context(program.path());
    // The executable's path is passed in separately from the program folder, so a refused location
    // can be tried without moving anything. The data folder must still be missing afterwards,
    // which means the location is judged before any folder is made.
    EXPECT_EQ(Startup::run(context, program.path() + QStringLiteral("/$exa/orlwen-ledger")),
              Startup::Result::LocationRefused);
    EXPECT_FALSE(context.ledgerDb().isOpen());
    EXPECT_FALSE(QFileInfo::exists(program.dataDir()));
}

TEST(Startup, FreshDataFolderHasExactlyTheSchema) {
    TempProgramDir program;
    AppContext context(program.path());
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    Database& db = context.ledgerDb();
    EXPECT_TRUE(db.isOpen());
    // Without a set.ini the log switch counts as off, so no log file is made. Start-up does not
    // write a set.ini with defaults either.
    EXPECT_FALSE(QFileInfo::exists(program.dataDir() + QStringLiteral("log")));
    EXPECT_FALSE(context.logDb().isOpen());
    EXPECT_FALSE(QFileInfo::exists(program.dataDir() + QStringLiteral("set.ini")));

    // Must stay in the order schemaOf returns. SQLite keeps the text of a CREATE statement with
    // its inner spacing, so even a reformatted statement in the schema fails here. The two
    // autoindex rows come from "PRIMARY KEY UNIQUE" on admin_brov and main_brov; the other three
    // tables have a plain INTEGER PRIMARY KEY, which needs no index of its own.
    const QStringList expected = {
        QStringLiteral("index|admin1|CREATE INDEX admin1 ON admin_brov (name, pass)"),
        QStringLiteral("index|admin3|CREATE INDEX admin3 ON main_brov (addtime, lb, q1, q2, fl, "
                       "userid)"),
        QStringLiteral("index|sqlite_autoindex_admin_brov_1|"),
        QStringLiteral("index|sqlite_autoindex_main_brov_1|"),
        QStringLiteral("table|admin_brov|CREATE TABLE admin_brov (id INTEGER PRIMARY KEY UNIQUE, "
                       "name VARCHAR (20), pass VARCHAR (35), wt VARCHAR (30), da VARCHAR (30))"),
        QStringLiteral(
            "table|hk_list|CREATE TABLE hk_list (id INTEGER PRIMARY KEY,userid INT,name "
            "VARCHAR(30),jkid INT,hktime DATETIME,hkqqqq DOUBLE,fl VARCHAR(50),bs TEXT)"),
        QStringLiteral("table|jk_main|CREATE TABLE jk_main (id INTEGER PRIMARY KEY,userid INT,name "
                       "VARCHAR(30),jktime DATETIME,ddh VARCHAR(50),lc VARCHAR(10),qqqq1 DOUBLE,"
                       "qqqq2 DOUBLE,fl VARCHAR(50),bs TEXT)"),
        QStringLiteral("table|main_brov|CREATE TABLE main_brov (id INTEGER PRIMARY KEY UNIQUE, "
                       "addtime DATETIME, lb VARCHAR (30), q1 DOUBLE, q2 DOUBLE, fl VARCHAR (50), "
                       "bs TEXT, userid INT, ljr varchar(30))"),
        QStringLiteral("table|orlwen_set|CREATE TABLE orlwen_set (id INTEGER PRIMARY KEY,userid "
                       "INT,name VARCHAR(30),nl TEXT)"),
    };
    EXPECT_EQ(schemaOf(db), expected);
    EXPECT_EQ(indexColumns(db, QStringLiteral("admin3")),
              QStringList({"addtime", "lb", "q1", "q2", "fl", "userid"}));
    // Page size and encoding are settled when a database is created, and the encoding cannot be
    // changed once it has content. A change to either in the schema code would therefore split new
    // ledgers from existing ones.
    EXPECT_EQ(pragmaInt(db, "PRAGMA page_size"), 4096);
    RecordSet enc = db.query(QStringLiteral("PRAGMA encoding"));
    enc.next();
    EXPECT_EQ(enc.textAt(0), QStringLiteral("UTF-8"));
    // Start-up puts no default rows into any of the five tables.
    for (const char* table : {"admin_brov", "main_brov", "orlwen_set", "jk_main", "hk_list"}) {
        EXPECT_EQ(db.query(QStringLiteral("select * from ") + QLatin1String(table)).count(), 0);
    }
}

TEST(Startup, SecondStartLeavesDataUntouched) {
    TempProgramDir program;
    {
        AppContext context(program.path());
        ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
        context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, userid, ljr) "
                           "values ('2024-05-01 08:30:00', '餐饮', 0, 30, 1, '小王')"));
    }
    // Read after the inner scope has ended the first context, so the inserted row belongs to the
    // state that the second start must preserve.
    const QByteArray before = program.readData(QStringLiteral("zb.brov"));
    AppContext context(program.path());
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    // The second context is taken down before the comparison, so a write made while closing would
    // show up as well.
    context.teardown();
    EXPECT_EQ(program.readData(QStringLiteral("zb.brov")), before);
}

TEST(Startup, OlderLedgerGainsHandlerColumnAndKeepsRows) {
    TempProgramDir program;
    // SQLite does not create missing folders, and start-up has not run yet, so the test makes the
    // data folder itself.
    QDir().mkpath(program.dataDir());
    {
        Database old;
        ASSERT_TRUE(old.open(program.dataDir() + QStringLiteral("zb.brov"), true));
        // This main_brov has no ljr column, and orlwen_set, jk_main and hk_list are absent. Both
        // admin_brov and main_brov are there, though, and start-up takes the file for a ledger; a
        // file with main_brov alone is refused in a later test.
        ASSERT_TRUE(old.execute(QStringLiteral(
            "CREATE TABLE admin_brov (id INTEGER PRIMARY KEY UNIQUE, name VARCHAR (20), pass "
            "VARCHAR (35), wt VARCHAR (30), da VARCHAR (30));"
            "CREATE TABLE main_brov (id INTEGER PRIMARY KEY UNIQUE, addtime DATETIME, lb VARCHAR "
            "(30), q1 DOUBLE, q2 DOUBLE, fl VARCHAR (50), bs TEXT, userid INT);"
            "insert into main_brov (addtime, lb, q1, q2, fl, bs, userid) values "
            "('2020-01-02 03:04:05', '工资', 5000, 0, '银行卡', '一月', 1);")));
    }
    AppContext context(program.path());
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    RecordSet rs = context.ledgerDb().query(QStringLiteral("select * from main_brov"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text(QStringLiteral("lb")), QStringLiteral("工资"));
    EXPECT_DOUBLE_EQ(rs.real(QStringLiteral("q1")), 5000);
    // The column is looked up by name, where a negative index would mean it is missing. The old
    // row holds NULL in it, not an empty text.
    EXPECT_GE(rs.columnIndex(QStringLiteral("ljr")), 0);
    EXPECT_TRUE(rs.isNullAt(rs.columnIndex(QStringLiteral("ljr"))));
    EXPECT_EQ(context.ledgerDb().query(QStringLiteral("select * from orlwen_set")).count(), 0);
    EXPECT_EQ(context.ledgerDb().query(QStringLiteral("select * from jk_main")).count(), 0);
}

TEST(Startup, LogDatabaseFollowsTheLogSwitch) {
    {  // on, no file: the log file is made and opened, with exactly its schema
        TempProgramDir program;
        // m6 is the key of the log switch and 是 turns it on. It has to be in the file before run,
        // which decides there whether to open the log.
        writeSettings(program, QStringLiteral("[Orlwen记账本]\r\nm6=是\r\n"));
        AppContext context(program.path());
        ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
        ASSERT_TRUE(context.logDb().isOpen());
        EXPECT_EQ(schemaOf(context.logDb()).size(), 5);  // table, autoindex, three indexes
        EXPECT_EQ(indexColumns(context.logDb(), QStringLiteral("brov")),
                  QStringList({"id", "name", "nl"}));
        // The log entry takes its userid from the logged-in account in the context, so the 7 set
        // here must come back from the table below.
        context.setLoggedIn(QStringLiteral("家庭"), 7);
        writeLogEntry(context, QStringLiteral("登录账本"));
        RecordSet rs = context.logDb().query(
            QStringLiteral("select addtime, name, nl, userid from log_orlwen"));
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.text(QStringLiteral("name")), QStringLiteral("登录账本"));
        // An entry written without details reads back with an empty text here.
        EXPECT_EQ(rs.text(QStringLiteral("nl")), QString());
        EXPECT_EQ(rs.integer(QStringLiteral("userid")), 7);
        EXPECT_TRUE(parseDateTimeText(rs.text(QStringLiteral("addtime"))).isValid());
    }
    {  // on, existing file: opened as it is
        TempProgramDir program;
        writeSettings(program, QStringLiteral("[Orlwen记账本]\r\nm6=是\r\n"));
        ASSERT_TRUE(Schema::createLogFile(program.dataDir() + QStringLiteral("log")));
        AppContext context(program.path());
        ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
        EXPECT_TRUE(context.logDb().isOpen());
    }
    {  // off, existing file: neither opened nor changed, and nothing is logged
        TempProgramDir program;
        // These bytes would make opening fail, as the junk log in the last block does. An Ok
        // result therefore shows that start-up did not try the file while the switch was off.
        program.writeData(QStringLiteral("log"), QByteArray("not even a database"));
        AppContext context(program.path());
        ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
        EXPECT_FALSE(context.logDb().isOpen());
        writeLogEntry(context, QStringLiteral("登录账本"));
        EXPECT_EQ(program.readData(QStringLiteral("log")), QByteArray("not even a database"));
    }
    {  // on, log file is junk: open failure
        TempProgramDir program;
        writeSettings(program, QStringLiteral("[Orlwen记账本]\r\nm6=是\r\n"));
        // A SQLite file begins with a fixed header text, which a run of 0x01 bytes lacks. An
        // unusable log alone is enough to fail the whole start, although nothing is wrong with the
        // ledger in this folder.
        program.writeData(QStringLiteral("log"), QByteArray(5000, '\x01'));
        AppContext context(program.path());
        EXPECT_EQ(Startup::run(context, program.executable()), Startup::Result::OpenFailed);
    }
}

TEST(Startup, GarbageLedgerIsAnOpenFailureAndStaysByteForByte) {
    TempProgramDir program;
    // 45056 is 11 times 4096, a whole number of the ledger's pages, so the length alone does not
    // give the file away as no ledger.
    QByteArray garbage(45056, '\0');
    for (int i = 0; i < garbage.size(); ++i) {
        // Gives a repeatable pattern: byte 0 is 7, byte 1 is 38, byte 8 is 255 and byte 9 wraps
        // round to 30. As 31 is odd, all 256 values appear before the pattern repeats.
        garbage[i] = static_cast<char>((i * 31 + 7) & 0xff);
    }
    program.writeData(QStringLiteral("zb.brov"), garbage);
    AppContext context(program.path());
    EXPECT_EQ(Startup::run(context, program.executable()), Startup::Result::OpenFailed);
    EXPECT_FALSE(context.ledgerDb().isOpen());
    EXPECT_EQ(program.readData(QStringLiteral("zb.brov")), garbage);
}

// Files that are not this program's: start-up refuses them before any statement writes, and
// leaves them byte for byte as they were.
TEST(Startup, ForeignFilesAreRefusedAndStayByteForByte) {
    // To SQLite a 0-byte file is a valid empty database, so opening it is no test. Start-up has to
    // tell it from a missing file, which it creates and fills with the schema.
    const struct {
        const char* name;
        const char* file;
        const char* tables;  // made in a fresh SQLite file; null: an empty (0-byte) file
        // Set for the log cases, since start-up looks at the log file only with the switch on and
        // would otherwise pass over a foreign one.
        bool logOn;
    } cases[] = {
        {"empty ledger file", "zb.brov", nullptr, false},
        {"ledger of another program", "zb.brov",
         "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
         "INSERT INTO notes (body) VALUES ('keep me');",
         false},
        {"only one of the ledger's tables", "zb.brov",
         "CREATE TABLE main_brov (id INTEGER PRIMARY KEY, addtime DATETIME, lb VARCHAR (30), "
         "q1 DOUBLE, q2 DOUBLE, fl VARCHAR (50), bs TEXT, userid INT);",
         false},
        {"empty log file", "log", nullptr, true},
        {"log of another program", "log", "CREATE TABLE log (id INTEGER PRIMARY KEY, line TEXT);",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramDir program;
        if (c.logOn) {
            writeSettings(program, QStringLiteral("[Orlwen记账本]\r\nm6=是\r\n"));
        }
        const QString file = QString::fromLatin1(c.file);
        if (c.tables == nullptr) {
            program.writeData(file, QByteArray());
        } else {
            QDir().mkpath(program.dataDir());
            // Local to this branch, so the connection is gone before the reference bytes are read
            // below.
            Database other;
            ASSERT_TRUE(other.open(program.dataDir() + file, true));
            ASSERT_TRUE(other.execute(QString::fromUtf8(c.tables)));
        }
        const QByteArray before = program.readData(file);
        {
            AppContext context(program.path());
            EXPECT_EQ(Startup::run(context, program.executable()), Startup::Result::OpenFailed);
            // Checks the database that belongs to the file under test. In the log cases nothing is
            // claimed about the ledger.
            EXPECT_FALSE(file == QStringLiteral("zb.brov") ? context.ledgerDb().isOpen()
                                                           : context.logDb().isOpen());
        }
        EXPECT_EQ(program.readData(file), before);
    }
}

namespace {

// A ledger with a few thousand records, as start-up leaves it.
}  // namespace

TEST(Startup, IntegrityCheckFindsDamagedLedgers) {
    // The dropped columns are ones that no index uses, because SQLite refuses to drop an indexed
    // column: admin3 does not cover bs, and admin1 covers only name and pass.
    const struct {
        const char* name;
        const char* statement;  // run on the ledger before the check
        bool corruptPages;
        Database::Integrity expected;
    } cases[] = {
        {"sound ledger", nullptr, false, Database::Integrity::Sound},
        {"pages overwritten", nullptr, true, Database::Integrity::Damaged},
        {"main_brov dropped", "DROP TABLE main_brov", false, Database::Integrity::Damaged},
        {"a column of main_brov dropped", "ALTER TABLE main_brov DROP COLUMN bs", false,
         Database::Integrity::Damaged},
        {"a column of admin_brov dropped", "ALTER TABLE admin_brov DROP COLUMN wt", false,
         Database::Integrity::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramDir program;
        ASSERT_TRUE(fillSampleLedger(program));
        if (c.corruptPages) {
            // The pages are overwritten before the context exists, so no open connection holds
            // sound copies of them in its cache.
            ASSERT_TRUE(corruptMiddlePages(program));
        }
        AppContext context(program.path());
        // Start-up accepts the ledger with overwritten pages too. It does not look for such damage
        // itself; that is left to checkLedgerIntegrity.
        ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
        if (c.statement != nullptr) {
            // Runs after start-up because start-up judges the tables on its own and may refuse or
            // extend a ledger, so the check would not see the intended state.
            ASSERT_TRUE(context.ledgerDb().execute(QString::fromLatin1(c.statement)));
        }
        // After a DROP the file is still a well-formed database to SQLite. Damaged in those cases
        // has to come from comparing the tables and columns with the expected ones, not from a
        // page check alone.
        EXPECT_EQ(Startup::checkLedgerIntegrity(context), c.expected);
    }
}

// A ledger that cannot be read is not called damaged: nothing is known about it.
TEST(Startup, IntegrityCheckOfABusyOrClosedLedgerChecksNothing) {
    TempProgramDir program;
    AppContext context(program.path());
    // Start-up has not run yet, so the ledger is closed. The answer is the same as for a locked
    // one.
    EXPECT_EQ(Startup::checkLedgerIntegrity(context), Database::Integrity::Busy);
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    // Keeps the check from waiting long for a lock that this test holds on purpose.
    context.ledgerDb().setBusyTimeout(20);
    // Taken only after start-up, which needs the ledger itself. An exclusive lock keeps other
    // connections from reading as well as from writing.
    ForeignLock other(program.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Exclusive);
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(Startup::checkLedgerIntegrity(context), Database::Integrity::Busy);
    other.release();
    // The same open connection gives a full answer once the lock is gone, so a Busy result does
    // not stick.
    EXPECT_EQ(Startup::checkLedgerIntegrity(context), Database::Integrity::Sound);
}

TEST(Startup, UnwritableDataFolderIsAnOpenFailureWithNothingHalfMade) {
    TempProgramDir program;
    // A plain file where the data folder should be: the folder cannot be made.
    QFile blocker(program.path() + QStringLiteral("/data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppContext context(program.path());
    EXPECT_EQ(Startup::run(context, program.executable()), Startup::Result::OpenFailed);
    EXPECT_TRUE(QFileInfo(program.path() + QStringLiteral("/data")).isFile());
    // The listing would also show a file or folder left behind beside the blocked one.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"data"}));
}

// Under the desktop's common umask 022 every folder and file the program makes is its user's
// alone: the folders 0700, the files 0600.
TEST(Startup, WhatTheProgramMakesIsItsUsersAlone) {
    // With this mask a file asked for as 0666 becomes 0644 and a folder asked for as 0777 becomes
    // 0755. The modes 0600 and 0700 below can thus only come from the program, not from the
    // environment. The mask has to be set before the first file is made.
    const ScopedUmask desktopMask(022);
    TempProgramDir program;
    AppContext context(program.path());
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    // This call and the next three each bring a file into being that start-up alone did not make.
    // m6 is written after run, so the log has to be opened explicitly.
    ASSERT_TRUE(context.settingsStore().writeSetting(QStringLiteral("m6"), QStringLiteral("是")));
    ASSERT_TRUE(context.settingsStore().writeLogin(QStringLiteral("家庭"), QStringLiteral("x")));
    ASSERT_TRUE(Startup::openLogDatabase(context));
    ASSERT_TRUE(ImportPreferences().save(context.dataDir()));
    // Set in memory only, which is enough for the close below to make a backup. Its path is in the
    // outcome and is checked with the other files.
    context.settings().backupOnClose = QStringLiteral("是");
    const MainWindowClose::Outcome outcome = closeAsTheProgramDoes(context);
    ASSERT_FALSE(outcome.backupFailed);

    // dataDir() ends with a slash, so file names are appended directly, while program.path() has
    // none and needs one.
    const QString data = program.dataDir();
    const QString backups = program.path() + QStringLiteral("/data_bak");
    const struct {
        QString path;
        int mode;
    } cases[] = {
        {data, 0700},
        {data + QStringLiteral("zb.brov"), 0600},
        {data + QStringLiteral("log"), 0600},
        {data + QStringLiteral("set.ini"), 0600},
        {data + QStringLiteral("login.ini"), 0600},
        {data + QStringLiteral("import.json"), 0600},
        {backups, 0700},
        {outcome.backupPath, 0600},
        {backups + QStringLiteral("/还原数据说明.txt"), 0600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileMode(c.path), c.mode) << c.path.toStdString();
    }
}

// A copy beside its program folder keeps the modes its files and folder already have, also
// when the program writes them anew.
TEST(Startup, ExistingFilesBesideTheProgramKeepTheirModes) {
    const ScopedUmask desktopMask(022);
    TempProgramDir program;
    const QString data = program.dataDir();
    {
        AppContext first(program.path());
        ASSERT_EQ(Startup::run(first, program.executable()), Startup::Result::Ok);
        ASSERT_TRUE(first.settingsStore().writeSetting(QStringLiteral("m6"), QStringLiteral("是")));
        ASSERT_TRUE(first.settingsStore().writeLogin(QStringLiteral("家庭"), QStringLiteral("x")));
        ASSERT_TRUE(Startup::openLogDatabase(first));
    }
    const QStringList files = {QStringLiteral("zb.brov"), QStringLiteral("log"),
                               QStringLiteral("set.ini"), QStringLiteral("login.ini")};
    // The program gives new files 0600 and a new folder 0700. The wider modes set here differ from
    // those, so a file replaced by a new one without taking over its mode would show up as 0600.
    ASSERT_TRUE(setFileMode(data, 0755));
    for (const QString& name : files) {
        ASSERT_TRUE(setFileMode(data + name, 0644));
    }

    // The first context saved m6=是, so this start opens the log by itself and the entry written
    // below reaches the file.
    AppContext context(program.path());
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    // Writes m1 and not m6, so set.ini is rewritten while the log switch stays on.
    ASSERT_TRUE(context.settingsStore().writeSetting(QStringLiteral("m1"), QStringLiteral("否")));
    ASSERT_TRUE(context.settingsStore().writeLogin(QStringLiteral("家庭"), QStringLiteral("y")));
    writeLogEntry(context, QStringLiteral("登录账本"));
    EXPECT_EQ(fileMode(data), 0755);
    for (const QString& name : files) {
        EXPECT_EQ(fileMode(data + name), 0644) << name.toStdString();
    }
}
