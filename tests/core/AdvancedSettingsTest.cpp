#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/settings/AdvancedSettings.h"
#include "core/settings/SettingColour.h"
#include "core/startup/AppContext.h"
#include "core/startup/Startup.h"
#include "core/store/LedgerSettings.h"
#include "core/store/SettingsStore.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "support/LoggedInContext.h"

namespace {

// A started program folder with account 3 "家庭" logged in and the settings in memory read as
// the main window reads them.
struct Ledger : LoggedInContext {
    const TempProgramDir& dir = program;  // the folder by the name these tests use

    explicit Ledger(bool logOn = false) {
        logIn(3, QStringLiteral("家庭"));
        if (logOn) {
            enableLog();
        }
        QFile::remove(settingsPath());
        context.settings() = LedgerSettings::read(context.settingsStore());
    }

    QString settingsPath() const { return dir.dataDir() + QStringLiteral("set.ini"); }
    QByteArray settingsBytes() const { return readFileBytes(settingsPath()); }
    QString setting(const char* key) const {
        return context.settingsStore().readSetting(QString::fromUtf8(key), QStringLiteral("?"));
    }

    QStringList logTexts() { return logRows(); }

    QString snapshot() {
        RecordSet rs = context.ledgerDb().query(
            QStringLiteral("select nl from orlwen_set where name = 'brov_set' and userid = 3"));
        return rs.next() ? rs.text(QStringLiteral("nl")) : QStringLiteral("(none)");
    }
};

}  // namespace

// The rows box: whole numbers from 1 to 20000 are kept; anything at or below zero, and text
// that is not a number, becomes 50; above 20000 is cut to 20000 with a message. The value
// reaches memory and set.ini (GB18030: "表格行数" in GBK bytes).
TEST(AdvancedSettings, RowsTextIsCorrectedAndWrittenInGbk) {
    const struct {
        const char* typed;
        int saved;
        bool capped;
    } cases[] = {
        {"0", 50, false},         {"-5", 50, false},      {"abc", 50, false},
        {"", 50, false},          {"0.9", 50, false},     {"30", 30, false},
        {" 300 ", 300, false},    {"12.9", 12, false},    {"20000", 20000, false},
        {"20000.5", 20000, true}, {"25000", 20000, true}, {"1e9", 20000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Ledger ledger;
        AdvancedSettings form = AdvancedSettings::load(ledger.context);
        form.tableRowsText = QString::fromUtf8(c.typed);
        const AdvancedSettingsOutcome outcome = saveAdvancedSettings(ledger.context, form);
        EXPECT_EQ(outcome.tableRows, c.saved);
        EXPECT_EQ(ledger.context.settings().tableRows, c.saved);
        EXPECT_TRUE(outcome.fileWritten);
        EXPECT_EQ(outcome.messages,
                  c.capped ? QStringList{QStringLiteral(
                                 "表格行数上限为20000行！系统将自动帮您设置为20000行。")}
                           : QStringList{});
        const QByteArray bytes = ledger.settingsBytes();
        EXPECT_TRUE(bytes.startsWith("[Orlwen\xbc\xc7\xd5\xcb\xb1\xbe]\r\n"))
            << bytes.toStdString();
        EXPECT_TRUE(bytes.contains(
            "\r\n\xb1\xed\xb8\xf1\xd0\xd0\xca\xfd=" + QByteArray::number(c.saved) + "\r\n"))
            << bytes.toStdString();
    }
}

// Saving the window's opening state unchanged writes every key of the window, in order, with
// the values in memory: an empty 关闭方式 stays empty, 备份位置 is the default folder.
TEST(AdvancedSettings, UnchangedDefaultsAreWrittenBackAsTheyWere) {
    Ledger ledger;
    const AdvancedSettings form = AdvancedSettings::load(ledger.context);
    EXPECT_EQ(form.closeChoice, AdvancedSettings::CloseAsks);
    EXPECT_EQ(form.backupDir, ledger.dir.path() + QStringLiteral("/data_bak"));
    // 是否备份 defaults to "是", so the box opens ticked.
    EXPECT_TRUE(form.backupOnClose);
    saveAdvancedSettings(ledger.context, form);
    EXPECT_EQ(
        ledger.settingsBytes(),
        toGb18030(QStringLiteral("[Orlwen记账本]\r\n加载方式=b\r\n加载方式2=bb\r\n备份位置=") +
                  ledger.dir.path() +
                  QStringLiteral("/data_bak\r\n保留备份份数=\r\n修改历史保留天数=180\r\n表格行数="
                                 "50\r\n关闭方式=\r\n是否备份=是\r\n"
                                 "打印方式=a\r\n时间模式=a\r\n前景色=-1\r\n背景色=-1\r\n"
                                 "着色方式=0\r\n预算提醒=是\r\n")));
}

// The opening state maps every value of memory to a ticked button, unknown values to the
// Part's fallback button; saving maps the buttons back to the codes of set.ini.
TEST(AdvancedSettings, ChoicesMapToCodesBothWays) {
    const struct {
        const char* loadMode;
        const char* reloadMode;
        const char* closeMode;
        const char* printMode;
        const char* timeMode;
        int load, reload, close, print, time;
        // Codes written back by a save without changes.
        const char *loadSaved, *reloadSaved, *closeSaved, *printSaved, *timeSaved;
    } cases[] = {
        {"a", "aa", "a", "a", "a", 0, 0, 0, 0, 0, "a", "aa", "a", "a", "a"},
        {"b", "bb", "b", "b", "b", 1, 1, 1, 1, 1, "b", "bb", "b", "b", "b"},
        {"c", "cc", "", "x", "c", 2, 2, 2, 1, 2, "c", "cc", "", "b", "c"},
        {"d", "dd", "x", "", "x", 3, 3, 2, 1, 2, "d", "dd", "", "b", "c"},
        {"e", "ee", "A", "A", "B", 4, 4, 2, 1, 2, "e", "ee", "", "b", "c"},
        // A mode of the wrong family (加载方式2's code in 加载方式) is "none", as the main
        // window treats it.
        {"aa", "a", "", "a", "a", 4, 4, 2, 0, 0, "e", "ee", "", "a", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loadMode);
        Ledger ledger;
        LedgerSettings& memory = ledger.context.settings();
        memory.loadMode = QString::fromUtf8(c.loadMode);
        memory.loadModeAfterAdding = QString::fromUtf8(c.reloadMode);
        memory.closeMode = QString::fromUtf8(c.closeMode);
        memory.printMode = QString::fromUtf8(c.printMode);
        memory.timeMode = QString::fromUtf8(c.timeMode);
        const AdvancedSettings form = AdvancedSettings::load(ledger.context);
        EXPECT_EQ(form.loadChoice, c.load);
        EXPECT_EQ(form.reloadChoice, c.reload);
        EXPECT_EQ(form.closeChoice, c.close);
        EXPECT_EQ(form.printChoice, c.print);
        EXPECT_EQ(form.timeChoice, c.time);

        saveAdvancedSettings(ledger.context, form);
        const LedgerSettings reread = LedgerSettings::read(ledger.context.settingsStore());
        for (const LedgerSettings* s : {static_cast<const LedgerSettings*>(&memory), &reread}) {
            EXPECT_EQ(s->loadMode, QString::fromUtf8(c.loadSaved));
            EXPECT_EQ(s->loadModeAfterAdding, QString::fromUtf8(c.reloadSaved));
            EXPECT_EQ(s->closeMode, QString::fromUtf8(c.closeSaved));
            EXPECT_EQ(s->printMode, QString::fromUtf8(c.printSaved));
            EXPECT_EQ(s->timeMode, QString::fromUtf8(c.timeSaved));
        }
    }
}

// Every field the window changes lands in memory and in set.ini, and the log entry follows. The
// account's snapshot is left alone: only the super-management save copies set.ini into it (a
// copy here would put an unreadable file's empty text over a good snapshot).
TEST(AdvancedSettings, SaveWritesEveryKeyAndLogsButLeavesTheSnapshot) {
    Ledger ledger(/*logOn=*/true);
    const QString older = QStringLiteral("[Orlwen记账本]\r\n时间模式=c\r\n");
    ASSERT_TRUE(ledger.context.ledgerDb().execute(
        QStringLiteral("insert into orlwen_set (userid, name, nl) values (3, 'brov_set', ?)"),
        {older}));
    AdvancedSettings form = AdvancedSettings::load(ledger.context);
    form.loadChoice = AdvancedSettings::LoadAll;
    form.reloadChoice = AdvancedSettings::LoadThisMonth;
    form.tableRowsText = QStringLiteral("100");
    form.closeChoice = AdvancedSettings::CloseToTray;
    form.backupOnClose = false;
    form.backupDir = QStringLiteral("  /备份/家庭 账本 ");
    form.printChoice = AdvancedSettings::PrintMultiFunction;
    form.timeChoice = AdvancedSettings::TimeWithWeekday;
    form.colourMode = 3;
    ledger.context.settings().foreColor = 0x123456;
    ledger.context.settings().backColor = 0;
    const AdvancedSettingsOutcome outcome = saveAdvancedSettings(ledger.context, form);
    EXPECT_TRUE(outcome.fileWritten);
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(ledger.logTexts(), QStringList{QStringLiteral("修改设置|修改高级设置|3")});
    EXPECT_EQ(ledger.snapshot(), older);

    const LedgerSettings s = LedgerSettings::read(ledger.context.settingsStore());
    EXPECT_EQ(s.loadMode, QStringLiteral("a"));
    EXPECT_EQ(s.loadModeAfterAdding, QStringLiteral("dd"));
    EXPECT_EQ(s.tableRows, 100);
    EXPECT_EQ(s.closeMode, QStringLiteral("a"));
    EXPECT_EQ(s.backupOnClose, QStringLiteral("否"));
    EXPECT_EQ(s.printMode, QStringLiteral("b"));
    EXPECT_EQ(s.timeMode, QStringLiteral("b"));
    EXPECT_EQ(s.foreColor, 0x123456);
    EXPECT_EQ(s.backColor, 0);
    EXPECT_EQ(s.colourMode, 3);
    // The folder exactly as the box held it (the file reader drops only leading blanks).
    EXPECT_TRUE(ledger.settingsBytes().contains(
        toGb18030(QStringLiteral("备份位置=  /备份/家庭 账本 \r\n"))));
    EXPECT_EQ(ledger.context.settings().backupOnClose, QStringLiteral("否"));
}

TEST(AdvancedSettings, LogOffWritesNoEntry) {
    Ledger ledger;
    saveAdvancedSettings(ledger.context, AdvancedSettings::load(ledger.context));
    ledger.context.setLogSwitch(QStringLiteral("是"));
    ASSERT_TRUE(Startup::openLogDatabase(ledger.context));
    EXPECT_EQ(ledger.logTexts(), QStringList{});
}

// set.ini cannot be written (here a folder holds its name, which defeats even root): every key
// is still tried, the failure is reported once after the rows message, and memory takes the new
// values for this run.
TEST(AdvancedSettings, UnwritableFileIsReportedOnceAndMemoryStillApplies) {
    Ledger ledger(/*logOn=*/true);
    ASSERT_TRUE(QDir().mkpath(ledger.settingsPath()));
    AdvancedSettings form = AdvancedSettings::load(ledger.context);
    form.tableRowsText = QStringLiteral("25000");
    form.timeChoice = AdvancedSettings::TimeDateOnly;
    form.colourMode = 1;
    const AdvancedSettingsOutcome outcome = saveAdvancedSettings(ledger.context, form);
    EXPECT_FALSE(outcome.fileWritten);
    EXPECT_EQ(
        outcome.messages,
        QStringList({QStringLiteral("表格行数上限为20000行！系统将自动帮您设置为20000行。"),
                     QStringLiteral("设置无法写入set.ini文件，新的设置只在本次运行中有效！")}));
    EXPECT_EQ(ledger.context.settings().tableRows, 20000);
    EXPECT_EQ(ledger.context.settings().timeMode, QStringLiteral("c"));
    EXPECT_EQ(ledger.context.settings().colourMode, 1);
    // The rest of the save still happens.
    EXPECT_EQ(ledger.logTexts(), QStringList{QStringLiteral("修改设置|修改高级设置|3")});
}

// One conversion between set.ini's 0x00BBGGRR and the 0xAARRGGBB of QColor, both ways.
TEST(SettingColour, ConvertsBetweenFileAndScreenForms) {
    const struct {
        int bgr;
        uint argb;
    } cases[] = {
        {0x0000FF, 0xFFFF0000u},  // red
        {0x00FF00, 0xFF00FF00u},  // green
        {0xFF0000, 0xFF0000FFu},  // blue
        {0x123456, 0xFF563412u}, {0xFFFFFF, 0xFFFFFFFFu}, {0, 0xFF000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingColour::toRgb(c.bgr), c.argb) << c.bgr;
        EXPECT_EQ(SettingColour::fromRgb(c.argb), c.bgr) << c.bgr;
        // Alpha is not part of the file form.
        EXPECT_EQ(SettingColour::fromRgb(c.argb & 0x00FFFFFFu), c.bgr) << c.bgr;
    }
}

// The colour buttons: "不着色" shows black on white and leaves memory alone; any other item
// fills an unchosen text colour with white and an unchosen background with red, in memory.
TEST(SettingColour, ButtonColoursFillUnchosenColoursInMemory) {
    const struct {
        int item, fore, back;
        SettingColour::ButtonColours shown;
        int foreAfter, backAfter;
    } cases[] = {
        {0, -1, -1, {0, 16777215}, -1, -1},
        {0, 0x123456, 0x654321, {0, 16777215}, 0x123456, 0x654321},
        {1, -1, -1, {16777215, 255}, 16777215, 255},
        {4, -1, 0x654321, {16777215, 0x654321}, 16777215, 0x654321},
        {2, 0x123456, -7, {0x123456, 255}, 0x123456, 255},
        {3, 0, 0, {0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        int fore = c.fore;
        int back = c.back;
        EXPECT_EQ(SettingColour::buttonColours(c.item, fore, back), c.shown);
        EXPECT_EQ(fore, c.foreAfter);
        EXPECT_EQ(back, c.backAfter);
    }
}

// "隔行着色" with unset colours: the painted colours are saved as 16777215 and 255.
TEST(AdvancedSettings, FilledColoursAreSaved) {
    Ledger ledger;
    LedgerSettings& memory = ledger.context.settings();
    AdvancedSettings form = AdvancedSettings::load(ledger.context);
    form.colourMode = 1;
    SettingColour::buttonColours(form.colourMode, memory.foreColor, memory.backColor);
    saveAdvancedSettings(ledger.context, form);
    EXPECT_EQ(ledger.setting("前景色"), QStringLiteral("16777215"));
    EXPECT_EQ(ledger.setting("背景色"), QStringLiteral("255"));
    EXPECT_EQ(ledger.setting("着色方式"), QStringLiteral("1"));
}

// 保留备份份数: the box's text as set.ini keeps it (a number from 1 to 999 or empty), written by
// the save and shown again by the next opening; absent from set.ini, the box is empty.
TEST(AdvancedSettings, KeptBackupsSavedAsANumberOrEmpty) {
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"", ""}, {"7", "7"}, {"999", "999"}, {"0", ""}, {"1000", ""}, {"05", "5"}, {" 3 ", "3"},
    };
    Ledger ledger;
    EXPECT_EQ(AdvancedSettings::load(ledger.context).keptBackupsText, QString());
    for (const auto& c : cases) {
        AdvancedSettings form = AdvancedSettings::load(ledger.context);
        form.keptBackupsText = QString::fromUtf8(c.typed);
        EXPECT_TRUE(saveAdvancedSettings(ledger.context, form).fileWritten);
        EXPECT_EQ(ledger.setting("保留备份份数"), QString::fromUtf8(c.saved)) << c.typed;
        EXPECT_EQ(AdvancedSettings::load(ledger.context).keptBackupsText,
                  QString::fromUtf8(c.saved))
            << c.typed;
    }
}

// 修改历史保留天数: a number of days from 1 to 3650, 180 for anything else, written by the save and
// shown again by the next opening; absent from set.ini, the box shows 180.
TEST(AdvancedSettings, HistoryDaysSavedAsANumberOfDays) {
    // From 365 days in force: a number of days in range is saved; any other text keeps 365 and
    // says so (a silent default would let the next login prune history the user keeps).
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"30", "30"},    {"3650", "3650"}, {"1", "1"},     {"0", "365"},
        {"3651", "365"}, {"", "365"},      {"abc", "365"}, {" 7 ", "7"},
    };
    Ledger ledger;
    EXPECT_EQ(AdvancedSettings::load(ledger.context).historyDaysText, QStringLiteral("180"));
    for (const auto& c : cases) {
        AdvancedSettings form = AdvancedSettings::load(ledger.context);
        form.historyDaysText = QStringLiteral("365");
        ASSERT_TRUE(saveAdvancedSettings(ledger.context, form).messages.isEmpty());
        form.historyDaysText = QString::fromUtf8(c.typed);
        const AdvancedSettingsOutcome outcome = saveAdvancedSettings(ledger.context, form);
        EXPECT_TRUE(outcome.fileWritten);
        EXPECT_EQ(ledger.setting("修改历史保留天数"), QString::fromUtf8(c.saved)) << c.typed;
        EXPECT_EQ(AdvancedSettings::load(ledger.context).historyDaysText,
                  QString::fromUtf8(c.saved))
            << c.typed;
        const bool kept = QString::fromUtf8(c.saved) == QStringLiteral("365");
        EXPECT_EQ(outcome.messages,
                  kept ? QStringList{QStringLiteral(
                             "修改历史保留天数应为1到3650之间的整数，仍保留365天。")}
                       : QStringList{})
            << c.typed;
    }
}
