/*
 * Follows a batch of typed loan rows from text to ledger. An amount text has to give a finite
 * number, a row has to pass the completeness and kind check, and the rows that pass are stored
 * together or not at all. The ledger tests run as account 7 and read jk_main and the log back, so
 * the returned outcome is compared with what was really stored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LoanContextTest.h"
#include "core/loans/LoanBatch.h"
#include "support/ForeignLock.h"

namespace {

const QString kTime = QStringLiteral("2024-05-01 08:30:00");

struct LoanBatchLedger : LoanContextTest {
    // Gives each stored loan as one line joined by "|", in id order, which is the order of
    // insertion. The typeof column shows how SQLite holds the amount: "real" proves it was stored
    // as a number, where a text value could look the same when read back.
    QStringList storedLoans() {
        QStringList rows;
        RecordSet rs = db().query(QStringLiteral(
            "select userid, name, jktime, ddh, lc, qqqq1, typeof(qqqq1) as t, qqqq2, fl, bs "
            "from jk_main order by id"));
        while (rs.next()) {
            rows << QStringList{rs.text("userid"), rs.text("name"),  rs.text("jktime"),
                                rs.text("ddh"),    rs.text("lc"),    rs.text("qqqq1"),
                                rs.text("t"),      rs.text("qqqq2"), rs.text("fl"),
                                rs.text("bs")}
                        .join(u'|');
        }
        return rows;
    }
};

// Builds a row from the four fields the check depends on. The order number "D-9" and the remark
// are fixed, so they turn up unchanged in the stored lines expected below.
LoanEntryRow row(const QString& name, const QString& kind, const QString& amount,
                 const QString& account) {
    return {name, QStringLiteral("D-9"), kind, amount, account, QStringLiteral("备注")};
}

}  // namespace

TEST(LoanBatchRows, AmountsAreFiniteNumbers) {
    struct Case {
        const char* typed;
        std::optional<double> expected;
    };
    // Plain numbers and arithmetic are both accepted, so "(1+2)*3" gives 9. A result outside the
    // range of a double counts as no amount, whether it is typed directly ("1e400") or computed
    // ("10^400", "1/0"). The words "inf" and "nan", which some number parsers accept, are refused
    // as well.
    const Case cases[] = {
        {"100", 100},
        {"12.50", 12.5},
        {"100+50", 150},
        {"(1+2)*3", 9},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1e400", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"-inf", std::nullopt},
        {"1/0", std::nullopt},
        {"10^400", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = LoanBatch::loanAmount(QString::fromLatin1(c.typed));
        // Presence is compared first and the values only when both exist, so a mismatch is
        // reported without reading an empty optional.
        EXPECT_EQ(value.has_value(), c.expected.has_value()) << c.typed;
        if (value && c.expected) {
            EXPECT_DOUBLE_EQ(*value, *c.expected) << c.typed;
        }
        if (value) {
            EXPECT_TRUE(std::isfinite(*value)) << c.typed;
        }
    }
}

TEST(LoanBatchRows, RowCheck) {
    using LoanBatch::RowCheck;
    struct Case {
        LoanEntryRow row;
        RowCheck expected;
    };
    // An amount above zero is not enough: 0.01 passes, while 0.00000001 counts as missing. An
    // empty kind is Incomplete, whereas a filled but unknown one is WrongKind. The kind is matched
    // without trimming, so a trailing blank already makes it wrong.
    const Case cases[] = {
        {row("张三", "借出", "100", "现金"), RowCheck::Complete},
        {row("张三", "借入", "0.01", "现金"), RowCheck::Complete},
        {row("", "借出", "100", "现金"), RowCheck::Incomplete},
        {row("张三", "", "100", "现金"), RowCheck::Incomplete},
        {row("张三", "借出", "100", ""), RowCheck::Incomplete},
        {row("张三", "借出", "0", "现金"), RowCheck::Incomplete},
        {row("张三", "借出", "-5", "现金"), RowCheck::Incomplete},
        {row("张三", "借出", "0.00000001", "现金"), RowCheck::Incomplete},
        {row("张三", "借出", "abc", "现金"), RowCheck::Incomplete},
        {row("张三", "借出", "1e400", "现金"), RowCheck::Incomplete},
        // A typo in the kind would be counted as borrowed by every reader.
        {row("张三", "借处", "100", "现金"), RowCheck::WrongKind},
        {row("张三", "借出 ", "100", "现金"), RowCheck::WrongKind},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoanBatch::checkRow(c.row), c.expected)
            << c.row.name.toStdString() << "|" << c.row.kind.toStdString() << "|"
            << c.row.amount.toStdString() << "|" << c.row.account.toStdString();
    }
}

TEST_F(LoanBatchLedger, StoresCompleteRowsAsNumbersWithOutstandingEqualToAmount) {
    enableLog();
    // Seven rows, of which two qualify. The blank row between them shows that a gap is skipped and
    // does not end the batch, and "20+30.5" is stored as its result, 50.5.
    const QList<LoanEntryRow> rows = {
        row("张三", "借出", "100", "现金"),   {}, row("李四", "借入", "20+30.5", "银行卡"),
        row("王五", "借出", "80", ""),         // no account: skipped
        row("赵六", "借处", "70", "现金"),     // not a loan kind: skipped, never counted
        row("钱七", "借入", "abc", "现金"),    // not a number: skipped
        row("孙八", "借入", "1e400", "现金"),  // not finite: skipped
    };
    const LoanBatchOutcome outcome = LoanBatch::saveAndLog(context, kTime, rows);
    EXPECT_TRUE(outcome.committed);
    // The count and both sums cover stored rows only: the 80 without an account and the 70 of
    // unknown kind are in neither sum.
    EXPECT_EQ(outcome.inserted, 2);
    EXPECT_DOUBLE_EQ(outcome.lentSum, 100);
    EXPECT_DOUBLE_EQ(outcome.borrowedSum, 50.5);
    EXPECT_EQ(storedLoans(),
              QStringList({QStringLiteral("7|张三|2024-05-01 08:30:00|D-9|借出|100.0|real|100.0|"
                                          "现金|备注"),
                           QStringLiteral("7|李四|2024-05-01 08:30:00|D-9|借入|50.5|real|50.5|"
                                          "银行卡|备注")}));
    // The whole batch makes one log entry, not one for each loan.
    EXPECT_EQ(logRows(),
              QStringList({QStringLiteral("添加借款|共 2 笔，借出100元，借入50.5元|7")}));
}

// A refused insert or a failed commit leaves nothing of the batch and writes no log entry.
TEST_F(LoanBatchLedger, FailedBatchStoresNothing) {
    enableLog();
    // SQLite's raise(abort) undoes only the statement that failed and leaves the transaction open.
    // The row inserted before "bad" therefore disappears only if the batch rolls back.
    ASSERT_TRUE(db().execute(
        QStringLiteral("create trigger refuse before insert on jk_main when new.name = 'bad' "
                       "begin select raise(abort, 'refused'); end")));
    // The refused row stands in the middle, so one insert has already succeeded when the batch
    // fails.
    const QList<LoanEntryRow> refused = {row("张三", "借出", "100", "现金"),
                                         row("bad", "借入", "5", "现金"),
                                         row("李四", "借入", "7", "现金")};
    LoanBatchOutcome outcome = LoanBatch::saveAndLog(context, kTime, refused);
    EXPECT_FALSE(outcome.committed);
    EXPECT_EQ(outcome.inserted, 0);
    EXPECT_TRUE(storedLoans().isEmpty());

    // Another program reading the ledger keeps the commit from taking its lock.
    db().setBusyTimeout(50);
    const QList<LoanEntryRow> good = {row("张三", "借出", "100", "现金")};
    {
        // The lock lives only inside these braces, so the ledger is free again for the checks and
        // the retry below.
        ForeignLock other(program.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Read);
        ASSERT_TRUE(other.holding());
        outcome = LoanBatch::saveAndLog(context, kTime, good);
        EXPECT_FALSE(outcome.committed);
        // Nothing was kept, so the outcome reports no inserted rows even though the row itself was
        // acceptable.
        EXPECT_EQ(outcome.inserted, 0);
    }
    EXPECT_TRUE(storedLoans().isEmpty());
    EXPECT_TRUE(logRows().isEmpty());

    // Once it lets go the same rows are stored once.
    EXPECT_TRUE(LoanBatch::save(db(), 7, kTime, good).committed);
    // A single row shows that the failed attempt left no pending insert for the later commit to
    // carry along.
    EXPECT_EQ(storedLoans().size(), 1);
}

TEST(LoanBatchLog, Text) {
    EXPECT_EQ(LoanBatch::logText(3, 100, 50.5), QStringLiteral("共 3 笔，借出100元，借入50.5元"));
    // In doubles 0.1 + 0.2 is 0.30000000000000004. The text cuts such noise and drops trailing
    // zeros, giving 0.3.
    EXPECT_EQ(LoanBatch::logText(1, 0, 0.1 + 0.2), QStringLiteral("共 1 笔，借出0元，借入0.3元"));
}
