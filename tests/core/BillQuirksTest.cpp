/*
 * Feeds small bills, written as literals or zipped in memory, through BillFileReader::readBytes
 * and, in most tests, on through BillMapper::map. The reader turns bytes into rows with a source
 * and a format name, or into an error text; the mapper turns rows into candidates with a status, a
 * tick, a category and an amount on the income or the expense side. A table of unknown columns is
 * read twice, the second time with a column mapping. Helpers flatten a candidate into one string,
 * so one comparison covers a whole row.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include "core/import/BillFileReader.h"
#include "core/import/BillLayout.h"
#include "core/import/BillMapper.h"
#include "core/import/CategoryRules.h"
#include "core/import/RuleTexts.h"

using namespace Qt::StringLiterals;

// Bills as banks and wallets really write them: own-account moves in statements, OFX and QIF
// quirks, wallet fees, tables of unknown columns. Every fixture is written here and made up.

namespace {

// A candidate as "badge|ticked|category|income|expense|remark".
QString shown(const ImportCandidate& c) {
    return QStringList{candidateStatusText(c.status),
                       c.ticked ? QStringLiteral("✓") : QStringLiteral("-"),
                       c.category,
                       QString::number(c.income, 'f', 2),
                       QString::number(c.expense, 'f', 2),
                       c.remark}
        .join(u'|');
}

BillReadResult readText(const QString& text, const BillFileReader::Options& options = {}) {
    return BillFileReader::readBytes(text.toUtf8(), options);
}

// Reads and maps in one go. The check is EXPECT because ASSERT cannot be used in a function that
// returns a value, so after a failed read the mapping still runs on what came back.
ImportCandidates mapText(const QString& text, const BillMapper::Settings& settings = {}) {
    BillReadResult bill = readText(text);
    EXPECT_TRUE(bill.ok) << bill.error.toStdString();
    return BillMapper::map(std::move(bill), settings);
}

}  // namespace

// A repayment or a move between own accounts must come out neutral and unticked, or it would count
// as spending on top of the purchases. What gives it away is the summary, the place column or the
// counterparty.
TEST(BankStatementBill, RepaymentsAndMovesToTheHoldersOwnAccountsAreSkipped) {
    // Two amount columns take the place of a direction: the first row leaves 收入 empty and fills
    // 支出, so it is an expense, and the second is the reverse. Amounts with a thousands comma are
    // quoted, or they would split into two cells.
    const QString statement =
        u"明细查询文件下载,\n"
        u"卡号: 6222020000009999,\n"
        u"户名: 李小明,\n"
        u"交易日期,摘要,交易场所,记账金额(收入),记账金额(支出),余额,对方户名,\n"
        u"2025-04-01,自动还款,,,\"1,234.56\",\"100.00\",,\n"
        u"2025-04-01,人民币自动转帐还款,,\"1,234.56\",,\"0.00\",,\n"
        u"2025-04-02,消费,(特约)掌上生活还款,,\"300.00\",\"0.00\",,\n"
        u"2025-04-03,账户互转,,\"50.00\",,\"50.00\",,\n"
        u"2025-04-04,转账,,,\"80.00\",\"0.00\",李小明,\n"
        u"2025-04-05,转账,,,\"60.00\",\"0.00\",王大力,\n"
        u"2025-04-06,消费,永辉超市,,\"88.00\",\"0.00\",永辉超市,\n"_s;
    const BillReadResult bill = readText(statement);
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    EXPECT_EQ(bill.holder, u"李小明"_s);
    const ImportCandidates rows = BillMapper::map(bill, {});
    // Skipped rows stay in the list with their amounts; just the tick is missing. In the last row
    // 永辉超市 is both place and counterparty, and the remark names it once.
    const char16_t* expected[] = {
        u"不计收支|-|未分类|0.00|1234.56|自动还款",
        u"不计收支|-|未分类|1234.56|0.00|人民币自动转帐还款",
        u"不计收支|-|未分类|0.00|300.00|消费 · (特约)掌上生活还款",
        u"不计收支|-|未分类|50.00|0.00|账户互转",
        // The counterparty is the holder: money to another of the holder's accounts.
        u"不计收支|-|未分类|0.00|80.00|李小明 · 转账",
        // Someone else: a real expense.
        u"需确认|✓|未分类|0.00|60.00|王大力 · 转账",
        u"需确认|✓|未分类|0.00|88.00|永辉超市 · 消费",
    };
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(expected)));
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shown(rows[i]), QString::fromUtf16(expected[i])) << i;
    }
}

TEST(OfxBill, PaddedAmountsCdataTextsAndWalletRowsAsBanksWriteThem) {
    const ImportCandidates rows = mapText(
        u"OFXHEADER:100\nDATA:OFXSGML\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>\n"
        u"<BANKACCTFROM><ACCTID>6222000011112222</BANKACCTFROM><BANKTRANLIST>\n"
        u"<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250301<TRNAMT>-00000000001500.0000<FITID>P1\n"
        u"<NAME><![CDATA[燃气 <城东> 营业厅]]><MEMO><![CDATA[三月 & 四月]]></STMTTRN>\n"
        u"<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20250302<TRNAMT>+00000000000012.5<FITID>P2\n"
        u"<NAME>退费</STMTTRN>\n"
        u"<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20250303<TRNAMT>-35.00<FITID>P3\n"
        u"<NAME>财付通-美团外卖</STMTTRN>\n"
        u"</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n"_s);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(shown(rows[0]), u"需确认|✓|未分类|0.00|1500.00|燃气 <城东> 营业厅 · 三月 & 四月"_s);
    EXPECT_EQ(rows[1].income, 12.5);
    // The wallet's purchase seen again on the card: as in a CSV statement.
    EXPECT_EQ(shown(rows[2]), u"疑似重复|-|未分类|0.00|35.00|财付通-美团外卖"_s);
}

// A bank's refusal is itself well-formed OFX with a status and no transactions. Its code and
// message must reach the user, or it would look like an empty statement.
TEST(OfxBill, AStatementCarryingOnlyTheBanksErrorIsRefusedWithItsMessage) {
    const struct {
        const char16_t* status;
        const char16_t* error;
    } cases[] = {
        {u"<CODE>15500<SEVERITY>ERROR<MESSAGE>Invalid user ID or password",
         u"银行返回错误，对账单中没有交易记录（代码15500）：Invalid user ID or password"},
        // No message of its own: what the code stands for.
        {u"<CODE>2000<SEVERITY>ERROR", u"银行返回错误，对账单中没有交易记录（代码2000）：一般错误"},
    };
    for (const auto& c : cases) {
        const BillReadResult bill =
            readText(u"OFXHEADER:100\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS>"_s +
                     QString::fromUtf16(c.status) +
                     u"</STATUS><DTSERVER>20250301</SONRS></SIGNONMSGSRSV1></OFX>\n"_s);
        EXPECT_FALSE(bill.ok);
        EXPECT_EQ(bill.error, QString::fromUtf16(c.error));
    }
    // A statement whose status is 0 and that holds no transactions is still an empty bill.
    const BillReadResult empty = readText(
        u"OFXHEADER:100\n<OFX><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS></SONRS></OFX>\n"_s);
    EXPECT_EQ(empty.error, u"无法识别的账单文件：账单中没有交易记录"_s);
}

// Two transactions give four rows: the book, then the split one as 9.00, 0.60 and the remainder
// 10.00 - 9.00 - 0.60 = 0.40. A row for the total as well would count the money twice. Square
// brackets around a category are QIF's way of naming another account, which makes that part a
// transfer.
TEST(QifBill, SplitPartsKeepTheDateAndOnlyThePartsToCategoriesAreStored) {
    const QString qif =
        u"!Type:Bank\n"
        u"^\n"  // ends nothing: no row of its own
        u"D12/25/2019\nT-20.00\nP书店\nL图书\n^\n"
        u"D2/10'20\nT-10.00\nP建材市场\nM周末\nL家居:维修\n"
        u"S[储蓄卡]\nE存入储蓄\n$-9.00\n"
        u"S家居:维修\nE钉子\n$-0.60\n"
        // The parts leave 0.40 of the total: it stays with the transaction's category.
        u"^\n"_s;
    const BillReadResult bill = readText(qif);
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    // The 25 in 12/25/2019 cannot be a month, so the file is month first and no question is left.
    // By that order 2/10'20 is 10 February 2020.
    EXPECT_TRUE(bill.dateOrders.isEmpty());
    ASSERT_EQ(bill.rows.size(), 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(bill.rows[i].time.date(), QDate(2020, 2, 10)) << i;
        EXPECT_EQ(bill.rows[i].counterparty, u"建材市场"_s) << i;
    }
    const ImportCandidates rows = BillMapper::map(bill, {});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].expense, 20);
    // The part moved to an own account is skipped; the parts to categories are stored.
    EXPECT_EQ(shown(rows[1]), u"不计收支|-|未分类|0.00|9.00|建材市场 · 存入储蓄"_s);
    EXPECT_EQ(rows[2].bill.category, u"家居:维修"_s);
    // This amount is read straight from the text and equals the literal exactly; the remainder
    // checked below comes from subtraction and needs a tolerance.
    EXPECT_EQ(rows[2].expense, 0.6);
    EXPECT_TRUE(rows[2].ticked);
    EXPECT_EQ(rows[3].bill.category, u"家居:维修"_s);
    EXPECT_NEAR(rows[3].expense, 0.4, 1e-9);
    EXPECT_EQ(rows[3].remark, u"建材市场 · 周末"_s);
    // Both parts share date, payee and category, so a key made of those alone would make one look
    // like a copy of the other.
    EXPECT_NE(rows[2].billKey, rows[3].billKey);
}

TEST(QifBill, NoDateOrderQuestionWhenEveryDateReadsTheSameBothWays) {
    // 03/04/2025 may be 4 March or 3 April, so both orders are offered. In the last case
    // 13/04/2025 can only be day first, which settles the order for the file and leaves the list
    // empty.
    const struct {
        const char16_t* dates;
        QStringList orders;
    } cases[] = {
        {u"01/01/2025 05/05/2025 12/12/2024", {}},
        {u"01/01/2025 03/04/2025", {"mdy", "dmy"}},
        {u"01/01/2025 13/04/2025", {}},
    };
    for (const auto& c : cases) {
        QString qif = u"!Type:Cash\n"_s;
        for (const QString& date : QString::fromUtf16(c.dates).split(u' ')) {
            qif += u"D"_s + date + u"\nT-1.00\nP小卖部\n^\n"_s;
        }
        const BillReadResult bill = readText(qif);
        ASSERT_TRUE(bill.ok) << bill.error.toStdString();
        EXPECT_EQ(bill.dateOrders, c.orders) << QString::fromUtf16(c.dates).toStdString();
    }
}

// Two withdrawals become three candidates. Moving 100.00 from the wallet to a card is neutral, but
// the 0.10 named in the remark is really spent, so it gets a candidate of its own right after the
// withdrawal.
TEST(WeChatBill, AWithdrawalsServiceFeeIsStoredAsAnExpense) {
    const QString bill =
        u"微信支付账单明细,,,,,,,,,,\n共2笔记录,,,,,,,,,,\n"
        u"----------------------微信支付账单明细列表--------------------,,,,,,,,,,\n"
        u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n"
        u"2025-05-02 09:00:00,零钱提现,招商银行(9876),/,/,¥100.00,零钱,提现已到账,"
        u"\"1001\"\t,\"/\"\t,服务费¥0.10\n"
        u"2025-05-03 09:00:00,零钱提现,招商银行(9876),/,/,¥50.00,零钱,提现已到账,"
        u"\"1002\"\t,\"/\"\t,/\n"_s;
    // ledger is the user's category list. A fitting name in it wins, such as 银行手续费 or 服务费用; with
    // an empty list the fee falls back to 手续费.
    const struct {
        QStringList ledger;
        const char* category;
    } cases[] = {
        {{}, "手续费"},
        {{"餐饮", "银行手续费"}, "银行手续费"},
        {{"服务费用", "交通"}, "服务费用"},
    };
    for (const auto& c : cases) {
        const ImportCandidates rows = mapText(bill, {.ledgerCategories = c.ledger});
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0].status, CandidateStatus::Neutral);
        EXPECT_EQ(shown(rows[1]),
                  u"新|✓|"_s + QString::fromUtf8(c.category) + u"|0.00|0.10|零钱提现服务费"_s);
        EXPECT_EQ(rows[1].time, rows[0].time);
        EXPECT_EQ(rows[1].account, rows[0].account);
        EXPECT_TRUE(rows[1].derived);
        // Both rows stem from order 1001, and a shared key could not tell the fee from the
        // withdrawal.
        EXPECT_NE(rows[1].billKey, rows[0].billKey);
        // A withdrawal without a fee has no second row.
        EXPECT_EQ(rows[2].status, CandidateStatus::Neutral);
    }
}

// The first read knows no layout and returns header names and sample rows with needsMapping set.
// The guess made from them is stored under the key of those same header names, and the second read
// of the same text gives the rows.
TEST(GenericBill, TheGuessedMappingReadsDirectionsZeroRowsAndAmountsWithMore) {
    const QString table =
        u"我的消费记录\n"
        u"日期,商家,类型,金额,付款方式,备注\n"
        u"2025-06-01 10:00:00,书店,支出,131.77(已退款89.84),信用卡,\n"
        u"2025-06-02 10:00:00,公司,收入,500.00,,奖金\n"
        u"2025-06-03 10:00:00,钱包,不计收支,0.00,,\n"
        u"2025-06-04 10:00:00,面馆,支出,18.00,,\n"_s;
    const BillReadResult unmapped = readText(table);
    ASSERT_TRUE(unmapped.ok) << unmapped.error.toStdString();
    ASSERT_TRUE(unmapped.needsMapping);
    const ColumnMapping guess = ColumnMapping::guess(unmapped.headerNames, unmapped.sampleRows);
    // 类型 holds only directions: it is the direction, not the category.
    EXPECT_EQ(guess.columns.value(BillField::Direction), u"类型"_s);
    EXPECT_EQ(guess.columns.value(BillField::Time), u"日期"_s);
    EXPECT_EQ(guess.columns.value(BillField::Amount), u"金额"_s);
    EXPECT_EQ(guess.columns.value(BillField::Counterparty), u"商家"_s);
    EXPECT_EQ(guess.columns.value(BillField::Method), u"付款方式"_s);
    EXPECT_EQ(guess.columns.value(BillField::Remark), u"备注"_s);
    // By its name too.
    EXPECT_EQ(ColumnMapping::guess({u"交易时间"_s, u"收/支"_s, u"金额"_s})
                  .columns.value(BillField::Direction),
              u"收/支"_s);

    BillFileReader::Options options;
    options.mappings.insert(ColumnMapping::headerKey(unmapped.headerNames), guess);
    BillReadResult bill = readText(table, options);
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    ASSERT_EQ(bill.rows.size(), 4);
    const ImportCandidates rows = BillMapper::map(std::move(bill), {.defaultAccount = u"现金"_s});
    // Nothing is subtracted from 131.77(已退款89.84) here, unlike in the JdBill test below, where the
    // same cell comes out as 41.93.
    const struct {
        const char16_t* shown;
        const char16_t* account;
    } expected[] = {
        // The leading number is the amount; the rest is noted.
        {u"需确认|✓|未分类|0.00|131.77|书店 · (已退款89.84)", u"信用卡"},
        {u"需确认|✓|未分类|500.00|0.00|公司 · 奖金", u"现金"},
        // No money: passed over.
        {u"不计收支|-|未分类|0.00|0.00|钱包", u"现金"},
        {u"需确认|✓|未分类|0.00|18.00|面馆", u"现金"},
    };
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shown(rows[i]), QString::fromUtf16(expected[i].shown)) << i;
        EXPECT_EQ(rows[i].account, QString::fromUtf16(expected[i].account)) << i;
    }
}

// The refund lines are marked 不计收支, yet the first must become ticked income of 49.74 that says
// what was returned. The item 退款-中性笔10支 loses its prefix, since the remark already opens with 退款.
TEST(BillMapper, ARefundKeepsItsMerchantAndItem) {
    const QString bill =
        u"交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n"
        u"2025-03-03 12:01:09,日用百货,晨光文具旗舰店,中性笔10支,支出,49.74,交易成功,A1,\n"
        u"2025-03-05 09:30:00,退款,晨光文具旗舰店,退款-中性笔10支,不计收支,49.74,退款成功,"
        u"A1_R1,\n"
        u"2025-03-06 09:30:00,退款,,退款,不计收支,5.00,退款成功,B1_R1,\n"_s;
    const ImportCandidates rows = mapText(bill);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(shown(rows[1]), u"退款|✓|日用品|49.74|0.00|退款 · 晨光文具旗舰店 · 中性笔10支"_s);
    // Nothing to name: the remark is 退款 alone.
    EXPECT_EQ(rows[2].remark, u"退款"_s);
}

// The choice goes from near to far: the same name, a synonym, a name sharing characters, and last
// a fixed table whose names may be missing from the user's list. fromList is false for a name from
// outside the list, and the preview then asks for confirmation.
TEST(BillMapper, BillCategoriesMapOntoTheUsersOwnList) {
    const QStringList list{u"红包"_s, u"水电燃气"_s, u"理财收益"_s,
                           u"餐饮"_s, u"数码产品"_s, u"宠物用品"_s};
    const struct {
        const char16_t* billCategory;
        const char16_t* category;
        bool fromList;
    } cases[] = {
        {u"餐饮", u"餐饮", true},          // the same name
        {u"转账红包", u"红包", true},      // a synonym
        {u"充值缴费", u"水电燃气", true},  // a synonym, not the fixed 水电通讯
        {u"投资理财", u"理财收益", true},  // a synonym, not the fixed 理财
        {u"数码电器", u"数码产品", true},  // two characters shared
        {u"宠物", u"宠物用品", true},      // shared with the fixed table's name
        {u"运动户外", u"运动", false},     // nothing near: the fixed table, to confirm
        {u"其他", u"", true},              // nothing knows it
    };
    for (const auto& c : cases) {
        const CategoryRules::BillCategory chosen =
            CategoryRules::byBillCategory(QString::fromUtf16(c.billCategory), list);
        EXPECT_EQ(chosen.category, QString::fromUtf16(c.category))
            << QString::fromUtf16(c.billCategory).toStdString();
        // The empty category for 其他 still has fromList true: no name from outside the list was
        // chosen, so none needs confirming.
        EXPECT_EQ(chosen.fromList, c.fromList) << QString::fromUtf16(c.billCategory).toStdString();
    }
    // In the preview: a row whose category is outside the list is to be confirmed.
    const QString bill =
        u"交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n"
        u"2025-03-01 10:00:00,充值缴费,国家电网,电费,支出,120.00,交易成功,E1,\n"
        u"2025-03-02 10:00:00,运动户外,体育用品店,跳绳,支出,30.00,交易成功,E2,\n"_s;
    const ImportCandidates rows = mapText(bill, {.ledgerCategories = list});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(shown(rows[0]), u"新|✓|水电燃气|0.00|120.00|国家电网 · 电费"_s);
    EXPECT_EQ(shown(rows[1]), u"需确认|✓|运动|0.00|30.00|体育用品店 · 跳绳"_s);
}

namespace {

// The money the ticked rows would store: "income|expense".
QString storedTotals(const ImportCandidates& rows) {
    // Neutral rows carry amounts too, so the tick decides what is added. Refund candidates count
    // as income and are not taken off the expenses.
    double income = 0;
    double expense = 0;
    for (const ImportCandidate& c : rows) {
        if (c.ticked) {
            income += c.income;
            expense += c.expense;
        }
    }
    return QString::number(income, 'f', 2) + u'|' + QString::number(expense, 'f', 2);
}

}  // namespace

// The totals printed above the table check the mapping: 131.77 - 89.84 = 41.93 for the earphones
// plus 25.00 for the tissues makes the stated 66.93, and the cashback is the 5.00.
TEST(JdBill, RecognisedByItsColumnsAndTheRowsAddUpToTheBillsTotals) {
    const QString bill =
        u"\uFEFF导出信息：\n京东账号名：jd_test\n日期区间：2025-02-01 至 2025-02-28\n"
        u"共：5笔记录\n收入：1笔，5.00元\n支出：2笔(含1笔部分退款)，66.93元\n"
        u"不计收支：2笔，189.84元\n特别提示：\n1.本明细仅展示剔除退款后的金额\n\n"
        u"交易时间,商户名称,交易说明,金额,收/付款方式,交易状态,收/支,交易分类,交易订单号,"
        u"商家订单号,备注\n"
        u"2025-02-01 10:00:00\t,京东自营,蓝牙耳机,131.77(已退款89.84),京东白条,交易成功,支出,"
        u"数码 电器,J1\t,M1\t,\n"
        u"2025-02-03 11:00:00\t,京东自营,退款-蓝牙耳机,89.84,京东白条,退款成功,不计收支,"
        u"数码 电器,J2\t,M1\t,\n"
        u"2025-02-04 12:00:00\t,某某便利,抽纸,25.00,招商银行储蓄卡(1234),交易成功,支出,"
        u"日用百货,J3\t,M3\t,\n"
        u"2025-02-05 13:00:00\t,京东金融,返现,5.00,余额,交易成功,收入,收入,J4\t,M4\t,\n"
        u"2025-02-06 14:00:00\t,京东自营,先享后付-台灯,100.00,先享后付,交易成功,不计收支,"
        u"家居,J5\t,M5\t,\n"_s;
    const BillReadResult read = readText(bill);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.source, BillSource::JD);
    EXPECT_EQ(read.formatName, u"京东账单"_s);
    EXPECT_EQ(read.declaredCount, 5);
    const ImportCandidates rows = BillMapper::map(read, {});
    ASSERT_EQ(rows.size(), 5);
    // What was paid less what came back; the refund is noted.
    EXPECT_EQ(shown(rows[0]), u"需确认|✓|未分类|0.00|41.93|京东自营 · 蓝牙耳机 · 已退款89.84"_s);
    // The purchase above is already net of the 89.84, so storing this refund line as income would
    // give the money back twice.
    EXPECT_EQ(rows[1].status, CandidateStatus::Neutral);
    EXPECT_EQ(rows[2].category, u"日用品"_s);
    EXPECT_EQ(rows[4].status, CandidateStatus::Neutral);
    EXPECT_EQ(rows[0].billKey, u"jd:J1"_s);
    EXPECT_EQ(rows[0].account, u"京东钱包"_s);
    // The bill's own 收入 and 支出 totals.
    EXPECT_EQ(storedTotals(rows), u"5.00|66.93"_s);
}

// Two columns hold money: 订单金额 is the order's price and 实付金额 what was paid. The paid amounts give
// 22.30 + 30.00 = 52.30, the bill's stated 支出; the order prices would give 63.00.
TEST(MeituanBill, RecognisedByItsColumnsAndThePaidAmountIsTheMoney) {
    const QString bill =
        u"\uFEFF美团交易账单明细\n美团用户名：[测试用户]\n"
        u"起始时间：[2025-03-01] 终止时间：[2025-03-31]\n导出交易类型：[全部]\n"
        u"导出时间：[2025-04-01 09:00:00]\n\"\"\n共：3笔记录\n支出：2笔 ¥52.30\n"
        u"收入：1笔 ¥22.30\n不计收支：0笔 ¥0.00\n特别提示：\n1.仅供个人对账\n"
        u"【美团交易账单明细列表】\n"
        u"交易创建时间,交易成功时间,交易类型,订单标题,收/支,支付方式,订单金额,实付金额,交易单号,"
        u"商家单号,备注\n"
        u"2025-03-02 12:00:00,2025-03-02 12:00:05,支付,黄焖鸡米饭,支出,美团月付,¥28.00,¥22.30,"
        u"\"2503020001\t\",\"S1\t\",/\n"
        u"2025-03-03 12:00:00,2025-03-03 12:00:05,支付,奶茶,支出,微信支付,¥35.00,¥30.00,"
        u"\"2503030002\t\",\"S2\t\",/\n"
        u"2025-03-04 09:00:00,2025-03-04 09:00:05,退款,黄焖鸡米饭,收入,美团月付,¥22.30,¥22.30,"
        u"\"2503040003\t\",\"S1\t\",/\n"_s;
    const BillReadResult read = readText(bill);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.source, BillSource::Meituan);
    EXPECT_EQ(read.formatName, u"美团账单"_s);
    EXPECT_EQ(read.declaredCount, 3);
    const ImportCandidates rows = BillMapper::map(read, {});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(shown(rows[0]), u"需确认|✓|未分类|0.00|22.30|黄焖鸡米饭"_s);
    EXPECT_EQ(rows[0].billKey, u"meituan:2503020001"_s);
    EXPECT_EQ(rows[1].expense, 30);
    // The refund, paired by the merchant's order.
    EXPECT_EQ(rows[2].status, CandidateStatus::Refund);
    // An index into this same list. The first and third rows share merchant order S1, while their
    // own order numbers differ.
    EXPECT_EQ(rows[2].pairedWith, 0);
    // Purchase and refund both keep their full 22.30, as this bill does not net the purchase the
    // way the JdBill one does.
    EXPECT_EQ(rows[2].income, 22.3);
    EXPECT_EQ(storedTotals(rows), u"22.30|52.30"_s);
}

TEST(BadBill, ABinaryFileOfAnyOtherKindIsRefusedAsNoTextOrTable) {
    // 7919 is odd, so the formula passes through all 256 byte values, zero included, in each run
    // of 256 steps. The 4096 bytes are sixteen such rounds and the same on each test run.
    QByteArray noise;
    for (int i = 0; i < 4096; ++i) {
        noise.append(static_cast<char>((i * 7919 + 13) % 256));
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"pdf", QByteArray("%PDF-1.7\n") + noise},
        {"picture", QByteArray("\x89PNG\r\n\x1A\n") + noise},
        {"anything", noise},
    };
    for (const auto& c : cases) {
        const BillReadResult bill = BillFileReader::readBytes(c.bytes);
        EXPECT_FALSE(bill.ok) << c.name;
        EXPECT_EQ(bill.error, u"无法识别的账单文件：不是文本或表格文件"_s) << c.name;
    }
    // A file with an old Excel workbook's signature is read as one: noise after it is damage.
    const BillReadResult workbook =
        BillFileReader::readBytes(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise);
    EXPECT_EQ(workbook.error, u"无法识别的账单文件：工作簿已损坏或不完整"_s);
}

namespace {

// A ZIP archive made in memory holding the files, encrypted with password when one is given.
QByteArray archiveOf(const QList<std::pair<QString, QByteArray>>& files,
                     const QByteArray& password = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, content] : files) {
        QuaZipFile file(&zip);
        // The checksum is worked out before the entry is opened, because classic ZIP encryption
        // puts part of it in the header written ahead of the data.
        const quint32 crc =
            static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(content.constData()),
                                       static_cast<uInt>(content.size())));
        // A null password leaves the entry unencrypted. An empty QByteArray has to be turned into
        // null for that, as its constData() is not null.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name),
                              password.isEmpty() ? nullptr : password.constData(), crc));
        file.write(content);
        file.close();
    }
    // Closing writes the central directory, so bytes is a complete archive from here on.
    zip.close();
    return bytes;
}

}  // namespace

// Three password states are told apart: none given sets passwordNeeded alone, a wrong one sets
// passwordWrong as well, and the right one gives the rows. Two files in one archive are refused
// even though both are valid bills.
TEST(ZippedBill, OneBillInAnArchiveIsReadInMemoryWithItsPassword) {
    const QByteArray csv =
        u"交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n"
        u"2025-03-01 10:00:00,餐饮美食,面馆,牛肉面,支出,18.00,交易成功,Z1,\n"_s.toUtf8();
    const BillReadResult plain =
        BillFileReader::readBytes(archiveOf({{u"支付宝交易明细.csv"_s, csv}}));
    ASSERT_TRUE(plain.ok) << plain.error.toStdString();
    EXPECT_EQ(plain.formatName, u"支付宝账单"_s);
    ASSERT_EQ(plain.rows.size(), 1);

    const QByteArray locked = archiveOf({{u"明细.csv"_s, csv}}, "246810");
    const BillReadResult asked = BillFileReader::readBytes(locked);
    EXPECT_FALSE(asked.ok);
    EXPECT_TRUE(asked.passwordNeeded);
    EXPECT_FALSE(asked.passwordWrong);
    EXPECT_EQ(asked.error, u"无法识别的账单文件：压缩文件有密码，需要输入密码才能读取"_s);
    const BillReadResult wrong =
        BillFileReader::readBytes(locked, {.archivePassword = u"135790"_s});
    EXPECT_TRUE(wrong.passwordNeeded);
    EXPECT_TRUE(wrong.passwordWrong);
    EXPECT_EQ(wrong.error, u"无法识别的账单文件：压缩文件的密码不正确"_s);
    const BillReadResult opened =
        BillFileReader::readBytes(locked, {.archivePassword = u"246810"_s});
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    EXPECT_EQ(opened.rows.size(), 1);

    const BillReadResult two =
        BillFileReader::readBytes(archiveOf({{u"a.csv"_s, csv}, {u"b.csv"_s, csv}}));
    EXPECT_EQ(two.error, u"无法识别的账单文件：压缩文件中有多个文件，请先解压，再选择其中的账单"_s);
    // An archive inside the archive is not unpacked again.
    const BillReadResult nested =
        BillFileReader::readBytes(archiveOf({{u"inner.zip"_s, archiveOf({{u"明细.csv"_s, csv}})}}));
    EXPECT_FALSE(nested.ok);
}

TEST(RuleTexts, RowsOfTheRulesWindowReadBackAsRules) {
    // A row's cells are keyword, smallest amount, largest amount, category and account. Both
    // limits and the account may be empty, but a row with content needs a keyword and a category.
    const struct {
        QStringList row;
        const char16_t* problem;
    } cases[] = {
        {{u"面馆"_s, u""_s, u"50"_s, u"餐饮"_s, u"现金"_s}, u""},
        {{u""_s, u""_s, u""_s, u""_s, u""_s}, u""},  // an empty row is none
        {{u"面馆"_s, u""_s, u""_s, u""_s, u""_s}, u"第1条规则缺少关键字或收支类别！"},
        {{u"面馆"_s, u"abc"_s, u""_s, u"餐饮"_s, u""_s}, u"第1条规则的金额“abc”无法识别！"},
        {{u"面馆"_s, u"-1"_s, u""_s, u"餐饮"_s, u""_s}, u"第1条规则的金额“-1”无法识别！"},
        {{u"面馆"_s, u"60"_s, u"50"_s, u"餐饮"_s, u""_s}, u"第1条规则的最小金额大于最大金额！"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RuleTexts::parse({c.row}).problem, QString::fromUtf16(c.problem))
            << c.row.join(u',').toStdString();
    }
    // The rule has a lower limit and no upper one. The missing limit must come back from the text
    // as unset; read back as 0 it would lie below the minimum of 10.
    ImportRule rule;
    rule.keyword = u"面馆"_s;
    rule.minAmount = 10;
    rule.category = u"餐饮"_s;
    rule.account = u"现金"_s;
    const RuleTexts::Parsed back = RuleTexts::parse({RuleTexts::textsOf(rule)});
    ASSERT_EQ(back.rules.size(), 1);
    EXPECT_EQ(back.rules[0].minAmount, 10);
    EXPECT_FALSE(back.rules[0].maxAmount);
    EXPECT_EQ(back.rules[0].account, u"现金"_s);

    // A rule's account is the row's 收支账户.
    const ImportCandidates rows = mapText(
        u"交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,交易订单号,\n"
        u"2025-03-01 10:00:00,餐饮美食,面馆,牛肉面,支出,18.00,交易成功,R1,\n"_s,
        {.rules = back.rules});
    // The rule that went through text is the one applied: 面馆 is the counterparty and 18.00 lies
    // above the minimum of 10.
    EXPECT_EQ(rows[0].account, u"现金"_s);
    EXPECT_EQ(rows[0].category, u"餐饮"_s);
}
