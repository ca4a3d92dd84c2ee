#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "core/records/ChoiceListFiles.h"
#include "support/TempProgramDir.h"

using namespace ChoiceListFiles;

namespace {
std::string bytesOf(const QString& text) {
    return text.toStdString();
}
}  // namespace

TEST(ChoiceListFiles, CleaningWhatTheEditorSaves) {
    struct Case {
        const char16_t* typed;
        const char16_t* saved;
    };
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

TEST(ChoiceListFiles, ItemsAreTheNonEmptyLines) {
    EXPECT_EQ(listItems(QStringLiteral("餐饮\r\n\r\n交通")),
              QStringList({QStringLiteral("餐饮"), QStringLiteral("交通")}));
    EXPECT_TRUE(listItems(QString()).isEmpty());
}

TEST(ChoiceListFiles, LongestLine) {
    const struct {
        const char16_t* text;
        qsizetype longest;
    } cases[] = {
        {u"", 0},
        {u"餐饮\r\n交通费用\r\n", 4},
        {u"ab\rabc\nabcd", 4},  // a lone CR or LF ends a line too
        {u"\r\n\r\n", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(longestLineLength(QString::fromUtf16(c.text)), c.longest)
            << bytesOf(QString::fromUtf16(c.text));
    }
}

TEST(ChoiceListFiles, WrittenFileIsGb18030WithCrLfAndNoFinalBreak) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const QString text = cleanListText(QStringLiteral("餐饮\r\n交通\r\n餐饮\r\n"));
    ASSERT_TRUE(writeListText(program.dataDir(), kCategories, text));
    EXPECT_EQ(program.readData(QStringLiteral("收支类别.zqv")),
              QByteArray("\xB2\xCD\xD2\xFB\r\n\xBD\xBB\xCD\xA8"));
    EXPECT_EQ(readListText(program.dataDir(), kCategories).text, text);

    ASSERT_TRUE(writeListText(program.dataDir(), kCategories, QString()));
    EXPECT_TRUE(QFileInfo::exists(program.dataDir() + QStringLiteral("收支类别.zqv")));
    EXPECT_EQ(program.readData(QStringLiteral("收支类别.zqv")), QByteArray());
}

TEST(ChoiceListFiles, UnwritableFileReportsFailure) {
    TempProgramDir program;
    const QString missingDir = program.path() + QStringLiteral("/no-such-folder/");
    EXPECT_FALSE(writeListText(missingDir, kAccounts, QStringLiteral("现金")));

    // A folder in the file's place cannot be replaced by a file.
    QDir().mkpath(program.dataDir() + QStringLiteral("收支账户.zqv"));
    EXPECT_FALSE(writeListText(program.dataDir(), kAccounts, QStringLiteral("银行卡")));
    EXPECT_TRUE(QFileInfo(program.dataDir() + QStringLiteral("收支账户.zqv")).isDir());
}

TEST(ChoiceListFiles, ReadingToleratesOddFiles) {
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
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            program.writeData(QStringLiteral("经手人.zqv"), c.bytes);
        }
        first = false;
        const QStringList items = listItems(readListText(program.dataDir(), kHandlers).text);
        EXPECT_EQ(items, c.items) << c.bytes.toHex().toStdString();
    }
}

TEST(ChoiceListFiles, FilePaths) {
    EXPECT_EQ(listFilePath(QStringLiteral("/p/data/"), kRemarks),
              QStringLiteral("/p/data/备注.zqv"));
    EXPECT_EQ(kinds(), QStringList({QStringLiteral("收支类别"), QStringLiteral("收支账户"),
                                    QStringLiteral("经手人"), QStringLiteral("备注")}));
}

// A list file above the limit is refused from its size: none of it is read, nothing is written.
TEST(ChoiceListFiles, FilesAboveTheLimitAreRefusedUnread) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const QString path = listFilePath(program.dataDir(), kCategories);
    const auto fill = [](qint64 size, char c) {
        QByteArray bytes(size, c);
        for (qint64 i = 5; i < size; i += 6) {
            bytes[i] = '\n';
        }
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray bytes;  // written as they are; empty: a sparse file of sparseSize bytes
        qint64 sparseSize;
        bool tooLarge;
    };
    const Case cases[] = {
        {"exactly the limit", fill(kMaxFileBytes, 'a'), 0, false},
        {"one byte more", fill(kMaxFileBytes + 1, 'a'), 0, true},
        {"one line of 2 MB", QByteArray(2 * kMaxFileBytes, 'x'), 0, true},
        // A sparse file: reading it whole would take a gigabyte of memory for the bytes alone.
        {"1 GiB", QByteArray(), qint64(1) << 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (c.sparseSize > 0) {
            ASSERT_TRUE(file.resize(c.sparseSize));
        } else {
            ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        }
        file.close();
        const QDateTime modified = QFileInfo(path).lastModified();

        const ListText read = readListText(program.dataDir(), kCategories);
        EXPECT_EQ(read.tooLarge, c.tooLarge);
        if (c.tooLarge) {
            EXPECT_TRUE(read.text.isEmpty());
        } else {
            EXPECT_EQ(listItems(read.text).value(0), QStringLiteral("aaaaa"));
        }
        EXPECT_EQ(QFileInfo(path).size(), c.sparseSize > 0 ? c.sparseSize : c.bytes.size());
        EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    }
    EXPECT_EQ(tooLargeText(kCategories),
              QStringLiteral("收支类别列表文件过大（超过1MB），无法读取！"));
}

// A pipe in a list file's place would block the reader until something writes to it.
TEST(ChoiceListFiles, APipeIsNeverOpened) {
    TempProgramDir program;
    QDir().mkpath(program.dataDir());
    const QByteArray path = listFilePath(program.dataDir(), kRemarks).toUtf8();
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    const ListText read = readListText(program.dataDir(), kRemarks);
    EXPECT_TRUE(read.text.isEmpty());
    EXPECT_FALSE(read.tooLarge);
}
