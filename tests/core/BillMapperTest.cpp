/*
 * Checks how bill rows turn into ledger import candidates: the category and account each one gets,
 * its status, whether it starts ticked, and the key it is known by. Most tests read a fixture with
 * BillFileReader and pass the result with a Settings to BillMapper::map, while others build the
 * rows by hand or parse an inline OFX text where the input has to be exact. Results are compared
 * field by field or as one flattened line. The tests of remembered rules go a step further and
 * apply a rule to candidates already mapped.
 */
#include <gtest/gtest.h>

#include "core/import/BillDates.h"
#include "core/import/BillFileReader.h"
#include "core/import/BillMapper.h"
#include "support/BillFixtures.h"

using namespace Qt::StringLiterals;

namespace {

// A candidate as "badge|ticked|time|category|account|income|expense|remark".
QString shown(const ImportCandidate& c) {
    // Amounts are rounded to two decimals here, so this form hides smaller differences. The bill
    // key, the pairing and the problem text are not part of it and need expectations of their own.
    return QStringList{candidateStatusText(c.status),
                       c.ticked ? QStringLiteral("✓") : QStringLiteral("-"),
                       c.time,
                       c.category,
                       c.account,
                       QString::number(c.income, 'f', 2),
                       QString::number(c.expense, 'f', 2),
                       c.remark}
        .join(u'|');
}

// The ASSERT macros return without a value and cannot be used in a function that returns one, so a
// failed read is reported with the reader's error and the mapping still runs.
ImportCandidates mapFixture(const QString& name, const BillMapper::Settings& settings = {}) {
    const BillReadResult bill = BillFileReader::readFile(billFixture(name));
    EXPECT_TRUE(bill.ok) << bill.error.toStdString();
    return BillMapper::map(bill, settings);
}

}  // namespace

TEST(BillMapper, AlipayMonthBecomesRecordsWithOwnMovesSkippedAndTheRefundPaired) {
    BillMapper::Settings settings;
    // The key is the account text as the bill writes it, the value the account name in the ledger.
    // Rows paid with anything not listed here fall back to 支付宝.
    settings.accounts.insert(QStringLiteral("招商银行(9876)"), QStringLiteral("招行卡"));
    const ImportCandidates rows = mapFixture(QStringLiteral("alipay-2023-gb18030.csv"), settings);
    // Stops the test before the loop can index past the nine expected lines.
    ASSERT_EQ(rows.size(), 9);
    const QStringList expected = {
        // The card's tail goes through the remembered map; the category through the defaults.
        u"新|✓|2025-03-02 08:15:22|餐饮|招行卡|0.00|18.90|瑞幸咖啡 · 生椰拿铁"_s,
        // A combination pays with its first part; 花呗 is not mapped: the source's default.
        u"新|✓|2025-03-03 12:01:09|日用品|支付宝|0.00|49.74|晨光文具旗舰店 · 中性笔10支"_s,
        // The refund: income in the purchase's category, remark 退款 with what it gives back for.
        u"退款|✓|2025-03-05 09:30:00|日用品|支付宝|49.74|0.00|退款 · 晨光文具旗舰店 · 中性笔10支"_s,
        // 余额宝 transfer in: the user's own money moving, skipped.
        u"不计收支|-|2025-03-06 20:00:00|理财|招行卡|0.00|1000.00|余额宝 · 余额宝-单次转入"_s,
        // 收益发放 is 不计收支 in the bill but money earned.
        u"新|✓|2025-03-07 05:12:00|理财|支付宝|0.52|0.00|余额宝 · 余额宝-2025.03.06-收益发放"_s,
        // Closed before paying: never money.
        u"已关闭|-|2025-03-08 18:40:31|餐饮|支付宝|0.00|26.00|好味面馆 · 牛肉面"_s,
        u"新|✓|2025-03-10 11:11:11|人情往来|支付宝|200.00|0.00|王芳 · 转账收款"_s,
        // 花呗 repayment: own accounts.
        u"不计收支|-|2025-03-15 10:00:00|未分类|招行卡|0.00|1049.74|花呗 · 花呗主动还款-2025年03月账单"_s,
        // No rule, no default for 其他: 未分类, to be confirmed.
        u"需确认|✓|2025-03-20 17:45:00|未分类|招行卡|0.00|300.00|中国石化加油站 · 92号汽油"_s,
    };
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(shown(rows[i]), expected[i]) << i;
    }
    // pairedWith is an index into the candidate list and is set on both sides: refund 2 points to
    // purchase 1, and purchase 1 back to refund 2.
    EXPECT_EQ(rows[2].pairedWith, 1);
    EXPECT_EQ(rows[1].pairedWith, 2);
    EXPECT_EQ(rows[0].billKey, QStringLiteral("alipay:2025030222001401010000000001"));
}

TEST(BillMapper, RulesComeBeforeTheBillsOwnCategory) {
    BillMapper::Settings settings;
    // Each rule is keyword, lower bound, upper bound, category, and the first match wins. Row 0 is
    // 瑞幸咖啡 at 18.90: 石化 does not occur in it, the first 瑞幸 rule starts at 100, and the second ends
    // at 50 and gives 咖啡, so the 饮品 rule is never reached.
    settings.rules = {
        {QStringLiteral("石化"), std::nullopt, std::nullopt, QStringLiteral("加油")},
        // An amount range: only large coffee orders are 招待.
        {QStringLiteral("瑞幸"), 100.0, std::nullopt, QStringLiteral("招待")},
        {QStringLiteral("瑞幸"), std::nullopt, 50.0, QStringLiteral("咖啡")},
        // A later rule for the same row loses to the earlier one.
        {QStringLiteral("咖啡"), std::nullopt, std::nullopt, QStringLiteral("饮品")},
    };
    // A ledger category named like the wallet's is taken as it is.
    settings.ledgerCategories = {QStringLiteral("转账红包")};
    const ImportCandidates rows = mapFixture(QStringLiteral("alipay-2023-gb18030.csv"), settings);
    EXPECT_EQ(rows[0].category, QStringLiteral("咖啡"));
    // Without ledger categories the same row becomes 人情往来 through the defaults.
    EXPECT_EQ(rows[6].category, QStringLiteral("转账红包"));
    EXPECT_EQ(rows[8].category, QStringLiteral("加油"));
    // With default settings this row needs confirming because no category was found; a matching
    // rule settles it.
    EXPECT_EQ(rows[8].status, CandidateStatus::New);
}

TEST(BillMapper, WeChatRefundPairsByMerchantOrderAndNeutralRowsAreSkipped) {
    const ImportCandidates rows = mapFixture(QStringLiteral("wechat-utf8.csv"));
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(shown(rows[0]),
              u"需确认|✓|2024-06-03 07:45:10|未分类|微信零钱|0.00|8.50|包子铺 · 早餐"_s);
    EXPECT_EQ(rows[2].status, CandidateStatus::Refund);
    EXPECT_EQ(rows[2].pairedWith, 1);
    EXPECT_EQ(rows[2].income, 54.66);
    EXPECT_EQ(rows[2].remark, QStringLiteral("退款 · 优选超市"));
    EXPECT_EQ(shown(rows[3]), u"新|✓|2024-06-08 21:13:00|人情往来|微信零钱|88.00|0.00|小红"_s);
    EXPECT_EQ(rows[4].status, CandidateStatus::Neutral);  // 零钱充值
    EXPECT_FALSE(rows[4].ticked);
    EXPECT_EQ(rows[5].status, CandidateStatus::Closed);  // 对方已退还
    EXPECT_FALSE(rows[5].ticked);
}

TEST(BillMapper, BankRowsNamingAWalletAreSuspectAndQifTransfersSkipped) {
    const ImportCandidates bank = mapFixture(QStringLiteral("icbc-gb18030.csv"));
    ASSERT_EQ(bank.size(), 3);
    // The same payment may also arrive with the wallet's own bill, so the row starts unticked to
    // keep it from being counted twice.
    EXPECT_EQ(bank[0].status, CandidateStatus::SuspectDuplicate);
    EXPECT_FALSE(bank[0].ticked);
    EXPECT_EQ(bank[1].account, QStringLiteral("银行卡"));
    EXPECT_TRUE(bank[2].ticked);
    // Rows without ids are known by a digest of their content.
    EXPECT_TRUE(bank[2].billKey.startsWith(QStringLiteral("bank:hash:")));

    const ImportCandidates qif = mapFixture(QStringLiteral("dmy-comma.qif"));
    ASSERT_EQ(qif.size(), 3);
    EXPECT_EQ(qif[2].status, CandidateStatus::Neutral);
    EXPECT_EQ(qif[0].expense, 1234.5);
}

TEST(BillMapper, IdenticalRowsWithoutIdsGetKeysOfTheirOwn) {
    BillReadResult bill;
    bill.ok = true;
    bill.source = BillSource::Qif;
    BillRow row;
    row.time = BillDates::wallClock(QDate(2025, 1, 1), QTime(0, 0));
    row.amount = 5;
    row.counterparty = QStringLiteral("咖啡");
    bill.rows = {row, row};
    const ImportCandidates rows = BillMapper::map(bill, {});
    // A digest of the content alone would be equal for both rows, and the second purchase would
    // pass for a repeat of the first.
    EXPECT_NE(rows[0].billKey, rows[1].billKey);
    // The same bill read again gives the same keys.
    EXPECT_EQ(BillMapper::map(bill, {})[1].billKey, rows[1].billKey);
}

TEST(BillMapper, UnreadableRowsStayListedUnticked) {
    const ImportCandidates rows = mapFixture(QStringLiteral("bank.ofx"));
    ASSERT_EQ(rows.size(), 3);
    // The row stays in the list with the unread text in its remark, so the user can see what was
    // left out.
    EXPECT_EQ(rows[2].status, CandidateStatus::Unreadable);
    EXPECT_FALSE(rows[2].ticked);
    EXPECT_EQ(rows[2].remark, QStringLiteral("金额无法识别：-abc"));
    EXPECT_EQ(rows[0].billKey, QStringLiteral("ofx:6225880000001234:B20250303001"));
}

TEST(BillMapper, RememberedRuleFixesTheRowsStillToConfirm) {
    ImportCandidates rows = mapFixture(QStringLiteral("wechat-utf8.csv"));
    // Stands for the user's correction. It leaves the status alone; only applyRule below turns the
    // row into a new one.
    rows[0].category = QStringLiteral("早餐");
    const ImportRule rule = BillMapper::ruleFromRow(rows[0]);
    // The keyword comes from the merchant, not from the item 早餐 that follows it in the remark.
    EXPECT_EQ(rule.keyword, QStringLiteral("包子铺"));
    EXPECT_EQ(rule.category, QStringLiteral("早餐"));
    // applyRule changes the candidates in place and returns the indexes of those it changed.
    EXPECT_EQ(BillMapper::applyRule(rows, rule), QList<int>({0}));
    EXPECT_EQ(rows[0].status, CandidateStatus::New);
}

TEST(BillMapper, TextsAreCutToTheirColumns) {
    // A Chinese character counts as two bytes, so 7 bytes hold three of them (6 bytes); the fourth
    // would be split and is dropped whole.
    EXPECT_EQ(BillMapper::cutToBytes(QStringLiteral("一二三四五"), 7), QStringLiteral("一二三"));
    EXPECT_EQ(BillMapper::cutToBytes(QStringLiteral("abc"), 7), QStringLiteral("abc"));
    BillReadResult bill;
    bill.ok = true;
    bill.source = BillSource::Alipay;
    BillRow row;
    row.time = BillDates::wallClock(QDate(2025, 1, 1), QTime(0, 0));
    row.amount = 1;
    // No counterparty is set, so the remark is the item alone and no separator disturbs the count
    // below.
    row.item = QString(300, QChar(0x6C34));  // 水 × 300
    row.category = QString(40, QChar(0x6C34));
    bill.rows = {row};
    // Listing the long name as a ledger category makes the mapper take it as it is; otherwise a
    // default would replace it and its cut would go untested.
    const ImportCandidate c = BillMapper::map(bill, {.ledgerCategories = {row.category}}).first();
    EXPECT_EQ(c.remark.size(), BillMapper::kRemarkBytes / 2);
    EXPECT_EQ(c.category.size(), BillMapper::kCategoryBytes / 2);
}

TEST(BillMapper, RowsOfAnImpossibleDateOrNoMoneyAreLeftToConfirm) {
    // The amount bounds stay unset, so such a rule matches on the keyword whatever the amount.
    const auto rule = [](const QString& keyword, const QString& category) {
        ImportRule r;
        r.keyword = keyword;
        r.category = category;
        return r;
    };
    BillMapper::Settings settings;
    // Gives every row a category, so a row left to confirm can only owe that to its date or
    // amount. The first OFX entry is the ordinary one that shows the rule works.
    settings.rules.append(rule(QStringLiteral("便利店"), QStringLiteral("餐饮")));
    const QByteArray ofx =
        "OFXHEADER:100\n<OFX><BANKTRANLIST>\n"
        "<STMTTRN><DTPOSTED>20250301<TRNAMT>-12.00<NAME>便利店</STMTTRN>\n"
        "<STMTTRN><DTPOSTED>99991231<TRNAMT>-12.00<NAME>便利店</STMTTRN>\n"
        "<STMTTRN><DTPOSTED>19000101<TRNAMT>-12.00<NAME>便利店</STMTTRN>\n"
        "<STMTTRN><DTPOSTED>20250302<TRNAMT>-0.00<NAME>便利店</STMTTRN>\n"
        "<STMTTRN><DTPOSTED>20250303<TRNAMT>0<NAME>便利店</STMTTRN>\n"
        "</BANKTRANLIST></OFX>\n";
    const BillReadResult bill = BillFileReader::readBytes(ofx);
    ASSERT_TRUE(bill.ok) << bill.error.toStdString();
    ImportCandidates rows = BillMapper::map(bill, settings);
    const struct {
        const char16_t* shown;
        const char16_t* doubt;
    } expected[] = {
        {u"新|✓|2025-03-01 00:00:00|餐饮|银行卡|0.00|12.00|便利店", u""},
        {u"需确认|-|9999-12-31 00:00:00|餐饮|银行卡|0.00|12.00|便利店",
         u"交易日期不合常理：9999-12-31"},
        {u"需确认|-|1900-01-01 00:00:00|餐饮|银行卡|0.00|12.00|便利店",
         u"交易日期不合常理：1900-01-01"},
        {u"需确认|-|2025-03-02 00:00:00|餐饮|银行卡|0.00|0.00|便利店", u"金额为0"},
        {u"需确认|-|2025-03-03 00:00:00|餐饮|银行卡|0.00|0.00|便利店", u"金额为0"},
    };
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(expected)));
    for (int i = 0; i < rows.size(); ++i) {
        // A row that merely lacks a category is also 需确认 but stays ticked; these are unticked as
        // well, so they are not imported unless the user chooses them.
        EXPECT_EQ(shown(rows[i]), QString::fromUtf16(expected[i].shown)) << i;
        EXPECT_EQ(rows[i].bill.problem, QString::fromUtf16(expected[i].doubt)) << i;
    }
    // A remembered rule does not make them ordinary rows.
    EXPECT_TRUE(BillMapper::applyRule(rows, rule(QStringLiteral("便利店"), QStringLiteral("购物")))
                    .isEmpty());
}
