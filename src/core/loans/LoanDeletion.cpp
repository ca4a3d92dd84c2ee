/*
 * Deletes a loan only while no repayment refers to it. deleteLoan reads the loan, checks its
 * repayments, records it in the change journal and removes it, all inside one transaction; the
 * texts read at the start become the log details. repaymentsOf gives callers the same check on its
 * own, before they ask the user.
 */
#include "core/loans/LoanDeletion.h"

#include "core/history/ChangeJournal.h"
#include "core/loans/LoanQuery.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace {

using LoanDeletion::Repayments;

Repayments repaymentState(Database& db, int userId, qint64 loanId) {
    Statement st(db, QStringLiteral("SELECT 1 FROM hk_list WHERE userid = ? AND jkid = ? LIMIT 1"),
                 {userId, loanId});
    if (st.step()) {
        return Repayments::Some;
    }
    // No row can mean either that there are no repayments or that the query failed. The two are
    // kept apart so that an unreadable ledger is not taken for a loan free to delete.
    return st.failed() || !st.isValid() ? Repayments::Unreadable : Repayments::None;
}

}  // namespace

namespace LoanDeletion {

Repayments repaymentsOf(Database& db, int userId, qint64 loanId) {
    return repaymentState(db, userId, loanId);
}

Result deleteLoan(Database& db, int userId, qint64 loanId) {
    Result result;
    // A result starts out as Failed, so each early return below that sets no outcome reports a
    // failure, and none of them commits.
    Transaction tx(db);
    if (!tx.isActive()) {
        return result;
    }
    // The loan as stored now, for the log entry: another window may have changed it since this
    // list was loaded.
    Statement loan(db,
                   QStringLiteral("SELECT name, jktime, lc, qqqq1 FROM jk_main "
                                  "WHERE userid = ? AND id = ?"),
                   {userId, loanId});
    if (!loan.step()) {
        return result;
    }
    const QString name = loan.textAt(0);
    const QString date = LoanQuery::dateCell(loan.textAt(1));
    const QString kind = loan.textAt(2);
    const QString amount = listAmountText(loan.isNumberAt(3) ? loan.realAt(3) : 0.0);
    // The cells are in local variables by now, so the read can be closed before its row is
    // deleted.
    loan.finalize();

    switch (repaymentState(db, userId, loanId)) {
        case Repayments::Some:
            result.outcome = Outcome::HasRepayments;
            return result;
        case Repayments::None:
            break;
        case Repayments::Unreadable:
            return result;
    }
    int changed = 0;
    ChangeJournal journal(db, userId);
    const QString details = logDetails(date, name, kind, amount);
    // The order matters, and the first failure skips the rest: the journal is told of the row
    // while it still exists, and its entry is written before the commit so both stand or fall
    // together. A count other than 1 means the delete did not hit exactly this loan.
    if (!journal.touch(RowImage::Table::Loans, {loanId}, ChangeJournal::Rows::Go) ||
        !db.execute(QStringLiteral("DELETE FROM jk_main WHERE userid = ? AND id = ?"),
                    {userId, loanId}, nullptr, &changed) ||
        changed != 1 || !journal.write(kLogName, details) || !tx.commit()) {
        return result;
    }
    result.outcome = Outcome::Deleted;
    result.logDetails = details;
    return result;
}

QString logDetails(const QString& date, const QString& name, const QString& kind,
                   const QString& amount) {
    if (kind == LoanQuery::kLent) {
        return date + QStringLiteral("借出给 ") + name + QStringLiteral(" 的 ") + amount +
               QStringLiteral(" 元");
    }
    return date + QStringLiteral("从 ") + name + QStringLiteral(" 那借入的 ") + amount +
           QStringLiteral(" 元");
}

QString questionText(const QString& name) {
    return QStringLiteral("是否要删除[") + name +
           QStringLiteral("]的这笔借款记录？删除后无法恢复哦。");
}

}  // namespace LoanDeletion
