#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/print/ReportConfig.h"
#include "core/store/IniFile.h"
#include "support/TempProgramDir.h"

using Status = ReportConfigLoad::Status;
using Colours = ReportRequest::Colours;

namespace {

// A configuration with every kept field away from its default.
ReportConfig everyFieldChanged() {
    ReportConfig c;
    c.title = QStringLiteral("家庭账本 五月收支");
    c.remark = QStringLiteral("备注：含房租；=不是键");
    c.pageNumberPosition = 5;
    c.paper = 8;
    c.fontSize = QStringLiteral("36");
    c.rowsPerPage = QStringLiteral("25");
    c.serialColumn = true;
    c.landscape = true;
    c.defaultColours = false;
    c.builtInColours = true;
    c.rowColours = true;
    c.columnColours = true;
    c.rowColourValues = {0x0000FF, 0x00FF00, 0xFF0000};
    c.columnColourValues = {0x123456, 0, 0xFFFFFF};
    return c;
}

}  // namespace

TEST(ReportConfig, EveryKeptFieldComesBack) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const ReportConfig saved = everyFieldChanged();
    ASSERT_TRUE(saveReportConfig(program.dataDir(), saved, true));

    const ReportConfigLoad loaded = loadReportConfig(program.dataDir());
    EXPECT_EQ(loaded.status, Status::Loaded);
    EXPECT_EQ(loaded.config, saved);

    // The file is the program's plain INI text: one section, colours as decimal 0x00BBGGRR,
    // orientation 1 for landscape; the fields nothing reads are not written.
    const IniFile file(ReportConfig::path(program.dataDir()));
    const auto key = [&file](const char16_t* name) {
        return file.value(ReportConfig::kSection, QString::fromUtf16(name), "<missing>");
    };
    EXPECT_EQ(key(u"纸张方向"), QStringLiteral("1"));
    EXPECT_EQ(key(u"自配色"), QStringLiteral("1"));
    EXPECT_EQ(key(u"列标"), QString::number(0x123456));
    EXPECT_EQ(key(u"页号位置"), QStringLiteral("5"));
    for (const char16_t* unused : {u"单位", u"制表人", u"线条类别", u"合计及统计"}) {
        EXPECT_EQ(key(unused), QStringLiteral("<missing>"))
            << QString::fromUtf16(unused).toStdString();
    }

    // Saving again over the file replaces the values; the defaults come back as they are.
    ASSERT_TRUE(saveReportConfig(program.dataDir(), ReportConfig{}, true));
    EXPECT_EQ(loadReportConfig(program.dataDir()).config, ReportConfig{});
}

TEST(ReportConfig, UntickedSaveDeletesTheFile) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const QString path = ReportConfig::path(program.dataDir());
    ASSERT_TRUE(saveReportConfig(program.dataDir(), everyFieldChanged(), true));
    ASSERT_TRUE(QFile::exists(path));

    EXPECT_TRUE(saveReportConfig(program.dataDir(), everyFieldChanged(), false));
    EXPECT_FALSE(QFile::exists(path));
    const ReportConfigLoad loaded = loadReportConfig(program.dataDir());
    EXPECT_EQ(loaded.status, Status::Missing);
    EXPECT_EQ(loaded.config, ReportConfig{});
    // Nothing to delete is no failure.
    EXPECT_TRUE(saveReportConfig(program.dataDir(), ReportConfig{}, false));
}

TEST(ReportConfig, AFileThatCannotBeOpenedGivesTheDefaults) {
    TempProgramDir program;
    // A folder in the file's place exists and cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(ReportConfig::path(program.dataDir())));
    const ReportConfigLoad loaded = loadReportConfig(program.dataDir());
    EXPECT_EQ(loaded.status, Status::Unreadable);
    EXPECT_EQ(loaded.config, ReportConfig{});
}

TEST(ReportConfig, ValuesOutOfRangeReadAsTheDefaults) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const IniFile file(ReportConfig::path(program.dataDir()));
    ASSERT_TRUE(file.setValue(ReportConfig::kSection, QStringLiteral("纸张"), "9"));
    ASSERT_TRUE(file.setValue(ReportConfig::kSection, QStringLiteral("页号位置"), "-1"));
    ASSERT_TRUE(file.setValue(ReportConfig::kSection, QStringLiteral("默认色"), "是"));
    ASSERT_TRUE(file.setValue(ReportConfig::kSection, QStringLiteral("偶行"), "16777216"));
    ASSERT_TRUE(file.setValue(ReportConfig::kSection, QStringLiteral("字体大小"), ""));
    ASSERT_TRUE(file.setValue(ReportConfig::kSection, QStringLiteral("纸张方向"), "2"));
    const ReportConfigLoad loaded = loadReportConfig(program.dataDir());
    EXPECT_EQ(loaded.status, Status::Loaded);
    ReportConfig expected;
    expected.fontSize.clear();  // an empty size is a choice: the list's own font
    expected.landscape = true;  // any orientation but 0 is 横向
    EXPECT_EQ(loaded.config, expected);
}

// The typed numbers and the colour choice as the request gets them.
TEST(ReportConfig, FillsTheRequest) {
    struct Case {
        const char* rowsPerPage;
        const char* fontSize;
        int expectedRows;
        int expectedFont;
    };
    // The list's font of 9 points gives 29 tenths of a millimetre (9 × 3.3 = 29.7).
    const Case cases[] = {{"", "30", 0, 30},
                          {"12.7", "", 12, 29},
                          {"abc", "45.9mm", 0, 45},
                          {"-3", "0", 0, 29},
                          {"99999", "5000", 10000, 1000}};
    for (const Case& c : cases) {
        ReportConfig config;
        config.rowsPerPage = QString::fromLatin1(c.rowsPerPage);
        config.fontSize = QString::fromLatin1(c.fontSize);
        ReportRequest request;
        config.fillRequest(request, 9.0);
        EXPECT_EQ(request.rowsPerPage, c.expectedRows) << c.rowsPerPage;
        EXPECT_EQ(request.fontSize, c.expectedFont) << c.fontSize;
    }

    ReportConfig config = everyFieldChanged();
    ReportRequest request;
    config.fillRequest(request, 9.0);
    EXPECT_EQ(request.title, config.title);
    EXPECT_EQ(request.remark, config.remark);
    EXPECT_EQ(request.pageNumberPosition, 5);
    EXPECT_EQ(request.paper, 8);
    EXPECT_TRUE(request.landscape);
    EXPECT_TRUE(request.serialColumn);
    // The first ticked colour choice wins: built-in before rows before columns.
    EXPECT_EQ(request.colourScheme, Colours::BuiltIn);
    EXPECT_EQ(request.colours[0], ReportRequest::kBuiltInTitle);
    EXPECT_EQ(request.colours[1], ReportRequest::kBuiltInRows);
    config.builtInColours = false;
    config.fillRequest(request, 9.0);
    EXPECT_EQ(request.colourScheme, Colours::ByRows);
    EXPECT_EQ(request.colours[2], 0xFF0000);
    config.rowColours = false;
    config.fillRequest(request, 9.0);
    EXPECT_EQ(request.colourScheme, Colours::ByColumns);
    EXPECT_EQ(request.colours[0], 0x123456);
    config.columnColours = false;
    config.fillRequest(request, 9.0);
    EXPECT_EQ(request.colourScheme, Colours::None);
    config.defaultColours = true;
    config.rowColours = true;
    config.fillRequest(request, 9.0);
    EXPECT_EQ(request.colourScheme, Colours::None);
}
