/*
 * Reads one loan of an account and rewrites it in place. update takes the old loan, stores the new
 * values, has the outstanding amount recomputed and writes the history entry within a single
 * transaction, then returns the old loan and the new outstanding amount. updateAndLog builds the
 * operation-log entry from that outcome, since the table itself no longer holds the old values.
 */
#include "core/loans/LoanEdit.h"

#include <QDate>

#include <cmath>

#include "core/history/ChangeJournal.h"
#include "core/loans/LoanRepayments.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace LoanEdit {

// The values are bound in the order of the placeholders, id first and then userid. Both must
// match, so another account's loan id finds nothing.
std::optional<Loan> readLoan(Database& db, int userId, qint64 loanId) {
    RecordSet rs = db.query(QStringLiteral("select id, name, jktime, ddh, lc, qqqq1, qqqq2, fl, bs "
                                           "from jk_main where id = ? and userid = ?"),
                            {loanId, userId});
    if (!rs.next()) {
        return std::nullopt;
    }
    Loan loan;
    loan.id = rs.integer64(QStringLiteral("id"));
    loan.name = rs.text(QStringLiteral("name"));
    loan.loanTime = rs.text(QStringLiteral("jktime"));
    loan.orderNo = rs.text(QStringLiteral("ddh"));
    loan.kind = rs.text(QStringLiteral("lc"));
    loan.amount = rs.real(QStringLiteral("qqqq1"));
    loan.outstanding = rs.real(QStringLiteral("qqqq2"));
    loan.account = rs.text(QStringLiteral("fl"));
    loan.remark = rs.text(QStringLiteral("bs"));
    return loan;
}

QString editedLoanTime(const QDate& day) {
    return dateText(day) + QStringLiteral(" 00:00:00");
}

LoanEditOutcome update(Database& db, int userId, qint64 loanId, const LoanChange& change,
                       const QString& typedAmount) {
    LoanEditOutcome outcome;
    // The finite test is needed beside the comparison: NaN <= 0.0000001 is false, so NaN would
    // otherwise pass.
    if (!std::isfinite(change.amount) || change.amount <= 0.0000001) {
        return outcome;
    }
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return outcome;
    }
    // Read inside the transaction, so the old values in the history entry are the ones this edit
    // replaces, not those a window loaded earlier.
    const std::optional<Loan> before = readLoan(db, userId, loanId);
    ChangeJournal journal(db, userId);
    if (!before || !journal.touch(RowImage::Table::Loans, {loanId})) {
        return outcome;
    }
    int changed = 0;
    double outstanding = 0;
    // Each step needs the one before it. The new amount must be stored before the outstanding
    // amount is recomputed from it: 100 with 30 repaid, edited to 150, gives 120 only in this
    // order. The log text is built after that, when outstanding has been filled in, and the commit
    // comes last. Any failure, or a changed count other than 1, leaves without committing.
    if (!db.execute(QStringLiteral("update jk_main set jktime = ?, fl = ?, name = ?, ddh = ?, "
                                   "lc = ?, qqqq1 = ?, bs = ? where id = ? and userid = ?"),
                    {change.loanTime, change.account, change.name, change.orderNo, change.kind,
                     change.amount, change.remark, loanId, userId},
                    nullptr, &changed) ||
        changed != 1 || !LoanRepayments::recomputeOutstanding(db, userId, loanId, &outstanding) ||
        !journal.write(QStringLiteral("修改借款"),
                       logText(before->kind, before->amount, change.kind,
                               typedAmount.isEmpty() ? amountText(change.amount) : typedAmount,
                               before->outstanding, outstanding)) ||
        !transaction.commit()) {
        return outcome;
    }
    // The outcome is filled in only after the commit, so a refused edit returns it with saved
    // false and its other fields at their defaults.
    outcome.saved = true;
    outcome.before = *before;
    outcome.outstanding = outstanding;
    return outcome;
}

// The new amount comes as text and is inserted unchanged, so a typed "100+50" appears as typed;
// the other three amounts are formatted from numbers.
QString logText(const QString& oldKind, double oldAmount, const QString& newKind,
                const QString& newAmount, double oldOutstanding, double newOutstanding) {
    return QStringLiteral("原") + oldKind + QStringLiteral("：") + amountText(oldAmount) +
           QStringLiteral("元，改成") + newKind + QStringLiteral("：") + newAmount +
           QStringLiteral("元；原未还：") + amountText(oldOutstanding) +
           QStringLiteral("元，改成未还：") + amountText(newOutstanding) + QStringLiteral(" 元");
}

LoanEditOutcome updateAndLog(AppContext& context, qint64 loanId, const LoanChange& change,
                             const QString& typedAmount) {
    const LoanEditOutcome outcome =
        update(context.ledgerDb(), context.loggedInId(), loanId, change, typedAmount);
    // A refused edit leaves no operation-log entry.
    if (outcome.saved) {
        writeLogEntry(context, QStringLiteral("修改借款"),
                      logText(outcome.before.kind, outcome.before.amount, change.kind, typedAmount,
                              outcome.before.outstanding, outcome.outstanding));
    }
    return outcome;
}

}  // namespace LoanEdit
