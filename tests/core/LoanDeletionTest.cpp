#include <gtest/gtest.h>

#include "LoanTestLedger.h"
#include "core/loans/LoanDeletion.h"
#include "support/ForeignLock.h"

using LoanDeletion::Outcome;
using LoanDeletion::Repayments;

TEST(LoanDeletion, RepaymentRowsInTheLedgerDecideWhateverTheListShows) {
    LoanTestLedger ledger;
    const qint64 loan = ledger.addLoan(1, "2024-05-17 09:30:00", "张三", "借出", 500);
    // The list was loaded before anyone repaid: its cells show 500 of 500 outstanding.
    const LoanList stale =
        LoanQuery::load(ledger.db, 1, LoanView::dateRange(QDate(2024, 5, 17), QDate(2024, 5, 17)));
    ASSERT_EQ(stale.rows.size(), 1);
    EXPECT_EQ(stale.rows.cell(0, LoanAmountColumn), stale.rows.cell(0, LoanOutstandingColumn));

    // Another register window registers a repayment meanwhile.
    const qint64 repayment = ledger.addRepayment(1, loan, 200);
    ledger.db.execute(QStringLiteral("UPDATE jk_main SET qqqq2 = 300 WHERE id = ?"), {loan});
    EXPECT_EQ(LoanDeletion::repaymentsOf(ledger.db, 1, loan), Repayments::Some);
    const LoanDeletion::Result refused = LoanDeletion::deleteLoan(ledger.db, 1, loan);
    EXPECT_EQ(refused.outcome, Outcome::HasRepayments);
    EXPECT_EQ(ledger.loanCount(), 1);
    EXPECT_FALSE(ledger.db.inTransaction());

    // Even with the outstanding amount back at the loan amount, the repayment row keeps it.
    ledger.db.execute(QStringLiteral("UPDATE jk_main SET qqqq2 = 500 WHERE id = ?"), {loan});
    EXPECT_EQ(LoanDeletion::deleteLoan(ledger.db, 1, loan).outcome, Outcome::HasRepayments);

    // Once the repayment is cancelled the loan goes, and the log says what went.
    ledger.db.execute(QStringLiteral("DELETE FROM hk_list WHERE id = ?"), {repayment});
    EXPECT_EQ(LoanDeletion::repaymentsOf(ledger.db, 1, loan), Repayments::None);
    const LoanDeletion::Result deleted = LoanDeletion::deleteLoan(ledger.db, 1, loan);
    EXPECT_EQ(deleted.outcome, Outcome::Deleted);
    EXPECT_EQ(deleted.logDetails, QStringLiteral("2024-05-17借出给 张三 的 500 元"));
    EXPECT_EQ(ledger.loanCount(), 0);
}

TEST(LoanDeletion, OnlyTheLedgersOwnLoanAndOnlyOnce) {
    LoanTestLedger ledger;
    const qint64 theirs = ledger.addLoan(2, "2024-05-17 09:30:00", "李四", "借入", 80);
    EXPECT_EQ(LoanDeletion::deleteLoan(ledger.db, 1, theirs).outcome, Outcome::Failed);
    EXPECT_EQ(ledger.loanCount(), 1);

    const qint64 mine = ledger.addLoan(1, "2024-05-16 23:59:59", "李四", "借入", 80.5);
    const LoanDeletion::Result deleted = LoanDeletion::deleteLoan(ledger.db, 1, mine);
    EXPECT_EQ(deleted.outcome, Outcome::Deleted);
    EXPECT_EQ(deleted.logDetails, QStringLiteral("2024-05-16从 李四 那借入的 80.5 元"));
    // A second window deleting the same loan finds it gone.
    EXPECT_EQ(LoanDeletion::deleteLoan(ledger.db, 1, mine).outcome, Outcome::Failed);
    EXPECT_EQ(ledger.loanCount(), 1);
}

TEST(LoanDeletion, ABusyLedgerDeletesNothing) {
    LoanTestLedger ledger;
    const qint64 loan = ledger.addLoan(1, "2024-05-17 09:30:00", "张三", "借出", 500);
    ledger.db.setBusyTimeout(100);
    {
        ForeignLock lock(ledger.path(), ForeignLock::Kind::Write);
        ASSERT_TRUE(lock.holding());
        EXPECT_EQ(LoanDeletion::deleteLoan(ledger.db, 1, loan).outcome, Outcome::Failed);
    }
    {
        // Not even readable: the check says so rather than "no repayments".
        ForeignLock lock(ledger.path(), ForeignLock::Kind::Exclusive);
        ASSERT_TRUE(lock.holding());
        EXPECT_EQ(LoanDeletion::repaymentsOf(ledger.db, 1, loan), Repayments::Unreadable);
    }
    EXPECT_EQ(ledger.loanCount(), 1);
    EXPECT_FALSE(ledger.db.inTransaction());
}

TEST(LoanDeletion, LogAndQuestionTexts) {
    const struct {
        const char* kind;
        const char* expected;
    } cases[] = {
        {"借出", "2024-05-01借出给 王 五 的 12.5 元"},
        {"借入", "2024-05-01从 王 五 那借入的 12.5 元"},
        {"", "2024-05-01从 王 五 那借入的 12.5 元"},  // any kind but "借出" reads as borrowed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoanDeletion::logDetails(QStringLiteral("2024-05-01"), QStringLiteral("王 五"),
                                           QString::fromUtf8(c.kind), QStringLiteral("12.5")),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(LoanDeletion::questionText(QStringLiteral("张三")),
              QStringLiteral("是否要删除[张三]的这笔借款记录？删除后无法恢复哦。"));
}
