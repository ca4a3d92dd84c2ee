/*
 * Checks that a loan's outstanding amount stays its amount less its stored repayments, through
 * registrations, cancellations and edits. Each change touches the loan for one account and is
 * refused as a whole when the loan is missing, belongs to another account, or a statement fails.
 * The plain calls take the database and account id, while the AndLog variants take the context and
 * are used here to show that a refused change leaves no log entry. The fixture's brokenInvariant()
 * recomputes the rule from both tables, independently of the returned outcomes.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "LoanContextTest.h"
#include "core/loans/LoanEdit.h"
#include "core/loans/LoanRepayments.h"
#include "support/ForeignLock.h"

namespace {

// Repayments share one date and time unless a day is given, so lists of them are ordered by id
// alone, newest first. Tests that pick first() or last() rely on this.
NewRepayment repayment(double amount, const QString& day = QStringLiteral("2024-03-05")) {
    return {day + QStringLiteral(" 10:00:00"), amount, QStringLiteral("银行卡"),
            QStringLiteral("还一部分")};
}

// Repeats the values addLoan writes for a lent loan of 张三, so for such a loan only the amount
// changes.
LoanChange amountChange(double amount) {
    return {QStringLiteral("2024-03-01 00:00:00"),
            QStringLiteral("张三"),
            QStringLiteral("D-1"),
            QStringLiteral("借出"),
            amount,
            QStringLiteral("现金"),
            QString()};
}

}  // namespace

// Registrations, an overpayment, cancellations and amount edits on one loan: the outstanding
// amount follows each step and always equals the amount less the repayments.
TEST_F(LoanContextTest, OutstandingFollowsEveryOperation) {
    const qint64 loan = addLoan(7, QStringLiteral("张三"), QStringLiteral("借出"), 100);
    // A second loan of the same account. Its 40 has to survive each step, which catches an update
    // that reaches more than the one loan.
    const qint64 other = addLoan(7, QStringLiteral("李四"), QStringLiteral("借入"), 40);
    std::map<QString, qint64> repaid;  // repayment ids by a name of the step that made them

    enum class Op { Register, Cancel, Edit };
    struct Step {
        Op op;
        // For Register steps the label must be the amount in digits: Cancel finds the repayment by
        // it and compares its numeric value with the cancelled amount.
        const char* label;
        double value;  // amount repaid, or the new loan amount
        double expected;
    };
    // Traced from 100: 100 - 30 = 70, then - 70 = 0, and cancelling the 70 gives 70 again. The
    // edits give 150 - 30 = 120, 20 - 30 = -10 and 100 - 30 = 70. Repaying 90 leaves -20,
    // cancelling the 30 gives 100 - 90 = 10, and cancelling the 90 restores 100. Negative values
    // are kept, not cut off at zero, or the later steps would not add up.
    const Step steps[] = {
        {Op::Register, "30", 30, 70}, {Op::Register, "70", 70, 0},
        {Op::Cancel, "70", 0, 70},    {Op::Edit, "to150", 150, 120},  // 30 repaid still counts
        {Op::Edit, "to20", 20, -10},  // settled by lowering the amount
        {Op::Edit, "to100", 100, 70}, {Op::Register, "90", 90, -20},  // an overpayment
        {Op::Cancel, "30", 0, 10},    {Op::Cancel, "90", 0, 100},
    };
    for (const Step& step : steps) {
        const QString label = QString::fromLatin1(step.label);
        switch (step.op) {
            case Op::Register: {
                const RepaymentOutcome outcome =
                    LoanRepayments::registerRepayment(db(), 7, loan, repayment(step.value));
                // Fatal, because each step builds on the amount the one before it left.
                ASSERT_TRUE(outcome.done) << step.label;
                EXPECT_DOUBLE_EQ(outcome.outstanding, step.expected) << step.label;
                EXPECT_EQ(outcome.loanName, QStringLiteral("张三"));
                const RepaymentList list = LoanRepayments::load(db(), 7, loan);
                repaid[label] = list.rows.first().id;  // same date: the newest id comes first
                break;
            }
            case Op::Cancel: {
                const RepaymentOutcome outcome =
                    LoanRepayments::cancelRepayment(db(), 7, loan, repaid.at(label));
                ASSERT_TRUE(outcome.done) << step.label;
                EXPECT_DOUBLE_EQ(outcome.outstanding, step.expected) << step.label;
                // The outcome carries the repayment that was removed, which can no longer be read
                // from the table.
                EXPECT_EQ(outcome.repayment.amount, label.toDouble());
                break;
            }
            case Op::Edit: {
                const LoanEditOutcome outcome =
                    LoanEdit::update(db(), 7, loan, amountChange(step.value));
                ASSERT_TRUE(outcome.saved) << step.label;
                EXPECT_DOUBLE_EQ(outcome.outstanding, step.expected) << step.label;
                break;
            }
        }
        // The outcome above is what the call reported; this is what the ledger holds. Both have to
        // agree with the step.
        EXPECT_DOUBLE_EQ(outstanding(loan), step.expected) << step.label;
        EXPECT_EQ(brokenInvariant(), QStringList()) << step.label;
        EXPECT_DOUBLE_EQ(outstanding(other), 40) << step.label;
    }
    const RepaymentList list = LoanRepayments::load(db(), 7, loan);
    // With no repayments left, ok tells an empty list from a loan that could not be read.
    EXPECT_TRUE(list.ok);
    EXPECT_TRUE(list.rows.isEmpty());
    EXPECT_DOUBLE_EQ(list.outstanding, 100);
}

// Two repayment windows opened on the same loan each hold the outstanding amount they read
// (100). Whatever they send, the stored amount follows the stored repayments.
TEST_F(LoanContextTest, StaleWindowsCannotOverwriteNewerValues) {
    const qint64 loan = addLoan(7, QStringLiteral("张三"), QStringLiteral("借出"), 100);
    const RepaymentList first = LoanRepayments::load(db(), 7, loan);
    const RepaymentList second = LoanRepayments::load(db(), 7, loan);
    ASSERT_DOUBLE_EQ(first.outstanding, 100);
    ASSERT_DOUBLE_EQ(second.outstanding, 100);

    EXPECT_DOUBLE_EQ(LoanRepayments::registerRepayment(db(), 7, loan, repayment(30)).outstanding,
                     70);
    // Computed from the second window's 100 it would be 50.
    EXPECT_DOUBLE_EQ(LoanRepayments::registerRepayment(db(), 7, loan, repayment(50)).outstanding,
                     20);

    // Both windows list the 30 and cancel it: only the first cancellation counts.
    const RepaymentList now = LoanRepayments::load(db(), 7, loan);
    ASSERT_EQ(now.rows.size(), 2);
    // Both repayments have the same date, so the newer 50 comes first and the 30 last.
    const qint64 thirty = now.rows.last().id;
    EXPECT_TRUE(LoanRepayments::cancelRepayment(db(), 7, loan, thirty).done);
    const RepaymentOutcome again = LoanRepayments::cancelRepayment(db(), 7, loan, thirty);
    EXPECT_FALSE(again.done);
    // 100 - 50 = 50. Had the second cancellation given the 30 back again, it would be 80.
    EXPECT_DOUBLE_EQ(outstanding(loan), 50);

    // An edit window opened before any repayment still counts the 50 repaid since.
    EXPECT_DOUBLE_EQ(LoanEdit::update(db(), 7, loan, amountChange(150)).outstanding, 100);
    EXPECT_EQ(brokenInvariant(), QStringList());
}

// A loan deleted meanwhile, another account's loan, or a repayment of another loan: nothing is
// changed and nothing is logged.
TEST_F(LoanContextTest, MissingOrForeignLoansChangeNothing) {
    enableLog();
    const qint64 mine = addLoan(7, QStringLiteral("张三"), QStringLiteral("借出"), 100);
    const qint64 theirs = addLoan(8, QStringLiteral("外人"), QStringLiteral("借出"), 100);
    const qint64 deleted = addLoan(7, QStringLiteral("王五"), QStringLiteral("借出"), 100);
    // Deleted directly in the table, so the test still holds an id that no longer has a loan, like
    // a window left open.
    ASSERT_TRUE(db().execute(QStringLiteral("delete from jk_main where id = ?"), {deleted}));
    // Set up with the plain call, which leaves the log empty for the check at the end.
    ASSERT_TRUE(LoanRepayments::registerRepayment(db(), 8, theirs, repayment(10)).done);
    const qint64 theirRepayment = LoanRepayments::load(db(), 8, theirs).rows.first().id;
    const int repaymentsBefore = repaymentCount();

    for (const qint64 loan : {theirs, deleted}) {
        EXPECT_FALSE(LoanRepayments::registerAndLog(context, loan, repayment(10)).done) << loan;
        EXPECT_FALSE(LoanEdit::updateAndLog(context, loan, amountChange(150), "150").saved) << loan;
        // A missing loan and another account's loan look alike to account 7: not ok, rather than a
        // loan without repayments.
        EXPECT_FALSE(LoanRepayments::load(db(), 7, loan).ok) << loan;
        EXPECT_FALSE(LoanEdit::readLoan(db(), 7, loan)) << loan;
    }
    // Another account's repayment, addressed through its own loan or through this one.
    EXPECT_FALSE(LoanRepayments::cancelAndLog(context, theirs, theirRepayment).done);
    // Here loan and repayment both exist but do not belong together. Checking only that the loan
    // is account 7's would let this one through.
    EXPECT_FALSE(LoanRepayments::cancelAndLog(context, mine, theirRepayment).done);

    EXPECT_EQ(repaymentCount(), repaymentsBefore);
    // Still 100 - 10: the only repayment is the one account 8 registered.
    EXPECT_DOUBLE_EQ(outstanding(theirs), 90);
    RecordSet rs = db().query(QStringLiteral("select qqqq1 from jk_main where id = ?"), {theirs});
    ASSERT_TRUE(rs.next());
    EXPECT_DOUBLE_EQ(rs.real("qqqq1"), 100);
    EXPECT_TRUE(logRows().isEmpty());
}

// When the second statement of a change fails, the first is undone with it.
TEST_F(LoanContextTest, FailedSecondStatementUndoesTheFirst) {
    enableLog();
    const qint64 loan = addLoan(7, QStringLiteral("张三"), QStringLiteral("借出"), 100);
    ASSERT_TRUE(LoanRepayments::registerRepayment(db(), 7, loan, repayment(30)).done);
    const qint64 thirty = LoanRepayments::load(db(), 7, loan).rows.first().id;
    // The trigger refuses changes to the outstanding amount but not to hk_list, so a repayment row
    // is already inserted or deleted when the failure comes. It is created after the 30 is
    // registered, since that registration would be refused too.
    ASSERT_TRUE(
        db().execute(QStringLiteral("create trigger refuse before update of qqqq2 on jk_main "
                                    "begin select raise(abort, 'refused'); end")));

    EXPECT_FALSE(LoanRepayments::registerAndLog(context, loan, repayment(20)).done);
    EXPECT_FALSE(LoanRepayments::cancelAndLog(context, loan, thirty).done);
    EXPECT_FALSE(LoanEdit::updateAndLog(context, loan, amountChange(150), "150").saved);

    // One row means both that the 20 was taken back and that the 30 is there again.
    EXPECT_EQ(repaymentCount(), 1);
    EXPECT_DOUBLE_EQ(outstanding(loan), 70);
    const std::optional<Loan> stored = LoanEdit::readLoan(db(), 7, loan);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->amount, 100);
    EXPECT_TRUE(logRows().isEmpty());

    // A ledger held by another program: the change waits, then gives up without a trace.
    ASSERT_TRUE(db().execute(QStringLiteral("drop trigger refuse")));
    db().setBusyTimeout(50);
    ForeignLock other(program.dataDir() + QStringLiteral("zb.brov"), ForeignLock::Kind::Read);
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(LoanRepayments::registerRepayment(db(), 7, loan, repayment(20)).done);
    // Released by hand because the lock object lives until the end of the test.
    other.release();
    EXPECT_EQ(repaymentCount(), 1);
    EXPECT_EQ(brokenInvariant(), QStringList());
}

TEST_F(LoanContextTest, RefusedAmountsAreNeverStored) {
    const qint64 loan = addLoan(7, QStringLiteral("张三"), QStringLiteral("借出"), 100);
    // Each value slips past a different simple check. Infinity is above zero, NaN makes every
    // ordered comparison false, so a test for "zero or less" misses it, and 0.00000001 is positive
    // but too small to count.
    for (const double amount : {0.0, -5.0, 0.00000001, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(LoanRepayments::registerRepayment(db(), 7, loan, repayment(amount)).done)
            << amount;
        EXPECT_FALSE(LoanEdit::update(db(), 7, loan, amountChange(amount)).saved) << amount;
    }
    EXPECT_EQ(repaymentCount(), 0);
    EXPECT_DOUBLE_EQ(outstanding(loan), 100);
}

TEST_F(LoanContextTest, EditRewritesTheLoanInPlaceAtMidnight) {
    const qint64 loan = addLoan(7, QStringLiteral("张三"), QStringLiteral("借出"), 100);
    // A loan is edited by date only, and editedLoanTime adds midnight: 2 April is stored as
    // "2024-04-02 00:00:00".
    LoanChange change{LoanEdit::editedLoanTime(QDate(2024, 4, 2)),
                      QStringLiteral("张小三"),
                      QStringLiteral("D-2"),
                      QStringLiteral("借入"),
                      88.5,
                      QStringLiteral("支付宝"),
                      QStringLiteral("改过")};
    const LoanEditOutcome outcome = LoanEdit::update(db(), 7, loan, change);
    ASSERT_TRUE(outcome.saved);
    // The outcome keeps the values from before the edit, which the update has overwritten in the
    // table; the edit's log text names both old and new.
    EXPECT_EQ(outcome.before.kind, QStringLiteral("借出"));
    EXPECT_DOUBLE_EQ(outcome.before.amount, 100);
    const std::optional<Loan> stored = LoanEdit::readLoan(db(), 7, loan);
    ASSERT_TRUE(stored);
    // The id has to stay, because repayments point to their loan by it. Together with the row
    // count below this shows an update in place, not a new loan beside or instead of the old one.
    EXPECT_EQ(stored->id, loan);
    EXPECT_EQ(QStringList({stored->loanTime, stored->name, stored->orderNo, stored->kind,
                           stored->account, stored->remark}),
              QStringList({"2024-04-02 00:00:00", "张小三", "D-2", "借入", "支付宝", "改过"}));
    EXPECT_DOUBLE_EQ(stored->amount, 88.5);
    // Nothing has been repaid, so the outstanding amount moves with the amount to 88.5.
    EXPECT_DOUBLE_EQ(stored->outstanding, 88.5);
    RecordSet rs = db().query(QStringLiteral("select count(*) as n from jk_main"));
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.integer("n"), 1);
}

TEST(LoanLogTexts, RepaymentsAndEdits) {
    EXPECT_EQ(
        LoanRepayments::registerLogText(QStringLiteral("张三"), QStringLiteral("2024-03-05"), 30.5),
        QStringLiteral("张三 于2024-03-05还款30.5元。"));
    // The cancellation text names the date, account and amount, but not the person.
    EXPECT_EQ(
        LoanRepayments::cancelLogText(QStringLiteral("2024-03-05"), QStringLiteral("银行卡"), 70),
        QStringLiteral("2024-03-05还款到银行卡的70元"));
    // The new amount is passed as text and appears as given, while the old amount and both
    // outstanding amounts are numbers. The example fits a loan with 30 repaid: 100 - 30 = 70
    // before and 150 - 30 = 120 after.
    EXPECT_EQ(LoanEdit::logText(QStringLiteral("借出"), 100, QStringLiteral("借入"),
                                QStringLiteral("150"), 70, 120),
              QStringLiteral("原借出：100元，改成借入：150元；原未还：70元，改成未还：120 元"));
}
