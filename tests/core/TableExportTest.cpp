#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include "XlsRecords.h"
#include "core/export/Gb18030Table.h"
#include "core/export/TableExport.h"
#include "core/export/XlsWriter.h"
#include "core/recordlist/RecordListModel.h"
#include "core/text/Gb18030.h"
#include "support/FileBytes.h"
#include "support/FileModes.h"

namespace {

using TableExport::Result;

QStringList filesIn(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

const QString kAwkwardRemark = QStringLiteral("午饭,晚饭\r\n\"好吃\"\t完");

TableExport::Table sampleTable() {
    return {{QStringLiteral("序号"), QStringLiteral("收入 ↓"), QStringLiteral("备注")},
            {{QStringLiteral("1"), QStringLiteral("12.5"), kAwkwardRemark},
             {QStringLiteral("2"), QStringLiteral("1,000"), QString()}}};
}

// A device that takes `room` bytes and then refuses every write (a full disk), counting the
// writes it was asked for after the refusal.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;
    int writesAfterRefusal = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override {
        if (m_refused) {
            ++writesAfterRefusal;
            return -1;
        }
        if (taken.size() + n > m_room) {
            m_refused = true;
            return -1;
        }
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_room;
    bool m_refused = false;
};

}  // namespace

TEST(TableExport, CsvCellCleaning) {
    const struct {
        const char16_t* text;
        const char16_t* cleaned;
    } cases[] = {
        {u"a,b", u"a，b"},
        {u"a\r\nb", u"ab"},
        {u"\"quoted\"", u"quoted"},
        {u"tab\there", u"tabhere"},
        {u"，已是全角", u"，已是全角"},
        {u"'single' ;", u"'single' ;"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableExport::cleanCsvCell(QString::fromUtf16(c.text)),
                  QString::fromUtf16(c.cleaned));
    }
}

// A cell a spreadsheet would run as a formula is written with a leading apostrophe, in the
// file itself (the export's own writer) and in the cleaned text; numbers, titles and texts
// with such a character further in stay as they are.
TEST(TableExport, CsvCellsThatLookLikeFormulasStartWithAnApostrophe) {
    const struct {
        const char16_t* text;
        const char16_t* written;
    } cases[] = {
        {u"=1+1", u"'=1+1"},
        {u"=HYPERLINK(\"http://x\")", u"'=HYPERLINK(http://x)"},
        {u"=cmd|' /C calc'!A0", u"'=cmd|' /C calc'!A0"},
        {u"+86 138", u"'+86 138"},
        {u"-3-3", u"'-3-3"},
        {u"@SUM(A1)", u"'@SUM(A1)"},
        {u"\t=1+1", u"'=1+1"},    // the dropped TAB does not hide the formula
        {u"\"=1+1\"", u"'=1+1"},  // nor do dropped quotes
        {u"\r\nabc", u"'abc"},    // a cell starting with CR
        {u"\t12", u"12"},         // a number stays a number
        {u"-12.50", u"-12.50"},
        {u"+5", u"+5"},
        {u"-.5", u"-.5"},
        {u"-", u"'-"},
        {u"- 午饭", u"'- 午饭"},
        {u"1-2", u"1-2"},
        {u"午饭=晚饭", u"午饭=晚饭"},
        {u"'=1", u"'=1"},
        {u"", u""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("表.csv"));
    const QStringList titles{QStringLiteral("=标题"), QStringLiteral("备注")};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString written = QString::fromUtf16(c.written);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(TableExport::cleanCsvCell(text), written);
        ASSERT_EQ(TableExport::writeList({titles, {{QStringLiteral("1"), text}}}, path),
                  Result::Written);
        EXPECT_EQ(readFileBytes(path),
                  toGb18030(QStringLiteral("=标题,备注\r\n1,") + written + QStringLiteral("\r\n")));
    }
}

// Titles as they are, cells cleaned, CR LF after every line, no quoting; in the file the text
// is GB18030 (the full-width comma is A3 AC).
TEST(TableExport, CsvTextAndBytes) {
    const QString expected = QStringLiteral(
        "序号,收入 ↓,备注\r\n"
        "1,12.5,午饭，晚饭好吃完\r\n"
        "2,1，000,\r\n");
    EXPECT_EQ(TableExport::buildCsvText(sampleTable()), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("表.csv"));
    ASSERT_EQ(TableExport::writeList(sampleTable(), path), Result::Written);
    const QByteArray bytes = readFileBytes(path);
    EXPECT_EQ(bytes, toGb18030(expected));
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("CEE7B7B9A3ACCDEDB7B9")));  // 午饭，晚饭

    // An empty list gives an empty text and a zero-byte file, no header line either.
    const TableExport::Table noRows{sampleTable().titles, {}};
    EXPECT_EQ(TableExport::buildCsvText(noRows), QString());
    EXPECT_EQ(TableExport::buildCsvText({}), QString());
    ASSERT_EQ(TableExport::writeList(noRows, path), Result::Written);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

// A new export is its owner's alone whatever the umask; an export over an earlier file keeps
// that file's permissions.
TEST(TableExport, NewFilesAreOwnerOnlyAndReplacedFilesKeepTheirMode) {
    const ScopedUmask desktopUmask(022);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("新.csv"));
    ASSERT_EQ(TableExport::writeList(sampleTable(), fresh), Result::Written);
    EXPECT_EQ(fileMode(fresh), 0600);

    const QString shared = dir.filePath(QStringLiteral("共享.xls"));
    ASSERT_EQ(TableExport::writeList(sampleTable(), shared), Result::Written);
    ASSERT_TRUE(setFileMode(shared, 0644));
    ASSERT_EQ(TableExport::writeList(sampleTable(), shared), Result::Written);
    EXPECT_EQ(fileMode(shared), 0644);
}

// Only a path ending in "xls" exactly receives XLS; "XLS", "Xls" or no extension receive CSV.
TEST(TableExport, FormatFollowsTheExactSuffix) {
    const struct {
        const char* name;
        bool xls;
    } cases[] = {{"a.xls", true},  {"a.XLS", false}, {"a.Xls", false}, {"a", false},
                 {"a.csv", false}, {"axls", true},   {"a.xlsx", false}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_EQ(TableExport::writeList(sampleTable(), path), Result::Written) << c.name;
        const QByteArray bytes = readFileBytes(path);
        EXPECT_EQ(bytes.startsWith(QByteArray::fromHex("0908080000001000")), c.xls) << c.name;
        if (!c.xls) {
            EXPECT_EQ(bytes, toGb18030(TableExport::buildCsvText(sampleTable()))) << c.name;
        }
    }
}

TEST(TableExport, XlsHoldsTheHeaderRowThenTheRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("表.xls"));
    ASSERT_EQ(TableExport::writeList(sampleTable(), path), Result::Written);
    const XlsRecords file(readFileBytes(path));
    ASSERT_TRUE(file.ok);
    const QList<QStringList> expected = {sampleTable().titles, sampleTable().rows.at(0),
                                         sampleTable().rows.at(1)};
    EXPECT_EQ(file.sheet(), expected);  // the remark as it is: XLS cells need no cleaning

    // An empty list: the header row alone.
    ASSERT_EQ(TableExport::writeList({sampleTable().titles, {}}, path), Result::Written);
    EXPECT_EQ(XlsRecords(readFileBytes(path)).sheet(), QList<QStringList>{sampleTable().titles});
}

// The record list's first column is the hidden record id: the list exports leave it out, the
// comparison table's export (whose first column is the period) keeps it.
TEST(TableExport, FirstColumnOnlyInTheWholeListExport) {
    RecordListModel model;
    model.setColumnTitles({"id", "序号", "时间", "类别", "收入", "支出", "账户", "经手人", "备注"});
    model.appendRecord(901, QStringLiteral("2024-05-01 08:30:00"), QStringLiteral("工资"), 100, 0,
                       QStringLiteral("银行卡"), QStringLiteral("小王"), QStringLiteral("五月"));
    model.setTimeMode(QStringLiteral("c"));
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.xls"));
    const QString whole = dir.filePath(QStringLiteral("whole.XLS"));
    ASSERT_EQ(TableExport::writeListAsXls(model, list), Result::Written);
    ASSERT_EQ(TableExport::writeWholeListAsXls(model, whole), Result::Written);

    const QList<QStringList> listSheet = XlsRecords(readFileBytes(list)).sheet();
    const QList<QStringList> wholeSheet = XlsRecords(readFileBytes(whole)).sheet();
    const QStringList shown = {"1", "2024-05-01", "工资", "100", "0", "银行卡", "小王", "五月"};
    EXPECT_EQ(listSheet,
              QList<QStringList>(
                  {{"序号", "时间", "类别", "收入", "支出", "账户", "经手人", "备注"}, shown}));
    EXPECT_EQ(wholeSheet.at(0).first(), QStringLiteral("id"));
    EXPECT_EQ(wholeSheet.at(1), QStringList{"901"} + shown);
}

// Row numbers are 16 bits: a header row and 65,535 data rows fill a sheet; one more row is
// refused before anything is written, and an earlier file stays.
TEST(TableExport, XlsRefusesMoreRowsThanASheetHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    ASSERT_TRUE(writeFileBytes(path, "old"));
    TableExport::Table table{{QStringLiteral("n")}, {}};
    table.rows.fill(QStringList{QStringLiteral("1")}, TableExport::kMaxXlsDataRows + 1);
    EXPECT_EQ(TableExport::writeList(table, path), Result::TooManyRows);
    EXPECT_EQ(readFileBytes(path), QByteArray("old"));

    table.rows.removeLast();
    ASSERT_EQ(TableExport::writeList(table, path), Result::Written);
    const XlsRecords file(readFileBytes(path));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.records.at(file.records.size() - 2).row, 65535);
    // CSV has no such limit.
    table.rows.append(QStringList{QStringLiteral("2")});
    EXPECT_EQ(TableExport::writeList(table, dir.filePath(QStringLiteral("big.csv"))),
              Result::Written);
}

// A failed rename, a folder that does not exist and a cancelled write all leave the earlier
// file as it was and no temporary file beside it.
TEST(TableExport, FailuresLeaveTheEarlierFile) {
    QTemporaryDir dir;
    const std::atomic<bool> cancel{true};
    TableExport::Table longTable = sampleTable();
    for (int i = 0; i < 2000; ++i) {
        longTable.rows.append(sampleTable().rows.at(0));
    }
    for (const char* name : {"old.xls", "old.csv"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(writeFileBytes(path, "earlier export"));

        TableExport::Control failingRename;
        int renames = 0;
        failingRename.rename = [&renames](const QString&, const QString&) {
            ++renames;
            return false;
        };
        EXPECT_EQ(TableExport::writeList(sampleTable(), path, failingRename), Result::Failed);
        EXPECT_EQ(renames, 1);

        TableExport::Control cancelled;
        cancelled.cancel = &cancel;
        EXPECT_EQ(TableExport::writeList(sampleTable(), path, cancelled), Result::Cancelled);
        EXPECT_EQ(TableExport::writeList(longTable, path, cancelled), Result::Cancelled);

        EXPECT_EQ(readFileBytes(path), QByteArray("earlier export"));
        EXPECT_EQ(
            TableExport::writeList(sampleTable(), dir.filePath(QStringLiteral("no/such/") + name)),
            Result::Failed);
    }
    EXPECT_EQ(filesIn(dir), QStringList({"old.csv", "old.xls"}));
}

// The bytes are handed to the device behind the making of the next ones: a refused write still
// fails the export, nothing is written after it, and what was taken is the file's beginning.
TEST(TableExport, RefusedWriteFailsTheExport) {
    TableExport::Table table{{QStringLiteral("备注"), QStringLiteral("n")}, {}};
    for (int i = 0; i < 60000; ++i) {
        table.rows.append({QStringLiteral("第%1笔,午饭").arg(i), QString::number(i)});
    }
    for (const auto format : {TableExport::Format::Xls, TableExport::Format::Csv}) {
        QByteArray whole;
        {
            QBuffer buffer(&whole);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_EQ(TableExport::writeInto(table, format, buffer), Result::Written);
        }
        for (const qint64 room : {qint64(0), qint64(300 * 1024), whole.size() - 1}) {
            SCOPED_TRACE(room);
            FillingDevice device(room);
            EXPECT_EQ(TableExport::writeInto(table, format, device), Result::Failed);
            EXPECT_EQ(device.writesAfterRefusal, 0);
            EXPECT_EQ(device.taken, whole.left(device.taken.size()));
        }
    }
}

// The progress of a long write reaches the last row (header included).
TEST(TableExport, ProgressCountsRowsWritten) {
    TableExport::Table table{{QStringLiteral("n")}, {}};
    table.rows.fill(QStringList{QStringLiteral("1")}, 1000);
    QTemporaryDir dir;
    for (const char* name : {"p.xls", "p.csv"}) {
        int last = 0;
        bool increasing = true;
        TableExport::Control control;
        control.progress = [&](int rows) {
            increasing = increasing && rows > last;
            last = rows;
        };
        ASSERT_EQ(TableExport::writeList(table, dir.filePath(QString::fromLatin1(name)), control),
                  Result::Written);
        EXPECT_TRUE(increasing) << name;
        EXPECT_EQ(last, 1001) << name;
    }
}

// The exports encode through a lookup table; it gives the converter's bytes for every character
// of the plane, characters beyond it and the cut at a byte limit.
TEST(TableExport, EncodingTableMatchesTheConverter) {
    QString all;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            all.append(QChar(static_cast<char16_t>(c)));
        }
    }
    all += QString::fromUtf8("\xF0\x9F\x98\x80\xF0\xA0\x80\x80");  // two characters beyond it
    const Gb18030Table& table = Gb18030Table::instance();
    QByteArray bytes(all.size() * 4, Qt::Uninitialized);
    bytes.truncate(table.encode(all, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, toGb18030(all));

    const struct {
        const char16_t* text;
        qsizetype limit;
        const char* hex;
    } cases[] = {
        {u"a收入", 3, "61CAD5"},
        {u"a收入", 4, "61CAD5"},
        {u"a收入", 5, "61CAD5C8EB"},
        {u"收\U0001F600", 5, "CAD5"},
        {u"收\U0001F600", 6, "CAD59439FC36"},
        {u"", 4, ""},
    };
    for (const auto& c : cases) {
        char out[16];
        const qsizetype n = table.encode(QString::fromUtf16(c.text), out, c.limit);
        EXPECT_EQ(QByteArray(out, n), QByteArray::fromHex(c.hex)) << c.limit;
        // The same cut made on the whole text's bytes.
        const QByteArray whole = toGb18030(QString::fromUtf16(c.text));
        EXPECT_EQ(Gb18030Table::wholeCharactersWithin(whole.constData(), whole.size(), c.limit), n)
            << c.limit;
    }
}

// The writers frame the snapshot's encoded cells. Whatever the cells hold, the files are those of
// the texts: the CSV file is buildCsvText's text in GB18030, the XLS file that of an XlsWriter
// filled with the header row and the rows (overlong texts cut at a character boundary there).
TEST(TableExport, FilesOfEncodedCellsMatchTheTexts) {
    const int max = XlsWriter::kMaxLabelBytes;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // four GB18030 bytes
    // Longer than the CSV writer's buffer, with characters the cleaning changes.
    QString huge;
    for (int i = 0; i < 60000; ++i) {
        huge += QStringLiteral("收入,\"12\"\r\n");
    }
    const struct {
        const char* name;
        TableExport::Table table;
    } cases[] = {
        {"sample", sampleTable()},
        {"titles keep their commas", {{"a,b", "c\"d"}, {{"1,2", "3"}}}},
        {"empty cells and rows shorter or longer than the titles",
         {{"x", "y", "z"}, {{"", "1"}, {}, {"1", "", "", "extra,4"}, {"", "", ""}}}},
        {"ascii one over a label", {{"t", "u"}, {{QString(max + 1, u'a'), "next"}}}},
        {"odd start, two-byte characters over a label",
         {{"t", "u"}, {{QStringLiteral("a") + QString(40000, u'中'), "next"}}}},
        {"four-byte character across the label limit",
         {{"t", "u"}, {{QString(max - 2, u'a') + emoji + "b", emoji}}}},
        {"a cell larger than the buffers", {{"备注", "n"}, {{huge, "1"}, {"2", huge}}}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString csv = dir.filePath(QStringLiteral("t.csv"));
        ASSERT_EQ(TableExport::writeList(c.table, csv), Result::Written) << c.name;
        EXPECT_EQ(readFileBytes(csv), toGb18030(TableExport::buildCsvText(c.table))) << c.name;

        XlsWriter writer;
        writer.setRowCount(static_cast<int>(c.table.rows.size()) + 1, false);
        writer.setColumnCount(static_cast<int>(c.table.titles.size()), false);
        for (int column = 0; column < c.table.titles.size(); ++column) {
            writer.setCell(1, column + 1, c.table.titles.at(column));
        }
        for (int row = 0; row < c.table.rows.size(); ++row) {
            const QStringList& cells = c.table.rows.at(row);
            for (int column = 0; column < cells.size(); ++column) {
                writer.setCell(row + 2, column + 1, cells.at(column));
            }
        }
        const QString xls = dir.filePath(QStringLiteral("t.xls"));
        ASSERT_EQ(TableExport::writeList(c.table, xls), Result::Written) << c.name;
        const QByteArray bytes = readFileBytes(xls);
        EXPECT_EQ(bytes, writer.bytes()) << c.name;
        EXPECT_TRUE(XlsRecords(bytes).ok) << c.name;
    }
}
