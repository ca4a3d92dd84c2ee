/*
 * Checks how settings and logins are stored under a temporary data folder, and how settings are
 * copied to and from the ledger database. A SettingsStore reads and writes single keys, and
 * LedgerSettings::read collects them into typed fields, with defaults for absent keys. The tests
 * compare file bytes as well as values, because the encoding, the line ends and other keys must
 * survive a write. The snapshot test also needs a completed startup, which provides the database.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/LedgerSettings.h"
#include "core/store/SettingsStore.h"
#include "core/text/Gb18030.h"
#include "support/TempProgramDir.h"

TEST(Settings, DefaultsWhenFileIsMissing) {
    TempProgramDir program;
    const LedgerSettings s = LedgerSettings::read(SettingsStore(program.dataDir()));
    EXPECT_EQ(s.tableRows, 50);
    EXPECT_EQ(s.loadMode, QStringLiteral("b"));
    EXPECT_EQ(s.loadModeAfterAdding, QStringLiteral("bb"));
    // These seven switches are off unless the file says otherwise, while backupOnClose below is on
    // by default.
    for (const QString& v :
         {s.protectEdit, s.protectDelete, s.protectCompareChart, s.protectItemChart,
          s.protectExport, s.lockRecordTime, s.protectPrint}) {
        EXPECT_EQ(v, QStringLiteral("否"));
    }
    EXPECT_EQ(s.closeMode, QString());
    EXPECT_EQ(s.backupOnClose, QStringLiteral("是"));
    EXPECT_EQ(s.printMode, QStringLiteral("a"));
    EXPECT_EQ(s.timeMode, QStringLiteral("a"));
    EXPECT_EQ(s.foreColor, -1);
    EXPECT_EQ(s.backColor, -1);
    EXPECT_EQ(s.colourMode, 0);
}

TEST(Settings, ReadsGbkFileWrittenByAnotherProgram) {
    TempProgramDir program;
    // Section and keys in GBK bytes, Windows line ends, mixed case of the section name.
    program.writeData(QStringLiteral("set.ini"),
                      toGb18030(QStringLiteral("[orlwen记账本]\r\nm6=是\r\nm3=是 \r\n关闭方式=\r\n"
                                               "表格行数=30\r\n前景色=255\r\n")));
    const SettingsStore store(program.dataDir());
    // The file has "m6" and a lower-case section name, so both names are matched without regard to
    // case.
    EXPECT_EQ(store.readSetting(QStringLiteral("M6"), QStringLiteral("否")), QStringLiteral("是"));
    // The blank after the value matters: only the exact word counts as yes.
    EXPECT_FALSE(isYes(store.readSetting(QStringLiteral("m3"), QStringLiteral("否"))));  // "是 "
    // Present but empty is empty, not the default.
    EXPECT_EQ(store.readSetting(QStringLiteral("关闭方式"), QStringLiteral("x")), QString());
    const LedgerSettings s = LedgerSettings::read(store);
    EXPECT_EQ(s.tableRows, 30);
    EXPECT_EQ(s.foreColor, 255);
}

TEST(Settings, JunkFileGivesDefaultsForWhatItCannotRead) {
    TempProgramDir program;
    QByteArray junk;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so the low byte runs through all 256 values in every 256 steps. The 4096
        // bytes therefore hold each value 16 times, NUL and line breaks included.
        junk.append(static_cast<char>((i * 7919) & 0xff));
    }
    // The leading line feed ends whatever line the noise left open, so the section header starts a
    // line of its own. The malformed lines after it must not hide the valid key that follows in
    // the same section.
    junk.append("\n[Orlwen\xbc\xc7\xd5\xcb\xb1\xbe]\nbroken line\n=novalue\n\x81\x30=\xff\n");
    junk.append(toGb18030(QStringLiteral("时间模式=c\n")));
    program.writeData(QStringLiteral("set.ini"), junk);
    const SettingsStore store(program.dataDir());
    const LedgerSettings s = LedgerSettings::read(store);
    EXPECT_EQ(s.timeMode, QStringLiteral("c"));
    // This key is not in the file yet, so the default applies until the write below.
    EXPECT_EQ(s.loadMode, QStringLiteral("b"));
    // Writing one key keeps every other byte of the file.
    ASSERT_TRUE(store.writeSetting(QStringLiteral("加载方式"), QStringLiteral("a")));
    const QByteArray after = program.readData(QStringLiteral("set.ini"));
    // Compares the first 100 bytes of the noise, after turning line feeds into CR LF. Noise that
    // was decoded and encoded again could fail to match.
    EXPECT_TRUE(after.contains(junk.left(4096).replace('\n', "\r\n").left(100)));
    EXPECT_EQ(store.readSetting(QStringLiteral("加载方式"), QString()), QStringLiteral("a"));
    EXPECT_EQ(store.readSetting(QStringLiteral("时间模式"), QString()), QStringLiteral("c"));
}

TEST(Settings, EntryGridRowsStayWithinOneToTheMost) {
    const std::pair<int, int> cases[] = {{50, 50}, {1, 1},         {20000, 20000},    {0, 1},
                                         {-3, 1},  {20001, 20000}, {100000000, 20000}};
    for (const auto& [setting, rows] : cases) {
        LedgerSettings settings;
        settings.tableRows = setting;
        // The stored number is left as it is; only entryGridRows() limits it to 1 to 20000. So 0
        // and -3 give 1, and 20001 gives 20000.
        EXPECT_EQ(settings.entryGridRows(), rows) << setting;
    }
}

TEST(Settings, WriteCreatesFileAndKeepsOtherKeys) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const SettingsStore store(program.dataDir());
    ASSERT_TRUE(store.writeSetting(QStringLiteral("m1"), QStringLiteral("是")));
    ASSERT_TRUE(store.writeSetting(QStringLiteral("着色方式"), QStringLiteral("2")));
    // Writing an existing key replaces its value where it stands, so m1 stays ahead of the key
    // added after it.
    ASSERT_TRUE(store.writeSetting(QStringLiteral("m1"), QStringLiteral("否")));
    ASSERT_TRUE(store.writeLogin(QStringLiteral("家庭账本"), QStringLiteral("abc=")));
    // The exact bytes show that the section header is created once, that lines end in CR LF and
    // that the login is not kept in set.ini.
    EXPECT_EQ(program.readData(QStringLiteral("set.ini")),
              toGb18030(QStringLiteral("[Orlwen记账本]\r\nm1=否\r\n着色方式=2\r\n")));
    // The value itself ends in an equals sign, which must come back intact.
    EXPECT_EQ(store.readLogin(QStringLiteral("家庭账本")), QStringLiteral("abc="));
    EXPECT_EQ(store.readLogin(QStringLiteral("别的账本")), QString());
}

TEST(Settings, SnapshotRestoresTheFirstAccountToLogInAfterTheFileWentMissing) {
    TempProgramDir program;
    AppContext context(program.path());
    // The snapshots need the ledger database, so a failed startup ends the test here.
    ASSERT_EQ(Startup::run(context, program.executable()), Startup::Result::Ok);
    const SettingsStore& store = context.settingsStore();

    // Account 1's snapshot holds "b" and account 2's holds "c", so the value read after a restore
    // tells which snapshot was used.
    store.writeSetting(QStringLiteral("时间模式"), QStringLiteral("b"));
    store.saveSettingsSnapshot(context.ledgerDb(), 1);
    store.writeSetting(QStringLiteral("时间模式"), QStringLiteral("c"));
    store.saveSettingsSnapshot(context.ledgerDb(), 2);
    store.saveSettingsSnapshot(context.ledgerDb(), 2);  // updates, never a second row
    EXPECT_EQ(context.ledgerDb()
                  .query(QStringLiteral("select id from orlwen_set where userid = 2"))
                  .count(),
              1);

    // A restore acts only when the file is missing, so it has to be removed first. Account 3 comes
    // before account 1 because a successful restore would bring the file back and leave nothing to
    // test.
    QFile::remove(store.settingsPath());
    store.restoreSettingsIfMissing(context.ledgerDb(), 3);  // no snapshot: file stays missing
    EXPECT_FALSE(QFile::exists(store.settingsPath()));
    store.restoreSettingsIfMissing(context.ledgerDb(), 1);
    EXPECT_EQ(store.readSetting(QStringLiteral("时间模式"), QString()), QStringLiteral("b"));
    store.restoreSettingsIfMissing(context.ledgerDb(), 2);  // file exists now: untouched
    EXPECT_EQ(store.readSetting(QStringLiteral("时间模式"), QString()), QStringLiteral("b"));
}

TEST(Settings, WritersAtOnceLoseNoKey) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    // Each writer has its own store, as another copy of the program would.
    constexpr int kWriters = 8;
    constexpr int kKeysEach = 20;
    // Holds all the threads until the last one has built its store, so that their writes overlap.
    // The latch and the program folder are captured by reference and must outlive the threads,
    // which the joins below ensure; w is captured by value because the loop changes it.
    std::latch start(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&start, &program, w] {
            const SettingsStore store(program.dataDir());
            start.arrive_and_wait();
            for (int k = 0; k < kKeysEach; ++k) {
                const QString key = QStringLiteral("键%1_%2").arg(w).arg(k);
                // If a writer read the file, changed it and wrote it back without excluding the
                // others, it would drop keys they had added in between.
                EXPECT_TRUE(store.writeSetting(key, QString::number(k)));
                EXPECT_TRUE(store.writeLogin(key, QStringLiteral("值") + key));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const SettingsStore store(program.dataDir());
    // Counts over 8 × 20 keys, each read as a setting and as a login, so 320 reads. A wrong value
    // counts as missing too.
    int missing = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeysEach; ++k) {
            const QString key = QStringLiteral("键%1_%2").arg(w).arg(k);
            missing += store.readSetting(key, QString()) == QString::number(k) ? 0 : 1;
            missing += store.readLogin(key) == QStringLiteral("值") + key ? 0 : 1;
        }
    }
    EXPECT_EQ(missing, 0);
}

TEST(Settings, KeysAndValuesThatWouldReadAsOtherLinesAreRefused) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const SettingsStore store(program.dataDir());
    ASSERT_TRUE(store.writeSetting(QStringLiteral("m1"), QStringLiteral("是")));
    // The refused writes must leave these bytes exactly as they are.
    const QByteArray before = program.readData(QStringLiteral("set.ini"));
    // Each case would change the meaning of the file if written as it stands. For example, key
    // "m1=x" would make a line that reads as m1 with the value "x=否", and the line break in the
    // last value would add a second m1 line.
    const struct {
        const char* what;
        QString key;
        QString value;
    } cases[] = {
        {"equals sign in the key", QStringLiteral("m1=x"), QStringLiteral("否")},
        {"section", QStringLiteral("[Orlwen记账本]"), QStringLiteral("x")},
        {"comment", QStringLiteral(";m1"), QStringLiteral("x")},
        {"blank before the key", QStringLiteral(" m1"), QStringLiteral("否")},
        {"blank after the key", QStringLiteral("m1\t"), QStringLiteral("否")},
        {"line break in the key", QStringLiteral("a\nm1"), QStringLiteral("否")},
        {"empty key", QString(), QStringLiteral("x")},
        {"line break in the value", QStringLiteral("m2"), QStringLiteral("x\r\nm1=否")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(store.writeSetting(c.key, c.value)) << c.what;
        // Reading with the refused key must also give the default. So " m1" is not trimmed to
        // match the stored m1.
        EXPECT_EQ(store.readSetting(c.key, QStringLiteral("none")), QStringLiteral("none"))
            << c.what;
    }
    EXPECT_EQ(program.readData(QStringLiteral("set.ini")), before);
    EXPECT_EQ(store.readSetting(QStringLiteral("m1"), QString()), QStringLiteral("是"));
}
