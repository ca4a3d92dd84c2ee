/*
 * Checks how a choice list goes from typed text to a stored file and back. cleanListText prepares
 * the text, writeListText stores it under the name of its kind, readListText decodes the file and
 * listItems splits the result into entries. The tests that touch files each make their own
 * TempProgramDir.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/records/ChoiceLists.h"
#include "support/TempProgramDir.h"

using namespace ChoiceLists;

namespace {
// Gives UTF-8 bytes, which gtest prints as readable text when a comparison fails.
std::string bytesOf(const QString& text) {
    return text.toStdString();
}
}  // namespace

TEST(ChoiceLists, CleaningWhatTheEditorSaves) {
    struct Case {
        const char16_t* typed;
        const char16_t* saved;
    };
    // The first copy of a repeated line keeps its place and later ones go, so A, B, A is saved as
    // A, B. A lone line feed is not turned into CR LF here.
    const Case cases[] = {
        {u"餐饮\r\n交通\r\n餐饮\r\n", u"餐饮\r\n交通"},
        {u"工资奖金\r\n工资", u"工资奖金\r\n工资"},  // lines are compared whole
        {u"加\t油", u"加油"},
        {u"", u""},
        {u"  \u3000餐饮\r\n交通 \u3000 ", u"餐饮\r\n交通"},  // blanks at both ends of the text
        {u"餐饮\r\n  交通  \r\n餐饮\r\n 住宿", u"餐饮\r\n  交通  \r\n 住宿"},  // inner blanks stay
        {u"\r\n\r\n\r\n餐饮\r\n\r\n\r\n交通\r\n\r\n", u"餐饮\r\n交通"},
        {u"\r\n  x", u"x"},                     // blanks trimmed again after reduction
        {u"Abc\r\nabc\r\nabc", u"Abc\r\nabc"},  // case counts
        {u"a\n\n\n\nb", u"a\nb"},               // runs of line feeds collapse
        {u"\t\t", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytesOf(cleanListText(QString::fromUtf16(c.typed))),
                  bytesOf(QString::fromUtf16(c.saved)))
            << bytesOf(QString::fromUtf16(c.typed));
    }
}

TEST(ChoiceLists, ItemsAreTheNonEmptyLines) {
    EXPECT_EQ(listItems(QStringLiteral("餐饮\r\n\r\n交通")),
              QStringList({QStringLiteral("餐饮"), QStringLiteral("交通")}));
    // Plain splitting of an empty text would give one empty entry, which must not turn up as a
    // choice.
    EXPECT_TRUE(listItems(QString()).isEmpty());
}

TEST(ChoiceLists, WrittenFileIsGb18030WithCrLfAndNoFinalBreak) {
    TempProgramDir program;
    // writeListText does not create a missing folder, as the next test shows, so it has to exist
    // first.
    QDir().mkpath(program.dataDir());
    const QString text = cleanListText(QStringLiteral("餐饮\r\n交通\r\n餐饮\r\n"));
    ASSERT_TRUE(writeListText(program.dataDir(), kCategories, text));
    // Two bytes for each character and two for the line break: 4 + 2 + 4 = 10 bytes. cleanListText
    // had already removed the repeated entry.
    EXPECT_EQ(program.readData(QStringLiteral("收支类别.zqv")),
              QByteArray("\xB2\xCD\xD2\xFB\r\n\xBD\xBB\xCD\xA8"));
    EXPECT_EQ(readListText(program.dataDir(), kCategories), text);

    // Saving an empty list must cut the 10 bytes to zero, not delete the file or keep its old
    // content.
    ASSERT_TRUE(writeListText(program.dataDir(), kCategories, QString()));
    EXPECT_TRUE(QFileInfo::exists(program.dataDir() + QStringLiteral("收支类别.zqv")));
    EXPECT_EQ(program.readData(QStringLiteral("收支类别.zqv")), QByteArray());
}

TEST(ChoiceLists, UnwritableFileReportsFailure) {
    TempProgramDir program;
    const QString missingDir = program.path() + QStringLiteral("/no-such-folder/");
    EXPECT_FALSE(writeListText(missingDir, kAccounts, QStringLiteral("现金")));

    // A folder in the file's place cannot be replaced by a file.
    QDir().mkpath(program.dataDir() + QStringLiteral("收支账户.zqv"));
    EXPECT_FALSE(writeListText(program.dataDir(), kAccounts, QStringLiteral("银行卡")));
    EXPECT_TRUE(QFileInfo(program.dataDir() + QStringLiteral("收支账户.zqv")).isDir());
}

TEST(ChoiceLists, ReadingToleratesOddFiles) {
    TempProgramDir program;
    struct Case {
        QByteArray bytes;
        QStringList items;
    };
    const Case cases[] = {
        // missing file: empty
        {QByteArray(), {}},
        // mixed line ends
        {QByteArray("a\nb\r\nc\rd"), {"a", "b", "c", "d"}},
        // UTF-8 with a byte-order mark
        {QByteArray("\xEF\xBB\xBF\xE9\xA4\x90\xE9\xA5\xAE\r\nx"), {QStringLiteral("餐饮"), "x"}},
        // a broken byte on one line does not cost the others
        {QByteArray("\xB2\xCD\xD2\xFB\r\n\xFF\r\n\xBD\xBB\xCD\xA8"),
         {QStringLiteral("餐饮"), QStringLiteral("\uFFFD"), QStringLiteral("交通")}},
    };
    // The missing-file case works by skipping the write on the first pass, so it must stay first
    // in the table; further down it would test an empty file.
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            program.writeData(QStringLiteral("经手人.zqv"), c.bytes);
        }
        first = false;
        const QStringList items = listItems(readListText(program.dataDir(), kHandlers));
        EXPECT_EQ(items, c.items) << c.bytes.toHex().toStdString();
    }
}

TEST(ChoiceLists, FilePaths) {
    // The kind itself is the file name, and no slash is added, so the folder passed in must end
    // with one.
    EXPECT_EQ(listFilePath(QStringLiteral("/p/data/"), kRemarks),
              QStringLiteral("/p/data/备注.zqv"));
    EXPECT_EQ(kinds(), QStringList({QStringLiteral("收支类别"), QStringLiteral("收支账户"),
                                    QStringLiteral("经手人"), QStringLiteral("备注")}));
}
