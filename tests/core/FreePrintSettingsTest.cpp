/*
 * Checks how the choices for a free print go to print.ini and come back. Each test works in a
 * temporary program folder, either without the file or with a print.ini filled by save() or
 * written directly as GB18030, and reads the result through FreePrintSettings::load or key by key.
 * load is told the current number of columns, because stored ticks count only when there is one
 * for each column. The last test covers the static functions that turn typed texts into numbers.
 */
#include <gtest/gtest.h>

#include "core/print/FreePrintSettings.h"
#include "core/store/IniFile.h"
#include "core/text/Gb18030.h"
#include "support/TempProgramDir.h"

namespace {

// print.ini of a program folder.
struct PrintIni {
    TempProgramDir program;
    // Built from program.dataDir(), so it must stay declared after program: members are
    // constructed in declaration order.
    IniFile file{program.dataDir() + QStringLiteral("print.ini")};

    PrintIni() { program.writeData(QStringLiteral("print.ini"), QByteArray()); }
    // Runs after file was constructed, so the tests count on IniFile seeing text that reaches the
    // disk later.
    void write(const QString& text) const {
        program.writeData(QStringLiteral("print.ini"), toGb18030(text));
    }
    // The fallback text tells an absent key from one that is stored empty.
    QString key(const char16_t* name) const {
        return file.value(FreePrintSettings::kSection, QString::fromUtf16(name),
                          QStringLiteral("<missing>"));
    }
};

}  // namespace

// No print.ini is created here, unlike in PrintIni, so what load returns is its own fallbacks. The
// 3 passed as the number of columns gives three ticks, all on.
TEST(FreePrintSettings, AMissingFileGivesTheDefaults) {
    TempProgramDir program;
    const FreePrintSettings s =
        FreePrintSettings::load(IniFile(program.dataDir() + QStringLiteral("print.ini")), 3);
    EXPECT_EQ(s.title, QStringLiteral("高级表格自由打印"));
    EXPECT_EQ(s.titleFont, QStringLiteral("黑体,22"));
    EXPECT_EQ(s.paperIndex, 1);
    EXPECT_EQ(s.orientationIndex, 1);
    EXPECT_EQ(s.rowsPerPage, QString());
    EXPECT_EQ(s.rowHeight, QStringLiteral("100"));
    EXPECT_EQ(s.lineStyle, 1);
    EXPECT_EQ(s.fontSize, QString());
    EXPECT_EQ(s.columnTicks, QList<bool>({true, true, true}));
    EXPECT_FALSE(s.saveSettings);
    EXPECT_FALSE(s.selectAll);
}

// The fields are set to values other than their defaults, so a key that save or load passed over
// would fail its comparison. Surrounding blanks do not survive the round trip: "25 " returns as
// "25".
TEST(FreePrintSettings, SavedSettingsComeBack) {
    PrintIni ini;
    FreePrintSettings s;
    s.title = QStringLiteral("  五月收支 ");
    s.titleFont = QStringLiteral(" 楷体,30");
    s.paperIndex = 4;
    s.orientationIndex = 0;
    s.rowsPerPage = QStringLiteral("25 ");
    s.rowHeight = QStringLiteral("80");
    s.lineStyle = 3;
    s.fontSize = QStringLiteral("35");
    s.columnTicks = {true, false, true, false};
    s.saveSettings = true;
    s.selectAll = true;
    s.save(ini.file);

    EXPECT_EQ(ini.key(u"打印字段"), QStringLiteral("1,0,1,0"));
    EXPECT_EQ(ini.key(u"保存配置"), QStringLiteral("真"));
    // The count has to match the four ticks saved above; with any other count load would turn all
    // ticks on.
    const FreePrintSettings back = FreePrintSettings::load(ini.file, 4);
    EXPECT_EQ(back.title, QStringLiteral("五月收支"));
    EXPECT_EQ(back.titleFont, QStringLiteral("楷体,30"));
    EXPECT_EQ(back.paperIndex, 4);
    EXPECT_EQ(back.orientationIndex, 0);
    EXPECT_EQ(back.rowsPerPage, QStringLiteral("25"));
    EXPECT_EQ(back.rowHeight, QStringLiteral("80"));
    EXPECT_EQ(back.lineStyle, 3);
    EXPECT_EQ(back.fontSize, QStringLiteral("35"));
    EXPECT_EQ(back.columnTicks, s.columnTicks);
    EXPECT_TRUE(back.saveSettings);
    EXPECT_TRUE(back.selectAll);
}

// Unticked 保存配置 writes that one key and leaves the earlier saved choices in the file.
TEST(FreePrintSettings, NotSavingWritesOnlyTheSaveSwitch) {
    PrintIni ini;
    ini.write(QStringLiteral("[高级表格打印]\n标题=旧标题\n线型=2\n保存配置=真\n"));
    // saveSettings keeps its initial false, which is what sends save() down the path that writes a
    // single key.
    FreePrintSettings s;
    s.title = QStringLiteral("新标题");
    s.lineStyle = 4;
    s.save(ini.file);
    EXPECT_EQ(ini.key(u"保存配置"), QStringLiteral("假"));
    EXPECT_EQ(ini.key(u"标题"), QStringLiteral("旧标题"));
    EXPECT_EQ(ini.key(u"线型"), QStringLiteral("2"));
    EXPECT_EQ(ini.key(u"全选"), QStringLiteral("<missing>"));
}

// Stored values that are not what the window writes: ticks for another number of columns,
// lists indexes and line styles out of range, switches other than "真".
TEST(FreePrintSettings, StoredValuesOutsideTheChoicesReadAsDefaults) {
    // Only "0" clears a tick: 0,x,0 for three columns gives off, on, off. Two or four ticks for
    // three columns are dropped as a whole, not padded or cut. Paper 7 is accepted while 8 and -1
    // fall back to 1, and the blank in "纸型= 3" does not matter.
    const struct {
        const char* stored;
        int columns;
        QList<bool> ticks;
        int paper;
        int orientation;
        int lineStyle;
        bool save;
    } cases[] = {
        {"打印字段=1,0,1\n纸型= 3\n打印方向=0\n线型=4\n保存配置=真",
         3,
         {true, false, true},
         3,
         0,
         4,
         true},
        {"打印字段=0,x,0\n", 3, {false, true, false}, 1, 1, 1, false},
        {"打印字段=1,0\n纸型=8\n打印方向=2\n线型=5\n保存配置=是",
         3,
         {true, true, true},
         1,
         1,
         1,
         false},
        {"打印字段=0,0,0,0\n纸型=-1\n线型=abc", 3, {true, true, true}, 1, 1, 1, false},
        {"打印字段=\n纸型=7\n线型=", 2, {true, true}, 7, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // A new folder for each case, so no key of the case before can linger.
        PrintIni ini;
        ini.write(QStringLiteral("[高级表格打印]\n") + QString::fromUtf8(c.stored) +
                  QStringLiteral("\n"));
        const FreePrintSettings s = FreePrintSettings::load(ini.file, c.columns);
        EXPECT_EQ(s.columnTicks, c.ticks);
        EXPECT_EQ(s.paperIndex, c.paper);
        EXPECT_EQ(s.orientationIndex, c.orientation);
        EXPECT_EQ(s.lineStyle, c.lineStyle);
        EXPECT_EQ(s.saveSettings, c.save);
    }
}

// Typed numbers are kept within their ranges; texts that are no number fall back.
TEST(FreePrintSettings, TypedNumbersAreKeptInTheirRanges) {
    // Row height is held to 20–2000, font size to 10–500 and rows per page to 0–10000. Text that
    // is no number gives 100, 0 and 0 instead, so an empty font size yields 0 but a typed "0"
    // yields 10. Fractions are cut, 45.9 to 45. Twenty digits overflow 64 bits, yet they clamp
    // according to their sign and do not fall back.
    const struct {
        const char* typed;
        int rowHeight;
        int fontSize;
        int rowsPerPage;
    } cases[] = {
        {"", 100, 0, 0},
        {"abc", 100, 0, 0},
        {"1e9", 100, 0, 0},
        {"0", 20, 10, 0},
        {"-7", 20, 10, 0},
        {" 150 ", 150, 150, 150},
        {"45.9", 45, 45, 45},
        {"99999999999999999999", 2000, 500, 10000},
        {"-99999999999999999999", 20, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(FreePrintSettings::rowHeightFrom(typed), c.rowHeight);
        EXPECT_EQ(FreePrintSettings::fontSizeFrom(typed), c.fontSize);
        EXPECT_EQ(FreePrintSettings::rowsPerPageFrom(typed), c.rowsPerPage);
    }
}
