/*
 * Checks that BillFileReader turns old Excel bank statements into bill rows, and that it answers
 * with a reason when the bytes hold no readable workbook. The input comes from two sources:
 * workbookOf runs LibreOffice over a CSV text, while biff5Workbook assembles a compound file byte
 * by byte without an outside program. zipped wraps either kind, so the ZIP path is tested with the
 * same workbooks as the bare bytes. Without LibreOffice the statement test is skipped and the
 * damage test runs with fewer cases; the code page test does not need it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include <algorithm>

#include "core/import/BillFileReader.h"
#include "core/import/BillRow.h"
#include "core/text/Gb18030.h"

using namespace Qt::StringLiterals;

// Old Excel workbooks (BIFF8 .xls) as CCB sends its statement. The workbooks are made by
// LibreOffice from a CSV text the test writes, so they are real compound files with the records
// a spreadsheet program writes: shared strings for the Chinese texts, numbers for the dates
// (20250101) and the amounts.

namespace {

// The .xls LibreOffice makes of the UTF-8 CSV text; empty (with the failure recorded) when the
// conversion failed.
QByteArray workbookOf(const QString& soffice, const QTemporaryDir& dir, const QString& csv) {
    // LibreOffice names its output after the input, so statement.csv becomes statement.xls in the
    // same folder. The statement test reads that file again from disk, so it depends on both the
    // name and the folder outliving this call.
    const QString input = dir.filePath(u"statement.csv"_s);
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.toUtf8()) < 0) {
        ADD_FAILURE() << "the CSV was not written";
        return {};
    }
    // Closing flushes the buffered text, which another process is about to read.
    file.close();
    // A profile of its own keeps the run apart from the user's LibreOffice, whose settings or
    // running instance could affect the conversion.
    const QString profile = QUrl::fromLocalFile(dir.filePath(u"profile"_s)).toString();
    QProcess process;
    // The import filter's numbers are the character codes of the comma (44) and the double quote
    // (34), then LibreOffice's number for UTF-8 (76), which must match the toUtf8 above.
    process.start(soffice, {u"-env:UserInstallation="_s + profile, u"--headless"_s,
                            u"--infilter=CSV:44,34,76"_s, u"--convert-to"_s, u"xls:MS Excel 97"_s,
                            u"--outdir"_s, dir.path(), input});
    // The wait is also false when the program could not start, so this covers a failed start, a
    // run longer than three minutes and a non-zero exit code.
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
        ADD_FAILURE() << "soffice failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    QFile converted(dir.filePath(u"statement.xls"_s));
    if (!converted.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no converted file";
        return {};
    }
    return converted.readAll();
}

QByteArray zipped(const QString& name, const QByteArray& content) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    QuaZipFile file(&zip);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
    file.write(content);
    // The entry is closed before the archive. Closing the archive writes the central directory, so
    // bytes is a complete ZIP only after both calls.
    file.close();
    zip.close();
    return bytes;
}

// Little-endian fields appended to bytes.
void put16(QByteArray& bytes, quint32 value) {
    // The low byte goes first, so 0x0809 is stored as 09 08. Only the low 16 bits are kept; a
    // larger value must go through put32.
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}
void put32(QByteArray& bytes, quint32 value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}
// A BIFF record is its type, the length of its data and the data. The length has 16 bits, so data
// must stay below 65,536 bytes.
QByteArray record(quint16 type, const QByteArray& data) {
    QByteArray bytes;
    put16(bytes, type);
    put16(bytes, static_cast<quint32>(data.size()));
    return bytes + data;
}

// A BIFF5 workbook as older bank systems write it: its texts in the code page 936 (GBK) that
// its CODEPAGE record names, every cell a LABEL, in an OLE compound file whose one stream is
// named streamName ("Book" for a workbook; another name makes a compound file of another kind).
QByteArray biff5Workbook(const QList<QStringList>& rows, const QString& streamName = u"Book"_s) {
    // Sector numbers from the top of the range are markers: kEnd closes a chain, kFree is an
    // unused sector. The directory entries below also use kFree for "no such entry".
    constexpr quint32 kEnd = 0xFFFFFFFE;
    constexpr quint32 kFree = 0xFFFFFFFF;
    constexpr int kSector = 512;
    // GB18030 gives the same bytes as GBK for characters GBK has. Others would take four bytes,
    // which code page 936 cannot read, so the rows must keep to GBK characters.
    const auto gbk = [](const QString& text) { return toGb18030(text); };
    const auto bof = [](quint16 kind) {
        QByteArray data;
        put16(data, 0x0500);
        put16(data, kind);
        put32(data, 0);
        return record(0x0809, data);
    };
    const QByteArray sheetName = gbk(u"明细"_s);
    const auto globals = [&](quint32 sheetOffset) {
        QByteArray codePage;
        put16(codePage, 936);
        QByteArray sheet;
        put32(sheet, sheetOffset);
        put16(sheet, 0);
        sheet.append(static_cast<char>(sheetName.size()));
        sheet += sheetName;
        return bof(0x0005) + record(0x0042, codePage) + record(0x0085, sheet) + record(0x000A, {});
    };
    // The ends are one past the last used row and column: 3 rows with at most 11 cells give 0, 3,
    // 0, 11.
    QByteArray dimensions;
    put16(dimensions, 0);
    put16(dimensions, static_cast<quint32>(rows.size()));
    put16(dimensions, 0);
    qsizetype columns = 0;
    for (const QStringList& row : rows) {
        columns = std::max(columns, row.size());
    }
    put16(dimensions, static_cast<quint32>(columns));
    put16(dimensions, 0);
    QByteArray sheet = bof(0x0010) + record(0x0200, dimensions);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            const QByteArray text = gbk(rows.at(r).at(c));
            QByteArray label;
            put16(label, static_cast<quint32>(r));
            put16(label, static_cast<quint32>(c));
            put16(label, 15);
            // The length counts encoded bytes, not characters: 消费 is 4. An empty cell becomes a
            // label of length 0.
            put16(label, static_cast<quint32>(text.size()));
            sheet += record(0x0204, label + text);
        }
    }
    sheet += record(0x000A, {});
    // The sheet's offset is stored inside the block whose size determines it, so globals runs
    // twice: once with 0 to be measured, then with the result. The field takes four bytes whatever
    // its value, so both runs are equally long: 12 + 6 + 15 + 4 = 37 bytes, and the sheet starts
    // at offset 37.
    QByteArray book = globals(static_cast<quint32>(globals(0).size())) + sheet;
    // At least the mini stream's cutoff, so the stream lies in whole sectors of its own.
    book.append(QByteArray(std::max<qsizetype>(0, 4096 - book.size()), '\0'));
    // The outer modulo adds nothing to a book that already fills its sectors: 4096 stays 4096,
    // while 5000 gets 120 bytes and becomes 5120, ten sectors.
    book.append(QByteArray((kSector - book.size() % kSector) % kSector, '\0'));
    const auto bookSectors = static_cast<quint32>(book.size() / kSector);

    // The header must fill exactly one sector, because sector 0 begins right behind it: 8 + 16 +
    // 10 + 6 + 36 + 4 + 432 = 512 bytes.
    QByteArray file("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    file.append(QByteArray(16, '\0'));
    for (const quint32 field : {0x3Eu, 3u, 0xFFFEu, 9u, 6u}) {
        put16(file, field);
    }
    file.append(QByteArray(6, '\0'));
    // Directory sectors (0 in version 3), FAT sectors, the first directory sector, the
    // transaction number, the mini stream cutoff, the mini FAT, the DIFAT beyond the header.
    for (const quint32 field : {0u, 1u, 1u, 0u, 4096u, kEnd, 0u, kEnd, 0u}) {
        put32(file, field);
    }
    put32(file, 0);  // the FAT is sector 0
    file.append(QByteArray(4 * 108, '\xFF'));
    // Sector 0: the FAT; 1: the directory; 2…: the stream.
    QList<quint32> fat{0xFFFFFFFD, kEnd};
    // Each FAT entry names the sector that follows its own. With 8 book sectors, entries 2 to 8
    // hold 3 to 9 and entry 9 holds kEnd.
    for (quint32 i = 1; i < bookSectors; ++i) {
        fat.append(2 + i);
    }
    fat.append(kEnd);
    // One FAT sector has 128 entries, two of them taken by the FAT and the directory, so the book
    // may span at most 126 sectors (64,512 bytes).
    while (fat.size() < kSector / 4) {
        fat.append(kFree);
    }
    for (const quint32 next : fat) {
        put32(file, next);
    }
    const auto entry = [&](const QString& name, char type, quint32 child, quint32 start,
                           quint32 size) {
        // The UTF-16 units are copied in the host's byte order, which matches the file format on a
        // little-endian machine.
        QByteArray bytes(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        bytes.append(2, '\0');
        const auto nameBytes = static_cast<quint32>(bytes.size());
        bytes.append(QByteArray(64 - bytes.size(), '\0'));
        // The stored name length includes the terminator: "Book" gives 8 + 2 = 10.
        put16(bytes, nameBytes);
        bytes.append(type);
        bytes.append('\1');  // black
        put32(bytes, kFree);
        put32(bytes, kFree);
        put32(bytes, child);
        bytes.append(QByteArray(36, '\0'));  // class, state bits, times
        put32(bytes, start);
        put32(bytes, size);
        put32(bytes, 0);
        return bytes;
    };
    // The root's child is 1, the index of the stream's entry written next. The stream starts at
    // sector 2, where the FAT chain begins.
    file += entry(u"Root Entry"_s, 5, 1, kEnd, 0);
    file += entry(streamName, 2, kFree, 2, static_cast<quint32>(book.size()));
    // Two blank entries complete the directory sector: 4 × 128 = 512 bytes.
    file.append(QByteArray(2 * 128, '\0'));
    return file + book;
}

// CCB's statement: four rows before the header, dates as 20250101, the bank's footer below.
const QString kStatement =
    u"中国建设银行个人活期账户全部交易明细\n"
    u"卡号:6217****1234,,,,,,,,,,\n"
    u"客户名称:张三,,,,,,,,,,\n"
    u"起始日期:20250101,,结束日期:20250131,,,,,,,,\n"
    u"记账日,交易日期,交易时间,支出,收入,账户余额,币种,摘要,对方账号,对方户名,交易地点\n"
    u"20250101,20250101,09:30:00,1500.5,,8499.50,人民币,消费,6228****5678,北京某某餐饮有限公司,"
    u"北京市朝阳区\n"
    u"20250102,20250102,14:05:10,,12000,20499.50,人民币,工资,6222****0001,某某科技有限公司,"
    u"代发工资\n"
    u"20250131,20250131,23:59:59,0.01,,20499.49,人民币,短信费,,,\n"
    u"以上数据仅供参考|具体内容请以柜台为准,,,,,,,,,,\n"_s;

// The amount carries no sign; direction tells spending from income.
struct ExpectedRow {
    QDate date;
    QTime time;
    BillDirection direction;
    double amount;
    QString item;
    QString counterparty;
};

}  // namespace

TEST(XlsBill, CcbStatementReadOnDiskAndFromAZip) {
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "soffice (LibreOffice) is not installed; scripts/setup-debian.sh "
                        "installs it";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray xls = workbookOf(soffice, dir, kStatement);
    ASSERT_FALSE(xls.isEmpty());
    ASSERT_TRUE(xls.startsWith("\xD0\xCF\x11\xE0"));

    const QList<ExpectedRow> expected{
        {QDate(2025, 1, 1), QTime(9, 30), BillDirection::Expense, 1500.5, u"消费"_s,
         u"北京某某餐饮有限公司"_s},
        {QDate(2025, 1, 2), QTime(14, 5, 10), BillDirection::Income, 12000, u"工资"_s,
         u"某某科技有限公司"_s},
        {QDate(2025, 1, 31), QTime(23, 59, 59), BillDirection::Expense, 0.01, u"短信费"_s, {}},
    };
    const QString onDisk = dir.filePath(u"statement.xls"_s);
    const struct {
        const char* name;
        BillReadResult result;
    } reads[] = {
        {"file on disk", BillFileReader::readFile(onDisk)},
        {"bytes in memory", BillFileReader::readBytes(xls)},
        {"inside a ZIP", BillFileReader::readBytes(zipped(u"交易明细.xls"_s, xls))},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        const BillReadResult& result = read.result;
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_FALSE(result.needsMapping);
        EXPECT_EQ(result.formatName, u"银行对账单"_s);
        // Only the three transactions count: the four lines above the header, the header itself
        // and the footer must not become rows.
        ASSERT_EQ(result.rows.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const BillRow& row = result.rows.at(i);
            EXPECT_TRUE(row.problem.isEmpty()) << row.problem.toStdString();
            EXPECT_EQ(row.time.date(), expected.at(i).date);
            EXPECT_EQ(row.time.time(), expected.at(i).time);
            EXPECT_EQ(row.direction, expected.at(i).direction);
            EXPECT_DOUBLE_EQ(row.amount, expected.at(i).amount);
            EXPECT_EQ(row.item, expected.at(i).item);
            EXPECT_EQ(row.counterparty, expected.at(i).counterparty);
        }
        // The row as shown: amounts with their two decimals, the date as the bank wrote it.
        EXPECT_TRUE(
            result.rows.first().rawLine.startsWith(u"20250101,20250101,09:30:00,1500.50,"_s))
            << result.rows.first().rawLine.toStdString();
    }
}

TEST(XlsBill, DamagedWorkbookIsRefusedWithTheReason) {
    const QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // A damaged file's reason, or any reason (empty) where the damage may read as several.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    // errorText makes the full message from the bare reason, so the comparison below is between
    // whole strings.
    const QString damaged = BillFileReader::errorText(u"工作簿已损坏或不完整"_s);
    QList<Case> cases{
        {"signature only", header, damaged},
        {"signature and garbage", header + QByteArray(4096, '\x5A'), damaged},
    };
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    QTemporaryDir dir;
    if (!soffice.isEmpty() && dir.isValid()) {
        const QByteArray xls = workbookOf(soffice, dir, kStatement);
        cases.append({"cut short", xls.left(xls.size() / 2), damaged});
        QByteArray scrambled = xls;
        // Starting at 512 leaves the header sector and its signature intact, so the damage lies
        // behind a valid beginning. Since 7 does not divide 512, the offsets shift from sector to
        // sector: the first is hit at 0, 7, … 511, the next from 6.
        for (qsizetype i = 512; i < scrambled.size(); i += 7) {
            scrambled[i] = static_cast<char>(0xFF);
        }
        cases.append({"sectors overwritten", scrambled, {}});
    }
    for (const auto& [name, bytes, reason] : cases) {
        SCOPED_TRACE(name);
        const BillReadResult inMemory = BillFileReader::readBytes(bytes);
        EXPECT_FALSE(inMemory.ok);
        EXPECT_TRUE(inMemory.error.startsWith(u"无法识别的账单文件："_s))
            << inMemory.error.toStdString();
        if (!reason.isEmpty()) {
            EXPECT_EQ(inMemory.error, reason);
        }
        const BillReadResult inZip = BillFileReader::readBytes(zipped(u"账单.xls"_s, bytes));
        EXPECT_FALSE(inZip.ok);
        EXPECT_TRUE(inZip.error.startsWith(u"无法识别的账单文件："_s)) << inZip.error.toStdString();
    }
}

// Here the date and the amounts are texts, so "1,500.50" must lose its thousands separator to
// become 1500.5.
TEST(XlsBill, Biff5WorkbookInCodePage936ReadsItsChineseTexts) {
    const QList<QStringList> rows{
        {u"中国建设银行个人活期账户全部交易明细"_s},
        {u"记账日"_s, u"交易日期"_s, u"交易时间"_s, u"支出"_s, u"收入"_s, u"账户余额"_s, u"币种"_s,
         u"摘要"_s, u"对方账号"_s, u"对方户名"_s, u"交易地点"_s},
        {u"20250101"_s,
         u"20250101"_s,
         u"09:30:00"_s,
         u"1,500.50"_s,
         {},
         u"8,499.50"_s,
         u"人民币"_s,
         u"消费"_s,
         u"6228****5678"_s,
         u"北京某某餐饮有限公司"_s,
         u"北京市朝阳区"_s},
    };
    const QByteArray xls = biff5Workbook(rows);
    for (const QByteArray& bytes : {xls, zipped(u"交易明细.xls"_s, xls)}) {
        const BillReadResult result = BillFileReader::readBytes(bytes);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        ASSERT_EQ(result.rows.size(), 1);
        const BillRow& row = result.rows.first();
        EXPECT_EQ(row.time, QDateTime(QDate(2025, 1, 1), QTime(9, 30)));
        EXPECT_EQ(row.direction, BillDirection::Expense);
        EXPECT_DOUBLE_EQ(row.amount, 1500.5);
        EXPECT_EQ(row.item, u"消费"_s);
        EXPECT_EQ(row.counterparty, u"北京某某餐饮有限公司"_s);
        // The remark comes from the last column, 交易地点.
        EXPECT_EQ(row.remark, u"北京市朝阳区"_s);
    }
    // A compound file of another kind (a Word document) holds no workbook.
    EXPECT_EQ(BillFileReader::readBytes(biff5Workbook(rows, u"WordDocument"_s)).error,
              u"无法识别的账单文件：文件中没有Excel工作簿"_s);
}
