/*
 * Runs loan queries on small ledgers and checks which loans come back, in what order, with which
 * cells and sums. A LoanView describes the filter and its status text, LoanQuery::load turns it
 * into a LoanList of rows, sums and an ok flag, and totalsText formats the sums. Expected results
 * are given as the ids that addLoan returned, so the order counts as well. Loans of a second
 * account are mixed in to show that the results stay within one ledger.
 */
#include <gtest/gtest.h>

#include "LoanTestLedger.h"
#include "core/loans/LoanQuery.h"
#include "core/loans/LoanView.h"

namespace {

const QDate kDay(2024, 5, 17);

}  // namespace

TEST(LoanQuery, ADayIncludesItsFirstAndLastSecondNewestFirst) {
    LoanTestLedger ledger;
    // This loan and the one at midnight on the 18th lie one second outside the day. They catch a
    // range that is a second too wide, while the loans at 00:00:00 and 23:59:59 catch one that is
    // too narrow.
    ledger.addLoan(1, "2024-05-16 23:59:59", "前一天", "借出", 1);
    const qint64 first = ledger.addLoan(1, "2024-05-17 00:00:00", "零点", "借出", 1);
    const qint64 noonA = ledger.addLoan(1, "2024-05-17 12:00:00", "中午甲", "借入", 1);
    const qint64 noonB = ledger.addLoan(1, "2024-05-17 12:00:00", "中午乙", "借入", 1);
    const qint64 last = ledger.addLoan(1, "2024-05-17 23:59:59", "午夜", "借出", 1);
    ledger.addLoan(1, "2024-05-18 00:00:00", "后一天", "借出", 1);
    ledger.addLoan(2, "2024-05-17 12:00:00", "别的账本", "借出", 1);

    const LoanList list = LoanQuery::load(ledger.db, 1, LoanView::dateRange(kDay, kDay));
    ASSERT_TRUE(list.ok);
    // Loan time descending, then id descending for the same time.
    EXPECT_EQ(LoanTestLedger::ids(list), (QList<qint64>{last, noonB, noonA, first}));

    // The cells as the list shows them, numbered in list order.
    EXPECT_EQ(list.rows.cell(0, LoanIdColumn), QString::number(last));
    // The number is the position in the list, not the id: the newest loan is 1 and the fourth row
    // is 4.
    EXPECT_EQ(list.rows.cell(0, LoanNumberColumn), QStringLiteral("1"));
    EXPECT_EQ(list.rows.cell(0, LoanDateColumn), QStringLiteral("2024-05-17"));
    EXPECT_EQ(list.rows.cell(3, LoanNumberColumn), QStringLiteral("4"));
}

TEST(LoanQuery, KeywordIsBoundAndKeepsItsWildcards) {
    LoanTestLedger ledger;
    // The three matching loans fill different fields and leave others null, so a null in one field
    // must not hide a match in another. The keyword is looked for in name, order number, account
    // and remark.
    const qint64 zhang =
        ledger.addLoan(1, "2024-05-01 08:00:00", "张三", "借出", 100, {}, QStringLiteral("2024_05"),
                       QStringLiteral("现金"), QVariant());
    const qint64 obrien =
        ledger.addLoan(1, "2024-05-02 08:00:00", "O'Brien", "借入", 200, {}, QVariant(),
                       QStringLiteral("银行卡"), QStringLiteral("100%还清"));
    const qint64 wang = ledger.addLoan(1, "2024-05-03 08:00:00", "王五", "借出", 300, {},
                                       QStringLiteral("A1"), QVariant(), QStringLiteral("借车"));
    // In SQL a null compared with LIKE gives null, which is not a match. That is why even "%" and
    // the empty keyword leave this loan out.
    ledger.addLoan(1, "2024-05-04 08:00:00", QVariant(), "借出", 400, {}, QVariant(), QVariant(),
                   QVariant());  // none of the four fields set
    ledger.addLoan(2, "2024-05-05 08:00:00", "张三", "借出", 500, {}, QStringLiteral("2024_05"),
                   QStringLiteral("现金"), QStringLiteral("借车"));

    // A keyword matches anywhere in a field: "车" finds the remark "借车". In "4_0" the wildcard
    // covers the underscore of "2024_05", and in "0%还" the percent sign covers the one in
    // "100%还清". The last keyword would list every loan if it became part of the SQL text; as a
    // bound value it is merely text that no field contains.
    const struct {
        const char* keyword;
        QList<qint64> expected;
    } cases[] = {
        {"%", {wang, obrien, zhang}},  // the user's "%" matches every loan with a field set
        {"", {wang, obrien, zhang}},
        {"_", {wang, obrien, zhang}},  // any one character
        {"4_0", {zhang}},              // "_" stands for any character, itself included
        {"'", {obrien}},               // a quote is a plain character
        {"o'brien", {obrien}},         // ASCII letters match without regard to case
        {"0%还", {obrien}},
        {"张", {zhang}},
        {"车", {wang}},
        {"现金", {zhang}},
        {"') OR 1=1 --", {}},
    };
    for (const auto& c : cases) {
        const LoanList list =
            LoanQuery::load(ledger.db, 1, LoanView::withKeyword(QString::fromUtf8(c.keyword)));
        EXPECT_TRUE(list.ok) << c.keyword;
        EXPECT_EQ(LoanTestLedger::ids(list), c.expected) << c.keyword;
    }
}

TEST(LoanQuery, ViewButtonsFilterByKindAndOutstandingAmount) {
    LoanTestLedger ledger;
    // The loan dates fall from one line to the next, so the expected lists, newest first, keep the
    // order of these variables.
    const qint64 lentOpen = ledger.addLoan(1, "2024-05-06 08:00:00", "甲", "借出", 100, 40);
    const qint64 lentPaid = ledger.addLoan(1, "2024-05-05 08:00:00", "乙", "借出", 100, 0);
    const qint64 lentOver = ledger.addLoan(1, "2024-05-04 08:00:00", "丙", "借出", 100, -5);
    const qint64 borrowedTiny =
        ledger.addLoan(1, "2024-05-03 08:00:00", "丁", "借入", 100, 0.00000001);
    const qint64 borrowedPaid = ledger.addLoan(1, "2024-05-02 08:00:00", "戊", "借入", 100, 0);
    ledger.addLoan(2, "2024-05-01 08:00:00", "别的账本", "借出", 100, 100);

    using Kind = LoanView::Kind;
    // For Kind::All the outstanding amount plays no part. Otherwise anything above zero is
    // unsettled, and zero or less is settled: 40 and 0.00000001 are open, 0 and -5 are done.
    // Neither flag set selects the same loans as both.
    const struct {
        Kind kind;
        bool lent;
        bool borrowed;
        QList<qint64> expected;
    } cases[] = {
        {Kind::All, true, true, {lentOpen, lentPaid, lentOver, borrowedTiny, borrowedPaid}},
        {Kind::All, false, false, {lentOpen, lentPaid, lentOver, borrowedTiny, borrowedPaid}},
        {Kind::All, true, false, {lentOpen, lentPaid, lentOver}},
        {Kind::All, false, true, {borrowedTiny, borrowedPaid}},
        // Compared exactly: a ten-millionth of a yuan still outstanding is unsettled, an
        // overpaid loan is settled.
        {Kind::Unsettled, true, true, {lentOpen, borrowedTiny}},
        {Kind::Unsettled, false, true, {borrowedTiny}},
        {Kind::Settled, true, true, {lentPaid, lentOver, borrowedPaid}},
        {Kind::Settled, true, false, {lentPaid, lentOver}},
    };
    for (const auto& c : cases) {
        // Copies are needed because ofKinds may change the flags it is given, while the case
        // itself is const and is printed as requested.
        bool lent = c.lent;
        bool borrowed = c.borrowed;
        const LoanView view = LoanView::ofKinds(c.kind, lent, borrowed);
        EXPECT_EQ(LoanTestLedger::ids(LoanQuery::load(ledger.db, 1, view)), c.expected)
            << int(c.kind) << c.lent << c.borrowed;
    }
}

TEST(LoanQuery, FourSumsSplitLentFromEveryOtherKind) {
    LoanTestLedger ledger;
    // The sums keep full precision and are rounded only in the text. Lent is 1000 + 200.505 =
    // 1200.505, shown as 1200.51. Borrowed outstanding is 1500 - 0.004 = 1499.996, shown as
    // 1500.00, so a negative outstanding amount lowers the sum.
    ledger.addLoan(1, "2024-05-01 08:00:00", "甲", "借出", 1000, 1000);
    ledger.addLoan(1, "2024-05-02 08:00:00", "乙", "借出", 200.505, 0.5);
    ledger.addLoan(1, "2024-05-03 08:00:00", "丙", "借入", 3000.1, 1500);
    ledger.addLoan(1, "2024-05-04 08:00:00", "丁", "", 99.999, -0.004);  // not "借出": borrowed
    ledger.addLoan(2, "2024-05-05 08:00:00", "别的账本", "借出", 7777, 7777);

    bool lent = true;
    bool borrowed = true;
    const LoanList list =
        LoanQuery::load(ledger.db, 1, LoanView::ofKinds(LoanView::Kind::All, lent, borrowed));
    EXPECT_DOUBLE_EQ(list.sums.lentTotal, 1200.505);
    EXPECT_DOUBLE_EQ(list.sums.lentOutstanding, 1000.5);
    EXPECT_DOUBLE_EQ(list.sums.borrowedTotal, 3100.099);
    EXPECT_DOUBLE_EQ(list.sums.borrowedOutstanding, 1499.996);
    EXPECT_EQ(LoanQuery::totalsText(list.sums),
              QStringLiteral("当前记录总借出：1200.51 元，总未还入：1000.50 元，总借入：3100.10 "
                             "元，总未还出：1500.00 元"));
    // The amount cells: at most 13 significant digits, no trailing zeros.
    EXPECT_EQ(list.rows.cell(2, LoanAmountColumn), QStringLiteral("200.505"));
    // Rows run newest first: row 2 is 乙 of 2 May and row 3 is 甲 of 1 May.
    EXPECT_EQ(list.rows.cell(2, LoanOutstandingColumn), QStringLiteral("0.5"));
    EXPECT_EQ(list.rows.cell(3, LoanAmountColumn), QStringLiteral("1000"));
}

TEST(LoanQuery, AQueryThatCannotRunShowsNothingWithZeroSums) {
    LoanTestLedger ledger;
    ledger.addLoan(1, "2024-05-17 08:00:00", "甲", "借出", 100);
    // Closing the database makes the query fail although a matching loan exists. The ok flag is
    // what tells this apart from a day without loans, since both give no rows and zero sums.
    ledger.db.close();
    const LoanList list = LoanQuery::load(ledger.db, 1, LoanView::dateRange(kDay, kDay));
    EXPECT_FALSE(list.ok);
    EXPECT_TRUE(list.rows.isEmpty());
    EXPECT_EQ(LoanQuery::totalsText(list.sums),
              QStringLiteral("当前记录总借出：0.00 元，总未还入：0.00 元，总借入：0.00 "
                             "元，总未还出：0.00 元"));
}

TEST(LoanQuery, OneLoanIsReadBackForItsRowOnlyInItsLedger) {
    LoanTestLedger ledger;
    const qint64 mine =
        ledger.addLoan(1, "2024-05-17 08:00:00", "甲", "借出", 100, 60, QStringLiteral("D1"),
                       QStringLiteral("现金"), QStringLiteral("饭钱"));
    const qint64 theirs = ledger.addLoan(2, "2024-05-17 08:00:00", "乙", "借出", 100);
    const LoanRows row = LoanQuery::loadOne(ledger.db, 1, mine);
    ASSERT_EQ(row.size(), 1);
    QStringList cells;
    // Every column is compared, so a column that is added, dropped or moved shows up here.
    for (int column = 0; column < LoanColumnCount; ++column) {
        cells << row.cell(0, column);
    }
    // The number cell is empty because a loan read on its own has no position in a list.
    EXPECT_EQ(cells, (QStringList{QString::number(mine), "", "甲", "2024-05-17", "D1", "借出",
                                  "100", "60", "现金", "饭钱"}));
    // A loan of another ledger gives no row, rather than an error.
    EXPECT_TRUE(LoanQuery::loadOne(ledger.db, 1, theirs).isEmpty());
}

TEST(LoanView, StatusTexts) {
    using Kind = LoanView::Kind;
    // The flags arrive by value, so ofKinds changes only the copies of this lambda.
    const auto kinds = [](Kind kind, bool lent, bool borrowed) {
        return LoanView::ofKinds(kind, lent, borrowed).statusText();
    };
    const struct {
        QString shown;
        const char* expected;
    } cases[] = {
        {LoanView::dateRange(QDate(2024, 5, 1), QDate(2024, 5, 17)).statusText(),
         "根据借款时间从 2024-05-01 到 2024-05-17 的筛选"},
        {LoanView::withKeyword(QStringLiteral("张%")).statusText(), "根据关键字搜索： 张%"},
        {kinds(Kind::All, true, true), "查看所有记录"},
        {kinds(Kind::All, false, false), "查看所有记录"},
        {kinds(Kind::All, true, false), "查看所有借出"},
        {kinds(Kind::All, false, true), "查看所有借入"},
        {kinds(Kind::Unsettled, true, true), "查看所有未还清的记录"},
        {kinds(Kind::Unsettled, true, false), "查看所有未还清的借出"},
        {kinds(Kind::Unsettled, false, true), "查看所有未还清的借入"},
        {kinds(Kind::Settled, false, false), "查看所有已还清的记录"},
        {kinds(Kind::Settled, true, false), "查看所有已还清的借出"},
        {kinds(Kind::Settled, false, true), "查看所有已还清的借入"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
    }

    // Neither box ticked counts as both, and both are ticked again.
    bool lent = false;
    bool borrowed = false;
    const LoanView view = LoanView::ofKinds(Kind::Settled, lent, borrowed);
    EXPECT_TRUE(lent && borrowed && view.lent && view.borrowed);
}
