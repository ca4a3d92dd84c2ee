/*
 * Tests the import readers from the bottom up: amounts, dates, encodings and CSV cells first, then
 * whole bills from fixtures or built in memory. A read ends in one BillReadResult. Damage to a
 * single row leaves the bill ok and marks that row unreadable with its problem, while damage to
 * the file gives ok false, an error text and no rows. The later tests press on the limits for
 * size, nesting, row count and memory from both sides, so that a bill just within them is still
 * read.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTimeZone>

#include <quazip.h>
#include <quazipfile.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "core/import/BillAmount.h"
#include "core/import/BillDates.h"
#include "core/import/BillFileReader.h"
#include "core/import/BillLimits.h"
#include "core/import/BillText.h"
#include "core/import/CsvTable.h"
#include "core/import/OfxReader.h"
#include "core/import/QifReader.h"
#include "core/text/Gb18030.h"
#include "support/BillFixtures.h"

namespace {

// One row as "time|direction|amount|counterparty|item|method|status|category|id|merchant".
QString summary(const BillRow& row) {
    // A direction that is neither income nor expense prints as 不计收支. The remark, the line number
    // and the readable flag are not part of the string, so tests that need them check them
    // separately.
    const char* direction = row.direction == BillDirection::Income    ? "收入"
                            : row.direction == BillDirection::Expense ? "支出"
                                                                      : "不计收支";
    return QStringList{row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                       QString::fromUtf8(direction),
                       QString::number(row.amount, 'f', 2),
                       row.counterparty,
                       row.item,
                       row.method,
                       row.status,
                       row.category,
                       row.transactionId,
                       row.merchantId}
        .join(u'|');
}

// A moment as the local wall-clock time the readers give.
QDateTime local(const QDateTime& moment) {
    // Expected moments are given with a fixed offset and converted here, so the comparisons hold
    // in whatever time zone the tests run.
    const QDateTime there = moment.toLocalTime();
    return BillDates::wallClock(there.date(), there.time());
}

BillReadResult readFixture(const QString& name, const BillFileReader::Options& options = {}) {
    return BillFileReader::readFile(billFixture(name), options);
}

// An XLSX workbook made in memory from its shared strings' <si> items and its sheet's rows
// below a WeChat header row.
QByteArray workbook(const QByteArray& sharedItems, const QByteArray& rows) {
    // Writes the shared strings and one sheet, which is enough for the reader: the last workbook
    // in TablesJustWithinTheBoundsAreRead is read from these two entries. A cell of type s holds a
    // zero-based index into the shared strings, so many cells can name one text at little cost in
    // file size.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    const auto add = [&zip](const char* name, const QList<QByteArray>& parts) {
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name))));
        for (const QByteArray& part : parts) {
            file.write(part);
        }
        file.close();
    };
    add("xl/sharedStrings.xml", {"<?xml version=\"1.0\"?><sst>", sharedItems, "</sst>"});
    // The header uses inline strings, which leaves the shared strings to the caller: index 0 is
    // the first item passed in.
    QByteArray header = "<row r=\"1\">";
    for (const char* name : {"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)",
                             "支付方式", "当前状态", "交易单号"}) {
        header += QByteArray("<c t=\"inlineStr\"><is><t>") + name + "</t></is></c>";
    }
    header += "</row>";
    add("xl/worksheets/sheet1.xml", {"<?xml version=\"1.0\"?><worksheet><sheetData>", header, rows,
                                     "</sheetData></worksheet>"});
    zip.close();
    return bytes;
}

// Ends in a newline, so tests append rows to it directly.
const QByteArray kAlipayHeader =
    QStringLiteral("交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n")
        .toUtf8();

}  // namespace

TEST(BillAmount, ReadsTheWaysBillsWriteMoney) {
    // nullopt means no amount, which differs from zero: 0000 reads as 0 and an empty cell as
    // nullopt. A comma must group three digits, so 1,049.74 is read and 12,34 is refused. Leading
    // zeros do not count towards the length, yet the last case still has too many digits once they
    // are gone.
    const struct {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u"49.74", 49.74},
        {u"¥28.16", 28.16},
        {u"￥1,234.56", 1234.56},
        {u"1 234.56元", 1234.56},
        {u"-12.50", -12.5},
        {u"+3", 3},
        {u"¥-8.00", -8},
        {u" 0.52\t", 0.52},
        {u"1,049.74", 1049.74},
        {u"", std::nullopt},
        {u"abc", std::nullopt},
        {u"1.2.3", std::nullopt},
        {u"1e5", std::nullopt},
        {u"12,34", std::nullopt},
        {u"5元整", std::nullopt},
        {u"--5", std::nullopt},
        {u"3-", std::nullopt},
        {u"99999999999999", std::nullopt},
        // Banks pad amounts with zeros: they are no digits of the number.
        {u"-00000000001500.0000", -1500},
        {u"000000000000000000.50", 0.5},
        {u"0000", 0},
        {u".5", 0.5},
        {u"00010000000000000", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(BillAmount::read(text), c.value) << text.toStdString();
    }
}

TEST(BillDates, ReadsDateCellsAndWorksheetDays) {
    // 45000.5 is a worksheet day number: day 45000 counted from 1899-12-30 is 2023-03-15, and the
    // half is noon. 12.50 is a number too but must be refused, or an amount could pass for a date.
    // An impossible hour makes the whole cell invalid; the date part is not kept alone.
    const struct {
        const char* text;
        const char* expected;  // "" = invalid
    } cases[] = {
        {"2023-02-12 21:32:14", "2023-02-12 21:32:14"},
        {"2023/2/12 9:05", "2023-02-12 09:05:00"},
        {"2023-02-12", "2023-02-12 00:00:00"},
        {"20250101", "2025-01-01 00:00:00"},
        {"20250101 093000", "2025-01-01 09:30:00"},
        {"2023-02-12T21:32:14", "2023-02-12 21:32:14"},
        {"45000.5", "2023-03-15 12:00:00"},
        {"2023-02-30", ""},
        {"12.50", ""},
        {"交易时间", ""},
        {"2023-02-12 25:00:00", ""},
    };
    for (const auto& c : cases) {
        const QDateTime parsed = BillDates::parse(QString::fromUtf8(c.text));
        const QString shown =
            parsed.isValid() ? parsed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        EXPECT_EQ(shown, QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(BillText, DetectsTheEncodingOfBillBytes) {
    const QString text = QStringLiteral("交易时间,金额");
    EXPECT_EQ(BillText::decode("\xEF\xBB\xBF" + text.toUtf8()), text);
    EXPECT_EQ(BillText::decode(text.toUtf8()), text);
    // No mark announces GB18030. It has to be recognised from bytes that do not form valid UTF-8.
    EXPECT_EQ(BillText::decode(toGb18030(text)), text);
    // Truncated and overlong UTF-8 sequences are not UTF-8.
    EXPECT_FALSE(BillText::isValidUtf8(QByteArray("\xE4\xBA")));
    EXPECT_FALSE(BillText::isValidUtf8(QByteArray("\xC0\xAF")));
    EXPECT_TRUE(BillText::isValidUtf8(QByteArray("plain")));
}

TEST(CsvTable, DropsThePaddingBillsPutAroundCells) {
    // Padding goes both outside the quotes, as in the tab after 3985734, and inside them, as in
    // the spaces around the doubled quotes, which themselves become single ones. Commas and line
    // breaks inside quotes belong to the cell, so the last row covers two lines and is numbered by
    // its first.
    const CsvTable::Result table = CsvTable::parse(QStringLiteral(
        "a, b ,\"c,d\"\t,\" \"\"e\"\"f \"\r\n2023001\t,\"3985734\"\t,x,\n\"multi\nline\",y"));
    ASSERT_TRUE(table.ok);
    const TableRows& rows = table.rows;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].cells(), QStringList({"a", "b", "c,d", "\"e\"f"}));
    EXPECT_EQ(rows[1].cells(), QStringList({"2023001", "3985734", "x", ""}));
    EXPECT_EQ(rows[1].raw(), QStringLiteral("2023001\t,\"3985734\"\t,x,"));
    EXPECT_EQ(rows[1].lineNumber(), 2);
    EXPECT_EQ(rows[2].cells(), QStringList({"multi\nline", "y"}));
    EXPECT_EQ(rows[2].lineNumber(), 3);
    // Asking for a cell beyond the row's end gives an empty string, so a row shorter than its
    // header can still be read by column.
    EXPECT_EQ(rows[2].cell(5), QString());
    EXPECT_FALSE(rows[2].isBlank());
}

TEST(AlipayBill, BothAppLayoutsAndTheOldWebBillReadTheSameFields) {
    const BillReadResult bill2023 = readFixture(QStringLiteral("alipay-2023-gb18030.csv"));
    ASSERT_TRUE(bill2023.ok) << bill2023.error.toStdString();
    EXPECT_EQ(bill2023.source, BillSource::Alipay);
    EXPECT_EQ(bill2023.formatName, QStringLiteral("支付宝账单"));
    EXPECT_EQ(bill2023.declaredCount, 9);
    ASSERT_EQ(bill2023.rows.size(), 9);
    EXPECT_EQ(summary(bill2023.rows[0]),
              QStringLiteral("2025-03-02 08:15:22|支出|18.90|瑞幸咖啡|生椰拿铁|招商银行(9876)|"
                             "交易成功|餐饮美食|2025030222001401010000000001|LK20250302081500001"));
    EXPECT_EQ(
        summary(bill2023.rows[7]),
        QStringLiteral("2025-03-15 10:00:00|不计收支|1049.74|花呗|花呗主动还款-2025年03月账单|"
                       "招商银行(9876)|还款成功|信用借还|2025031510001001000000000008|"));

    // 2021 layout: the columns in another order, UTF-8 with a byte-order mark, two more
    // preamble lines above the header.
    const BillReadResult bill2021 = readFixture(QStringLiteral("alipay-2021-utf8-bom.csv"));
    ASSERT_TRUE(bill2021.ok) << bill2021.error.toStdString();
    EXPECT_EQ(bill2021.source, BillSource::Alipay);
    EXPECT_EQ(bill2021.declaredCount, 3);
    ASSERT_EQ(bill2021.rows.size(), 3);
    EXPECT_EQ(summary(bill2021.rows[0]),
              QStringLiteral("2022-08-11 12:05:33|支出|23.50|美团外卖|黄焖鸡米饭|余额宝|交易成功|"
                             "餐饮美食|2022081122001401010000000101|MT0101"));
    EXPECT_EQ(summary(bill2021.rows[1]),
              QStringLiteral("2022-08-12 19:20:00|收入|50.00|赵强|还钱||交易成功|转账红包|"
                             "2022081220001001010000000102|"));

    // The old web bill: padded cells, 交易号 and 交易创建时间, a dashed footer with totals below.
    const BillReadResult web = readFixture(QStringLiteral("alipay-web-gb18030.csv"));
    ASSERT_TRUE(web.ok) << web.error.toStdString();
    ASSERT_EQ(web.rows.size(), 2);
    EXPECT_EQ(summary(web.rows[1]),
              QStringLiteral("2019-05-06 14:22:10|支出|12.80|水果铺子|苹果两斤||交易成功|"
                             "即时到账交易|2019050622001401010000000202|SN0202"));
}

TEST(WeChatBill, CsvAndWorkbookGiveTheSameRows) {
    const BillReadResult csv = readFixture(QStringLiteral("wechat-utf8.csv"));
    ASSERT_TRUE(csv.ok) << csv.error.toStdString();
    const BillReadResult xlsx = readFixture(QStringLiteral("wechat.xlsx"));
    ASSERT_TRUE(xlsx.ok) << xlsx.error.toStdString();
    // One set of checks runs over both results, so a field that the CSV and the workbook read
    // differently fails here.
    for (const BillReadResult* bill : {&csv, &xlsx}) {
        EXPECT_EQ(bill->source, BillSource::WeChat);
        EXPECT_EQ(bill->formatName, QStringLiteral("微信支付账单"));
        EXPECT_EQ(bill->declaredCount, 6);
        ASSERT_EQ(bill->rows.size(), 6);
        EXPECT_EQ(summary(bill->rows[1]),
                  QStringLiteral("2024-06-05 19:02:44|支出|54.66|优选超市|日用品|招商银行(9876)|"
                                 "已全额退款|商户消费|4200002024060500000002|YX20240605002"));
        // "/" is an empty cell; the neutral direction "/" is 不计收支.
        EXPECT_EQ(summary(bill->rows[4]),
                  QStringLiteral("2024-06-10 09:00:00|不计收支|100.00|招商银行(9876)||"
                                 "招商银行(9876)|充值完成|零钱充值|1000050001202406100000005|"));
    }
    // The workbook's header is a row lower than the CSV's: found by its names all the same.
    EXPECT_GT(xlsx.rows[0].lineNumber, 0);
}

TEST(BankBill, IcbcCsvReadsSplitAmountColumnsAndStopsAtTheTotals) {
    const BillReadResult bill = readFixture(QStringLiteral("icbc-gb18030.csv"));
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    EXPECT_EQ(bill.source, BillSource::Bank);
    ASSERT_EQ(bill.rows.size(), 3);
    // The bank gives a day without a time, which reads as midnight. The columns missing from this
    // layout stay empty, hence the run of bars at the end.
    EXPECT_EQ(summary(bill.rows[1]),
              QStringLiteral("2025-03-09 00:00:00|收入|1500.00|某某公司|工资|||||"));
    EXPECT_EQ(bill.rows[0].remark, QStringLiteral("支付宝-美团外卖"));
    EXPECT_EQ(bill.rows[0].direction, BillDirection::Expense);
}

TEST(OfxBill, SgmlAndXmlVersionsWithTheirDatesAndAnUnreadableRow) {
    const BillReadResult v1 = readFixture(QStringLiteral("bank.ofx"));
    ASSERT_TRUE(v1.ok) << v1.error.toStdString();
    EXPECT_EQ(v1.source, BillSource::Ofx);
    EXPECT_EQ(v1.account, QStringLiteral("6225880000001234"));
    ASSERT_EQ(v1.rows.size(), 3);
    // A date alone stays that day; entities are decoded.
    EXPECT_EQ(summary(v1.rows[0]), QStringLiteral("2025-03-03 00:00:00|支出|128.00|城市燃气公司|"
                                                  "燃气费 & 滞纳金|||DEBIT|B20250303001|"));
    // [+8:CST]: 08:30 in UTC+8, shown in local time.
    const QDateTime paid(QDate(2025, 3, 10), QTime(8, 30), QTimeZone(8 * 3600));
    // 08:30 at UTC+8 is one fixed moment; local() turns it into the clock time of the machine
    // running the test.
    EXPECT_EQ(v1.rows[1].time, local(paid));
    EXPECT_EQ(v1.rows[1].direction, BillDirection::Income);
    // The bad amount is kept and shown as unreadable, not dropped.
    EXPECT_FALSE(v1.rows[2].readable);
    EXPECT_EQ(v1.rows[2].problem, QStringLiteral("金额无法识别：-abc"));
    EXPECT_TRUE(v1.rows[2].rawLine.contains(QStringLiteral("坏数据")));

    const BillReadResult v2 = readFixture(QStringLiteral("bank-v2.ofx"));
    ASSERT_TRUE(v2.ok) << v2.error.toStdString();
    EXPECT_EQ(v2.account, QStringLiteral("6222020000005678"));
    ASSERT_EQ(v2.rows.size(), 2);
    EXPECT_EQ(v2.rows[0].counterparty, QStringLiteral("便利店"));
    EXPECT_EQ(v2.rows[0].time,
              local(QDateTime(QDate(2025, 3, 5), QTime(14, 30), QTimeZone::utc())));
    EXPECT_EQ(v2.rows[1].amount, 500);
}

// Without a zone the time is UTC. With [-5:EST], 08:04:05 is 13:04:05 UTC, ten hours after the
// reference 03:04:05. A date alone keeps its day in spite of the zone, as shifting midnight could
// move it to the day before. A zone that cannot be read makes the date invalid; it is not taken as
// UTC.
TEST(OfxBill, DatePostedForms) {
    const QDateTime gmt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    EXPECT_EQ(OfxReader::parseDate(u"20250102030405"), gmt.toLocalTime());
    EXPECT_EQ(OfxReader::parseDate(u"20250102030405.123"), gmt.toLocalTime());
    EXPECT_EQ(OfxReader::parseDate(u"20250102080405[-5:EST]"),
              gmt.addSecs(10 * 3600).toLocalTime());
    EXPECT_EQ(OfxReader::parseDate(u"20250102[-5:EST]"), QDateTime(QDate(2025, 1, 2), QTime(0, 0)));
    EXPECT_FALSE(OfxReader::parseDate(u"2025010").isValid());
    EXPECT_FALSE(OfxReader::parseDate(u"20251301").isValid());
    EXPECT_FALSE(OfxReader::parseDate(u"20250102030405[x]").isValid());
}

// One date with a number above 12 decides the order for the whole file. Where none does,
// dateOrders lists both and the rows are read month first until the qifDateOrder option says
// otherwise: 01/02 is 2 January, then 1 February.
TEST(QifBill, DateOrderAndDecimalCommaAreDecidedOverTheWholeFile) {
    // 25/12/2024 allows only day-month-year, so 03/01/2025 is the 3rd of January.
    const BillReadResult dmy = readFixture(QStringLiteral("dmy-comma.qif"));
    ASSERT_TRUE(dmy.ok) << dmy.error.toStdString();
    EXPECT_EQ(dmy.source, BillSource::Qif);
    EXPECT_TRUE(dmy.dateOrders.isEmpty());
    ASSERT_EQ(dmy.rows.size(), 3);
    EXPECT_EQ(summary(dmy.rows[0]),
              QStringLiteral("2024-12-25 00:00:00|支出|1234.50|家电商场|电视机|||家电||"));
    EXPECT_EQ(summary(dmy.rows[1]),
              QStringLiteral("2025-01-03 00:00:00|收入|2000.00|年终奖||||Salary||"));
    // The reader keeps the brackets of a transfer category, which later tell the mapper that the
    // money went to an own account.
    EXPECT_EQ(dmy.rows[2].category, QStringLiteral("[储蓄卡]"));

    // 01/02 and 03/04 read either way: both orders stay, the user's choice decides.
    const BillReadResult open = readFixture(QStringLiteral("ambiguous.qif"));
    ASSERT_TRUE(open.ok);
    EXPECT_EQ(open.dateOrders, QStringList({"mdy", "dmy"}));
    EXPECT_EQ(open.rows[0].time.date(), QDate(2025, 1, 2));
    const BillReadResult chosen =
        readFixture(QStringLiteral("ambiguous.qif"), {.qifDateOrder = QStringLiteral("dmy")});
    EXPECT_EQ(chosen.rows[0].time.date(), QDate(2025, 2, 1));
    EXPECT_EQ(chosen.rows[1].time.date(), QDate(2025, 4, 3));
}

// Unknown columns are not an error: ok stays true, needsMapping is set and rows is empty. The
// mapping is stored under a key made from the header names, so the same headers find it again on
// the next read.
TEST(GenericBill, UnknownColumnsAskForAMappingThatIsThenRemembered) {
    const BillReadResult unmapped = readFixture(QStringLiteral("generic.csv"));
    ASSERT_TRUE(unmapped.ok) << unmapped.error.toStdString();
    EXPECT_TRUE(unmapped.needsMapping);
    EXPECT_TRUE(unmapped.rows.isEmpty());
    EXPECT_EQ(unmapped.headerNames, QStringList({"日期", "说明", "金额", "对方"}));

    ColumnMapping mapping;
    mapping.columns = {{BillField::Time, QStringLiteral("日期")},
                       {BillField::Item, QStringLiteral("说明")},
                       {BillField::Amount, QStringLiteral("金额")},
                       {BillField::Counterparty, QStringLiteral("对方")}};
    BillFileReader::Options options;
    options.mappings.insert(ColumnMapping::headerKey(unmapped.headerNames), mapping);
    const BillReadResult mapped = readFixture(QStringLiteral("generic.csv"), options);
    ASSERT_TRUE(mapped.ok);
    EXPECT_FALSE(mapped.needsMapping);
    ASSERT_EQ(mapped.rows.size(), 3);
    EXPECT_EQ(summary(mapped.rows[0]),
              QStringLiteral("2025-03-01 00:00:00|支出|25.00|食堂|午饭|||||"));
    // No column is mapped to Direction, and still the rows come out as both expense and income.
    EXPECT_EQ(mapped.rows[1].direction, BillDirection::Income);
}

TEST(BadBill, RefusedWithTheReason) {
    const struct {
        const char* fixture;
        const char16_t* error;
    } cases[] = {
        {"not-a-bill.txt", u"无法识别的账单文件：找不到账单的表头（交易时间、金额等列）"},
        {"empty.csv", u"无法识别的账单文件：文件是空的"},
        {"wechat-truncated.xlsx", u"无法识别的账单文件：文件不完整或已损坏"},
        {"zip-bomb.xlsx", u"无法识别的账单文件：解压后过大，疑似压缩炸弹"},
        {"no-such-file.csv", u"无法识别的账单文件：文件不存在或不是普通文件"},
    };
    for (const auto& c : cases) {
        const BillReadResult result = readFixture(QString::fromUtf8(c.fixture));
        EXPECT_FALSE(result.ok) << c.fixture;
        EXPECT_EQ(result.error, QString::fromUtf16(c.error)) << c.fixture;
        EXPECT_TRUE(result.rows.isEmpty());
    }
    // Over 50 MB: refused by its size before anything is parsed.
    QByteArray large(BillText::kMaxFileBytes + 1, ' ');
    // One byte over the limit, and all spaces, so the size is the reason given.
    EXPECT_EQ(BillFileReader::readBytes(large).error,
              QStringLiteral("无法识别的账单文件：文件超过50MB"));
    // A header with no rows under it.
    EXPECT_EQ(BillFileReader::readBytes(QStringLiteral("交易时间,交易分类,交易对方,商品说明,收/支,"
                                                       "金额,交易状态,交易订单号,\n")
                                            .toUtf8())
                  .error,
              QStringLiteral("无法识别的账单文件：账单中没有交易记录"));
}

// One bad cell must not cost the user the bill: ok stays true and all three rows are kept. The
// unreadable ones quote the bad cell in their problem and carry the raw line for display.
TEST(AlipayBill, RowsThatCannotBeReadAreKeptWithTheirLine) {
    const QByteArray bytes = toGb18030(
        QStringLiteral("交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n"
                       "2025-03-02 08:15:22,餐饮美食,咖啡店,拿铁,支出,18.90,交易成功,A1\t,\n"
                       "昨天,餐饮美食,面馆,面,支出,12.00,交易成功,A2\t,\n"
                       "2025-03-02 18:00:00,餐饮美食,面馆,面,支出,十二元,交易成功,A3\t,\n"));
    const BillReadResult bill = BillFileReader::readBytes(bytes);
    ASSERT_TRUE(bill.ok);
    ASSERT_EQ(bill.rows.size(), 3);
    EXPECT_TRUE(bill.rows[0].readable);
    EXPECT_FALSE(bill.rows[1].readable);
    EXPECT_EQ(bill.rows[1].problem, QStringLiteral("交易时间无法识别：昨天"));
    EXPECT_EQ(bill.rows[1].lineNumber, 3);
    EXPECT_EQ(bill.rows[2].problem, QStringLiteral("金额无法识别：十二元"));
    EXPECT_TRUE(bill.rows[2].rawLine.startsWith(QStringLiteral("2025-03-02 18:00:00,")));
}

TEST(HostileBill, RefusedWithTheReasonNeverACrash) {
    // A few dozen bytes that name shared string 0, however long that string is.
    const QByteArray sharedRow = "<row><c t=\"s\"><v>0</v></c></row>";
    const struct {
        const char* name;
        QByteArray bytes;
        const char16_t* error;
    } cases[] = {
        // Nested deeper than any workbook: read without recursion, refused by its depth.
        {"200,000 nested <r>",
         workbook("<si><t>" + QByteArray("<r>").repeated(200000) + "x" +
                      QByteArray("</r>").repeated(200000) + "</t></si>",
                  {}),
         u"无法识别的账单文件：工作簿的内容嵌套过深"},
        // Deep nesting around the rows is passed over token by token.
        {"200,000 nested elements in the sheet",
         workbook({}, QByteArray("<x>").repeated(200000) + QByteArray("</x>").repeated(200000)),
         u"无法识别的账单文件：账单中没有交易记录"},
        {"200,000 nested <r> in an inline string",
         workbook({}, "<row><c t=\"inlineStr\"><is>" + QByteArray("<r>").repeated(200000) +
                          QByteArray("</r>").repeated(200000) + "</is></c></row>"),
         u"无法识别的账单文件：工作簿的内容嵌套过深"},
        // One string of a million characters named by 100,000 cells: gigabytes if copied.
        {"a 1,000,000-character shared string",
         workbook("<si><t>" + QStringLiteral("长").toUtf8().repeated(1000000) + "</t></si>",
                  sharedRow.repeated(100000)),
         u"无法识别的账单文件：工作簿中有单元格的文字超过32767个字符"},
        // Within Excel's length, but its 100,000 copies are far more than the file's size allows.
        {"a 16,000-character shared string named 100,000 times",
         workbook("<si><t>" + QStringLiteral("长").toUtf8().repeated(16000) + "</t></si>",
                  sharedRow.repeated(100000)),
         u"无法识别的账单文件：账单内容过多，超出可读取的范围"},
        {"200,001 rows", kAlipayHeader + QByteArray(127, 'x').append('\n').repeated(200001),
         u"无法识别的账单文件：账单超过200000行"},
        // Rows of one character: far fewer fit in the memory a file of their size may take.
        {"200,000 rows of one character", kAlipayHeader + QByteArray("x\n").repeated(200000),
         u"无法识别的账单文件：账单内容过多，超出可读取的范围"},
        {"a row of 20,000 characters", kAlipayHeader + QByteArray("x,").repeated(10000) + "\n",
         u"无法识别的账单文件：账单中有一行超过16384个字符"},
        {"200,001 short OFX transactions",
         "OFXHEADER:100\n<OFX>" + QByteArray("<STMTTRN><DTPOSTED>20250101<TRNAMT>-1.00</STMTTRN>\n")
                                      .repeated(BillLimits::kMaxRows + 1),
         u"无法识别的账单文件：账单内容过多，超出可读取的范围"},
        // Records without the "^" that ends each would run together into one silent row.
        {"QIF records without ^",
         "!Type:Bank\n" + QByteArray("D01/02/2025\nT-1.00\nPshop\n").repeated(1000),
         u"无法识别的账单文件：QIF记录之间缺少结束符“^”（第5行）"},
    };
    for (const auto& c : cases) {
        const BillReadResult result = BillFileReader::readBytes(c.bytes);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.error, QString::fromUtf16(c.error)) << c.name;
        EXPECT_TRUE(result.rows.isEmpty()) << c.name;
    }
}

namespace {

// Reads the bill with 32 MB more address space than the process holds, and ends the process:
// 0 when the reader refused the bill for the memory it ran out of.
[[noreturn]] void readWithLittleMemory(const QByteArray& bill) {
    // The first number in statm is the process's virtual size in pages. Multiplied by the page
    // size it gives bytes, the unit of RLIMIT_AS, and 32 MB are added on top. A fixed limit would
    // not do, since the size at this point depends on the test program and on the bill already in
    // memory.
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    const rlim_t allowed = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 32ULL * 1024 * 1024;
    const rlimit limit{allowed, allowed};
    setrlimit(RLIMIT_AS, &limit);
    const BillReadResult result = BillFileReader::readBytes(bill);
    // _Exit leaves at once without running destructors or exit handlers, which might need memory
    // under the limit. The exit code is all that the parent process learns.
    std::_Exit(result.error == QStringLiteral("无法识别的账单文件：文件内容过多，内存不足") ? 0
                                                                                            : 1);
}

}  // namespace

// The limit would hold for the rest of the process, so the read runs in the child process of a
// death test. GoogleTest runs suites whose name ends in DeathTest ahead of the others.
TEST(HostileBillDeathTest, RunningOutOfMemoryIsARefusalNotAnEnd) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the program on a failed allocation instead of throwing "
                    "std::bad_alloc";
#endif
    // 150,000 rows take about a hundred megabytes to read.
    const QByteArray bill =
        kAlipayHeader + QStringLiteral("2025-03-02 08:15:22,餐饮,店,面,支出,1.00,交易成功,A\n")
                            .toUtf8()
                            .repeated(150000);
    // The bill is built before the limit is taken, so the 32 MB are left for the reading alone,
    // which needs about three times as much.
    EXPECT_EXIT(readWithLittleMemory(bill), ::testing::ExitedWithCode(0), "");
}

// The counterpart to the refusals above: limits set too tight would turn away real bills, which
// these cases would show.
TEST(HostileBill, TablesJustWithinTheBoundsAreRead) {
    // As many rows as allowed (the header is one of them), and a row as long as allowed.
    const BillReadResult many = BillFileReader::readBytes(
        kAlipayHeader + QStringLiteral("2025-03-02 08:15:22,餐饮,店,面,支出,1.00,交易成功,A\n")
                            .toUtf8()
                            .repeated(BillLimits::kMaxRows - 1));
    ASSERT_TRUE(many.ok) << many.error.toStdString();
    EXPECT_EQ(many.rows.size(), BillLimits::kMaxRows - 1);
    // Sixty characters are set aside for the rest of the row. In the wide row the other cells and
    // commas take 40 of them, 25 before the item and 15 after it.
    const QByteArray longItem(BillLimits::kMaxRowChars - 60, 'x');
    const BillReadResult wide = BillFileReader::readBytes(
        kAlipayHeader + "2025-03-02 08:15:22,餐饮,店," + longItem + ",支出,1.00,交易成功,A\n");
    ASSERT_TRUE(wide.ok) << wide.error.toStdString();
    EXPECT_EQ(wide.rows[0].item, QString::fromLatin1(longItem));
    // A cell too long to read is quoted in its problem by its start only.
    const BillReadResult badAmount = BillFileReader::readBytes(
        kAlipayHeader + "2025-03-02 08:15:22,餐饮,店,面,支出," + longItem + ",交易成功,A\n");
    ASSERT_TRUE(badAmount.ok);
    // The excerpt is kExcerptChars long and ends in an ellipsis, so a huge cell cannot flood the
    // message.
    EXPECT_EQ(badAmount.rows[0].problem, QStringLiteral("金额无法识别：") +
                                             QString(BillText::kExcerptChars, u'x') +
                                             QStringLiteral("…"));
    // A workbook whose shared strings are named by many cells shares them, not copies.
    const BillReadResult shared = BillFileReader::readBytes(
        workbook("<si><t>2025-03-02 08:15:22</t></si><si><t>支出</t></si>",
                 QByteArray("<row><c t=\"s\"><v>0</v></c><c/><c/><c/><c t=\"s\"><v>1</v></c>"
                            "<c><v>2.5</v></c></row>")
                     .repeated(20000)));
    ASSERT_TRUE(shared.ok) << shared.error.toStdString();
    ASSERT_EQ(shared.rows.size(), 20000);
    EXPECT_EQ(shared.rows[19999].amount, 2.5);
    // The three empty cells keep their places: 支出 has to land in the fifth column and 2.5 in the
    // sixth, or the header's names would point at the wrong cells. The raw line joins the cells
    // with commas.
    EXPECT_EQ(shared.rows[19999].rawLine, QStringLiteral("2025-03-02 08:15:22,,,,支出,2.5"));
}

TEST(BillText, ABillOfValidUtf8WithAFewBadBytesIsStillUtf8) {
    // Eighteen characters repeated ten times make 180, at three bytes each, so the byte positions
    // cut below can be worked out from that.
    const QString chinese = QStringLiteral("交易时间交易对方商品说明金额交易状态").repeated(10);
    const QByteArray utf8 = chinese.toUtf8();
    // Tolerance depends on the share of bad bytes, not on their mere presence: one among 180
    // characters passes, while one among 2 or five among 180 do not. Cutting at 30 falls between
    // the tenth and eleventh characters; leaving out byte 31 removes the middle of the eleventh.
    const struct {
        const char* name;
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"valid throughout", utf8, true},
        {"one bad byte among 180 characters", utf8.left(30) + "\xFF" + utf8.mid(30), true},
        {"a character cut in two", utf8.left(31) + utf8.mid(32), true},
        {"one bad byte among 2 characters", QStringLiteral("交易").toUtf8() + "\xFF", false},
        {"five bad bytes among 180 characters", utf8 + "\xFF\xFF\xFF\xFF\xFF", false},
        {"GB18030", toGb18030(chinese), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BillText::isMostlyUtf8(BillText::countUtf8(c.bytes)), c.utf8) << c.name;
    }
    // The bad byte becomes a single replacement character, and the text on either side of it is
    // unchanged.
    EXPECT_EQ(BillText::decode(utf8.left(30) + "\xFF" + utf8.mid(30)),
              chinese.left(10) + QChar(QChar::ReplacementCharacter) + chinese.mid(10));

    // A WeChat bill without its byte-order mark and with one damaged byte in its last row keeps
    // its column names and rows.
    QByteArray damaged = billFixtureBytes(QStringLiteral("wechat-utf8.csv")).mid(3);
    // mid(3) above took off the byte-order mark. Searching back from size - 2 skips the newline
    // that ends the file and finds the one before the last row, so the bad byte lands at that
    // row's start, in front of its time.
    damaged.insert(damaged.lastIndexOf('\n', damaged.size() - 2) + 1, '\xFF');
    const BillReadResult bill = BillFileReader::readBytes(damaged);
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    EXPECT_EQ(bill.formatName, QStringLiteral("微信支付账单"));
    EXPECT_EQ(bill.rows.size(), 6);
}

TEST(BillText, NulCharactersNeverReachTheRows) {
    const QString text = QStringLiteral("交易时间,金额");
    // FF FE marks little-endian UTF-16. The bytes appended next are in the machine's own order, so
    // the two agree on a little-endian machine.
    QByteArray utf16 = "\xFF\xFE";
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(BillText::decode(utf16), text);
    // The length is given because the constructor would otherwise stop at the first NUL and leave
    // just the a.
    EXPECT_EQ(BillText::decode(QByteArray("a\0b\0", 4)), QStringLiteral("ab"));

    // The tilde marks where a NUL will go and is swapped after encoding, as a NUL is awkward to
    // write inside a literal.
    QByteArray row =
        QStringLiteral("2025-03-02 08:15:22,餐饮,咖~啡店,拿~铁,支出,18.90,交易成功,A1~\n").toUtf8();
    row.replace('~', '\0');
    const BillReadResult bill = BillFileReader::readBytes(kAlipayHeader + row);
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    ASSERT_EQ(bill.rows.size(), 1);
    EXPECT_EQ(bill.rows[0].counterparty, QStringLiteral("咖啡店"));
    EXPECT_EQ(bill.rows[0].item, QStringLiteral("拿铁"));
    EXPECT_EQ(bill.rows[0].transactionId, QStringLiteral("A1"));
    EXPECT_FALSE(bill.rows[0].rawLine.contains(QChar(0)));
}
