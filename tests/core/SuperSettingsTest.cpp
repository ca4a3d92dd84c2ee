#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "core/oplog/OperationLog.h"
#include "core/settings/SuperSettings.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/LedgerSettings.h"
#include "core/store/Schema.h"
#include "core/text/Gb18030.h"
#include "support/LoggedInContext.h"

namespace {

const QStringList kKeys = {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"};

// A started program folder with account 5 logged in and the settings read into memory, as
// when the main window has opened. The log is off and its file missing.
class SuperSettingsTest : public ::testing::Test, public LoggedInContext {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(logIn(5, QStringLiteral("家庭")));
        context.settings() = LedgerSettings::read(context.settingsStore());
        ASSERT_FALSE(QFileInfo::exists(logPath()));
    }

    QString logPath() const { return program.dataDir() + QStringLiteral("log"); }

    // The keys m1 to m8 as set.ini holds them now ("" when missing).
    QStringList fileValues() const {
        QStringList values;
        for (const QString& key : kKeys) {
            values << context.settingsStore().readSetting(key, QString());
        }
        return values;
    }

    // The log entries of the file as "name|details|userid", oldest first, read through a
    // connection of their own (so also while the program's log is closed).
    QStringList logFileEntries() const {
        Database log;
        if (!log.open(logPath(), false)) {
            return {QStringLiteral("<no log file>")};
        }
        QStringList rows;
        RecordSet rs =
            log.query(QStringLiteral("select name, nl, userid from log_orlwen order by id"));
        while (rs.next()) {
            rows << rs.text(QStringLiteral("name")) + u'|' + rs.text(QStringLiteral("nl")) + u'|' +
                        QString::number(rs.integer(QStringLiteral("userid")));
        }
        return rows;
    }
};

SuperSettings logOnly(bool on) {
    SuperSettings s;
    s.logOn = on;
    return s;
}

const QString kSaveEntry = QStringLiteral("修改设置|修改超级设置|5");

}  // namespace

// Each box reaches its own key, in memory and in set.ini, and no other: a crossed pair (m5 saved
// from the print box, say) shows as a wrong row.
TEST_F(SuperSettingsTest, EachBoxReachesItsOwnKeyInMemoryAndFile) {
    struct Case {
        bool SuperSettings::*box;
        int keyIndex;  // into kKeys
    };
    const Case cases[] = {
        {&SuperSettings::protectEdit, 0},         {&SuperSettings::protectDelete, 1},
        {&SuperSettings::protectCompareChart, 2}, {&SuperSettings::protectItemChart, 3},
        {&SuperSettings::protectExport, 4},       {&SuperSettings::logOn, 5},
        {&SuperSettings::lockRecordTime, 6},      {&SuperSettings::protectPrint, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kKeys[c.keyIndex].toStdString());
        SuperSettings chosen;
        chosen.*c.box = true;
        const SuperSaveOutcome outcome = saveSuperSettings(context, chosen);
        EXPECT_FALSE(outcome.logOpenFailed);
        EXPECT_TRUE(outcome.settingsFileWritten);
        EXPECT_TRUE(outcome.snapshotSaved);

        QStringList expected(kKeys.size(), QStringLiteral("否"));
        expected[c.keyIndex] = QStringLiteral("是");
        EXPECT_EQ(fileValues(), expected);
        // What the windows read from memory from now on: the gate, the add-records window and
        // every log writer.
        EXPECT_EQ(SuperSettings::inForce(context), chosen);
        const LedgerSettings& memory = context.settings();
        EXPECT_EQ(QStringList({memory.protectEdit, memory.protectDelete, memory.protectCompareChart,
                               memory.protectItemChart, memory.protectExport, context.logSwitch(),
                               memory.lockRecordTime, memory.protectPrint}),
                  expected);
    }
}

TEST_F(SuperSettingsTest, SwitchingTheLogOnMakesTheFileAndTheSaveIsItsFirstEntry) {
    const SuperSaveOutcome outcome = saveSuperSettings(context, logOnly(true));
    EXPECT_FALSE(outcome.logOpenFailed);
    EXPECT_TRUE(context.logDb().isOpen());
    EXPECT_EQ(context.logSwitch(), QStringLiteral("是"));
    EXPECT_EQ(context.settingsStore().readSetting(QStringLiteral("m6"), QString()),
              QStringLiteral("是"));
    EXPECT_EQ(logFileEntries(), QStringList{kSaveEntry});
}

TEST_F(SuperSettingsTest, LogOffLogsNothingAndClosesAndOnAgainReopensInTheSameRun) {
    saveSuperSettings(context, logOnly(true));
    ASSERT_TRUE(context.logDb().isOpen());

    SuperSettings off;
    off.protectDelete = true;
    const SuperSaveOutcome outcome = saveSuperSettings(context, off);
    EXPECT_FALSE(outcome.logOpenFailed);
    EXPECT_FALSE(context.logDb().isOpen());
    EXPECT_EQ(context.logSwitch(), QStringLiteral("否"));
    EXPECT_EQ(context.settingsStore().readSetting(QStringLiteral("m6"), QString()),
              QStringLiteral("否"));
    writeLogEntry(context, QStringLiteral("登录账本"));  // any writer: nothing while off
    EXPECT_EQ(logFileEntries(), QStringList{kSaveEntry});

    saveSuperSettings(context, logOnly(true));
    EXPECT_TRUE(context.logDb().isOpen());
    writeLogEntry(context, QStringLiteral("登录账本"));
    EXPECT_EQ(logFileEntries(),
              QStringList({kSaveEntry, kSaveEntry, QStringLiteral("登录账本||5")}));
}

// Keeping the log on while it already is open writes into the same file and keeps it open.
TEST_F(SuperSettingsTest, LogAlreadyOnStaysOpen) {
    context.setLogSwitch(QStringLiteral("是"));
    ASSERT_TRUE(Startup::openLogDatabase(context));
    writeLogEntry(context, QStringLiteral("登录账本"));
    saveSuperSettings(context, logOnly(true));
    EXPECT_TRUE(context.logDb().isOpen());
    EXPECT_EQ(logFileEntries(), QStringList({QStringLiteral("登录账本||5"), kSaveEntry}));
}

// A log file that cannot be made or opened as a log keeps the log off and says so; every other
// option of the save is kept, the snapshot included, and the file stays as it was.
TEST_F(SuperSettingsTest, UnopenableLogStaysOffAndTheRestIsSaved) {
    const QByteArray junk(3000, '\x07');
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"a folder where the file should be", [&] { QDir().mkpath(logPath()); }},
        {"a file that is no database", [&] { program.writeData(QStringLiteral("log"), junk); }},
        {"another program's database",
         [&] {
             Database other;
             ASSERT_TRUE(other.open(logPath(), true));
             ASSERT_TRUE(other.execute(QStringLiteral("create table notes (t text)")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logPath()).removeRecursively();
        QFile::remove(logPath());
        c.prepare();
        const QByteArray before = program.readData(QStringLiteral("log"));

        SuperSettings chosen;
        chosen.protectEdit = chosen.protectDelete = chosen.protectCompareChart = true;
        chosen.protectItemChart = chosen.protectExport = chosen.lockRecordTime = true;
        chosen.protectPrint = chosen.logOn = true;
        const SuperSaveOutcome outcome = saveSuperSettings(context, chosen);

        EXPECT_TRUE(outcome.logOpenFailed);
        EXPECT_TRUE(outcome.settingsFileWritten);
        EXPECT_TRUE(outcome.snapshotSaved);
        EXPECT_FALSE(context.logDb().isOpen());
        EXPECT_EQ(context.logSwitch(), QStringLiteral("否"));
        SuperSettings saved = chosen;
        saved.logOn = false;
        EXPECT_EQ(SuperSettings::inForce(context), saved);
        EXPECT_EQ(fileValues(), QStringList({"是", "是", "是", "是", "是", "否", "是", "是"}));
        EXPECT_EQ(program.readData(QStringLiteral("log")), before);
    }
}

// The snapshot taken last holds the whole saved file: with set.ini gone, the next login
// restores exactly the saved options.
TEST_F(SuperSettingsTest, SnapshotRestoresTheSavedOptions) {
    ASSERT_TRUE(
        context.settingsStore().writeSetting(QStringLiteral("时间模式"), QStringLiteral("c")));
    SuperSettings chosen;
    chosen.protectDelete = chosen.lockRecordTime = chosen.protectPrint = chosen.logOn = true;
    saveSuperSettings(context, chosen);
    const QByteArray file = program.readData(QStringLiteral("set.ini"));

    ASSERT_TRUE(QFile::remove(context.settingsStore().settingsPath()));
    context.settingsStore().restoreSettingsIfMissing(context.ledgerDb(), 5);
    EXPECT_EQ(program.readData(QStringLiteral("set.ini")), file);
    EXPECT_EQ(fileValues(), QStringList({"否", "是", "否", "否", "否", "是", "是", "是"}));
    EXPECT_EQ(LedgerSettings::read(context.settingsStore()).timeMode, QStringLiteral("c"));
}

// set.ini that cannot be written (here a folder stands in its place) is reported, and the
// options still apply from memory for this run. The account's snapshot keeps the last good copy:
// the file holds neither the saved options nor any text to copy over it.
TEST_F(SuperSettingsTest, UnwritableSettingsFileIsReportedAndMemoryStillApplies) {
    const QString good = QStringLiteral("[Orlwen记账本]\r\nm2=是\r\n时间模式=c\r\n");
    ASSERT_TRUE(context.ledgerDb().execute(
        QStringLiteral("insert into orlwen_set (userid, name, nl) values (5, 'brov_set', ?)"),
        {good}));
    QFile::remove(context.settingsStore().settingsPath());
    ASSERT_TRUE(QDir().mkpath(context.settingsStore().settingsPath()));
    SuperSettings chosen;
    chosen.protectDelete = true;
    const SuperSaveOutcome outcome = saveSuperSettings(context, chosen);
    EXPECT_FALSE(outcome.settingsFileWritten);
    EXPECT_FALSE(outcome.snapshotSaved);
    EXPECT_EQ(context.settings().protectDelete, QStringLiteral("是"));
    RecordSet rs = context.ledgerDb().query(
        QStringLiteral("select nl from orlwen_set where name = 'brov_set' and userid = 5"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.text(QStringLiteral("nl")), good);
}
