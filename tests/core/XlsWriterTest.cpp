/*
 * Checks the spreadsheet writer in two ways: small tables are compared with hand-written hex,
 * while resized tables and overlong texts are read back through XlsRecords, whose ok flag is
 * tested before its records are used. Each test sizes its own writer first, since cells can be set
 * only inside the table, and then takes the result from bytes() or save(). Rows and columns count
 * from 1 in the calls but from 0 in the records.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "XlsRecords.h"
#include "core/export/XlsWriter.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals below only group
// fields and add no bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

// Twelve bytes here and four in kEof make the 16 that a writer without rows must produce.
const QByteArray kBof = hex("090808000000100000000000");
const QByteArray kEof = hex("0A000000");

}  // namespace

// The bytes are the format: whole files compared byte for byte.
TEST(XlsWriter, GoldenFiles) {
    {
        XlsWriter empty;
        EXPECT_EQ(empty.bytes(), kBof + kEof);
        EXPECT_EQ(empty.bytes().size(), 16);
    }
    {
        // "abc" at row 1, column 2; column 1 stays empty and becomes a BLANK record (XF 23).
        XlsWriter writer;
        writer.setRowCount(1, false);
        writer.setColumnCount(2, false);
        // Row 1, column 2 appears in the record as row 0, column 1. The length field 0B is 11:
        // eight bytes of fields plus the three of "abc".
        ASSERT_TRUE(writer.setCell(1, 2, QStringLiteral("abc")));
        EXPECT_EQ(writer.bytes(), kBof + hex("0102060000000000 1700") +
                                      hex("04020B00000001000000030061 6263") + kEof);
    }
    {
        // Two Chinese characters are four GBK bytes: n = 4, record length 12.
        XlsWriter writer;
        writer.setRowCount(2, false);
        writer.setColumnCount(1, false);
        ASSERT_TRUE(writer.setCell(2, 1, QStringLiteral("收入")));
        EXPECT_EQ(writer.bytes(), kBof + hex("01020600 0000 0000 1700") +
                                      hex("04020C00 0100 0000 0000 0400 CAD5C8EB") + kEof);
    }
    {
        XlsWriter writer;
        writer.setRowCount(3, false);
        // The result is 3, which here equals the number of rows, although two columns were asked
        // for.
        EXPECT_EQ(writer.setColumnCount(2, false), 3);
        QByteArray expected = kBof;
        // Unfilled cells come out row by row, columns ascending within a row. Each index is
        // written as a low byte and a zero high byte, which is enough for these small numbers.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) {
                expected += hex("01020600") + char(row) + '\0' + char(column) + '\0' + hex("1700");
            }
        }
        EXPECT_EQ(writer.bytes(), expected + kEof);
    }
}

TEST(XlsWriter, CellsOutsideTheTableAreRefused) {
    XlsWriter writer;
    writer.setRowCount(3, false);
    writer.setColumnCount(2, false);
    const struct {
        int row;
        int column;
        bool stored;
    } cases[] = {{1, 1, true},  {3, 2, true},  {1, 0, false}, {1, 3, false},
                 {0, 1, false}, {4, 1, false}, {-1, 1, false}};
    for (const auto& c : cases) {
        // A refused setCell returns false and stores nothing, so reading the same place gives an
        // empty string. The table is 3 by 2, and both edges are tried from inside and outside.
        EXPECT_EQ(writer.setCell(c.row, c.column, QStringLiteral("x")), c.stored)
            << c.row << "," << c.column;
        EXPECT_EQ(writer.getCell(c.row, c.column), c.stored ? QStringLiteral("x") : QString());
    }
}

TEST(XlsWriter, ResizingKeepsOrDropsCells) {
    XlsWriter writer;
    writer.setRowCount(2, false);
    writer.setColumnCount(2, false);
    writer.setCell(1, 1, QStringLiteral("a"));
    writer.setCell(2, 2, QStringLiteral("b"));

    // Passing true keeps the cells that still fit, and passing false empties the table.
    writer.setColumnCount(3, true);
    EXPECT_EQ(writer.getCell(1, 1), QStringLiteral("a"));
    EXPECT_EQ(writer.getCell(2, 2), QStringLiteral("b"));
    writer.setRowCount(1, true);
    EXPECT_EQ(writer.rowCount(), 1);
    EXPECT_EQ(writer.getCell(1, 1), QStringLiteral("a"));
    // Shrinking to one row dropped row 2, so the added row gets number 2 again. It accepts column
    // 3, so it was made with the current three columns.
    EXPECT_EQ(writer.addRow(), 2);
    EXPECT_TRUE(writer.setCell(2, 3, QStringLiteral("c")));
    // The column count stays 3, yet false still clears the cells.
    writer.setColumnCount(3, false);
    EXPECT_EQ(writer.getCell(1, 1), QString());
    EXPECT_EQ(writer.getCell(2, 3), QString());

    // Rows made by setRowCount hold one cell until the column count is set again: a save writes
    // the cells each row holds.
    writer.setRowCount(3, true);
    // Two rows of three cells and one new row of a single cell, plus the opening and closing
    // records, make 1 + 3 + 3 + 1 + 1 = 9.
    const XlsRecords file(writer.bytes());
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.sheet().size(), 3);
    EXPECT_EQ(file.sheet().at(2).size(), 1);
    EXPECT_EQ(file.records.size(), 1 + 3 + 3 + 1 + 1);
}

// A LABEL record's length field counts the text bytes plus 8 in 16 bits. Longer texts are cut
// at a character boundary instead of wrapping the field into a record that swallows the next.
TEST(XlsWriter, OverlongTextIsCutAtACharacterBoundary) {
    const int max = XlsWriter::kMaxLabelBytes;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // four GB18030 bytes
    // The odd-start case relies on max being odd: max / 2 two-byte characters leave one byte over,
    // and the leading "a" takes it. In the last case the emoji would need bytes max - 1 to max +
    // 2, so it is dropped whole and two bytes stay unused.
    const struct {
        const char* name;
        QString text;
        QString kept;
    } cases[] = {
        {"ascii exactly full", QString(max, u'a'), QString(max, u'a')},
        {"ascii one over", QString(max + 1, u'a'), QString(max, u'a')},
        {"two-byte characters", QString(40000, u'中'), QString(max / 2, u'中')},
        {"odd start, two-byte", QStringLiteral("a") + QString(40000, u'中'),
         QStringLiteral("a") + QString(max / 2, u'中')},
        {"four-byte character at the end", QString(max - 2, u'a') + emoji, QString(max - 2, u'a')},
    };
    for (const auto& c : cases) {
        XlsWriter writer;
        writer.setRowCount(1, false);
        writer.setColumnCount(2, false);
        writer.setCell(1, 1, c.text);
        // A short neighbour after the long text shows that the cut record ends where its length
        // field says.
        writer.setCell(1, 2, QStringLiteral("next"));
        const XlsRecords file(writer.bytes());
        ASSERT_TRUE(file.ok) << c.name;
        ASSERT_EQ(file.records.size(), 4) << c.name;
        const XlsRecords::Record& label = file.records.at(1);
        EXPECT_LE(label.textBytes.size(), max) << c.name;
        EXPECT_EQ(label.text(), c.kept) << c.name;
        // Encoding the decoded text again must give the stored bytes, which fails if half a
        // character was left at the cut.
        EXPECT_EQ(toGb18030(label.text()), label.textBytes) << c.name;
        EXPECT_EQ(file.records.at(2).text(), QStringLiteral("next")) << c.name;
        EXPECT_EQ(file.records.at(3).type, XlsWriter::kEof) << c.name;
    }
}

TEST(XlsWriter, SaveReplacesTheFileWholeAndFailsCleanly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("表.xls"));
    {
        // The old file is far longer than the 16 new bytes, so anything left of it would show.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'x'));
    }
    XlsWriter writer;
    EXPECT_TRUE(writer.save(path));
    EXPECT_EQ(readFileBytes(path), kBof + kEof);
    // Hidden files are listed too, so a temporary file left beside the target would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"表.xls"});

    EXPECT_FALSE(writer.save(dir.filePath(QStringLiteral("missing/表.xls"))));

    // A save stopped by its progress callback leaves the earlier file as it was.
    writer.setRowCount(1000, false);
    writer.setColumnCount(1, false);
    EXPECT_FALSE(writer.save(path, [](int) { return false; }));
    EXPECT_EQ(readFileBytes(path), kBof + kEof);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"表.xls"});
}
