#pragma once

#include <QList>
#include <QString>

class AppContext;
class Database;

// One repayment of a loan, as the repayment list shows it.
struct RepaymentRow {
    qint64 id = 0;
    QString date;  // YYYY-MM-DD of the repayment time
    double amount = 0;
    QString account;
    QString remark;
};

// A loan's repayments and its outstanding amount, read together.
struct RepaymentList {
    bool ok = false;  // false: the loan is not the account's (deleted meanwhile) or the read failed
    double outstanding = 0;
    double total = 0;          // sum of the listed amounts
    QList<RepaymentRow> rows;  // newest first
};

// A repayment to register.
struct NewRepayment {
    QString time;  // YYYY-MM-DD HH:MM:SS
    double amount = 0;
    QString account;
    QString remark;
};

// What registering or cancelling did. When done is false nothing was changed.
struct RepaymentOutcome {
    bool done = false;
    double outstanding = 0;  // the loan's outstanding amount afterwards, as stored
    QString loanName;        // registering: the loan's other party
    RepaymentRow repayment;  // cancelling: the repayment that was removed
};

// A loan's outstanding amount (jk_main.qqqq2) is always its amount less the sum of its
// repayments. Every change is made in one transaction that writes the repayment row and then
// recomputes the outstanding amount from the stored rows, so values a window read earlier (a
// second window on the same loan, a list not yet reloaded) can never be written back over
// newer ones. Every statement is scoped by the account's userid, and a loan or repayment of
// another account, or one deleted meanwhile, changes nothing.
namespace LoanRepayments {

// Inside an open transaction: sets the loan's qqqq2 to qqqq1 − Σ hkqqqq and reads it back.
// False when no loan of the account has that id or a statement fails.
bool recomputeOutstanding(Database& db, int userId, qint64 loanId, double* outstanding);

RepaymentList load(Database& db, int userId, qint64 loanId);

// Stores the repayment (copying the loan's name) and lowers the outstanding amount by it. An
// amount that is not a finite number above 0.0000001 is refused. Overpaying is allowed: the
// outstanding amount goes below 0.
RepaymentOutcome registerRepayment(Database& db, int userId, qint64 loanId,
                                   const NewRepayment& repayment);

// Removes the loan's repayment with that id and raises the outstanding amount by it.
RepaymentOutcome cancelRepayment(Database& db, int userId, qint64 loanId, qint64 repaymentId);

// "张三 于2024-03-01还款30元。"
QString registerLogText(const QString& loanName, const QString& date, double amount);
// "2024-03-01还款到现金的30元"
QString cancelLogText(const QString& date, const QString& account, double amount);

// The two changes for the logged-in account, each followed by its operation-log entry
// ("还款登记", "取消还款") when it was done.
RepaymentOutcome registerAndLog(AppContext& context, qint64 loanId, const NewRepayment& repayment);
RepaymentOutcome cancelAndLog(AppContext& context, qint64 loanId, qint64 repaymentId);

}  // namespace LoanRepayments
