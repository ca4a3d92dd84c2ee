#pragma once

#include <QDate>
#include <QString>

#include <optional>

class AppContext;
class Database;

// One loan of the account, as stored.
struct Loan {
    qint64 id = 0;
    QString name;
    QString loanTime;  // YYYY-MM-DD HH:MM:SS
    QString orderNo;
    QString kind;
    double amount = 0;
    double outstanding = 0;
    QString account;
    QString remark;
};

// The new values of an edited loan.
struct LoanChange {
    QString loanTime;  // YYYY-MM-DD HH:MM:SS
    QString name;
    QString orderNo;
    QString kind;
    double amount = 0;
    QString account;
    QString remark;
};

// What an edit did. When saved is false nothing was changed.
struct LoanEditOutcome {
    bool saved = false;
    Loan before;             // the loan as it was stored just before the edit
    double outstanding = 0;  // the new outstanding amount, as stored
};

namespace LoanEdit {

// The account's loan with that id; nothing when there is none (another account's, or deleted).
std::optional<Loan> readLoan(Database& db, int userId, qint64 loanId);

// The loan time an edit stores: the chosen day at 00:00:00.
QString editedLoanTime(const QDate& day);

// Rewrites the account's loan in place and, in the same transaction, recomputes its
// outstanding amount as the new amount less its repayments (100 with 30 repaid edited to 150
// leaves 120 outstanding; edited to 20, −10). Refused without a change when no loan of the
// account has that id, when the amount is not a finite number above 0.0000001, or when a
// statement or the commit fails. The change history's entry "修改借款" is written in the same
// transaction, with the amount as typed (typedAmount; the stored amount when empty).
LoanEditOutcome update(Database& db, int userId, qint64 loanId, const LoanChange& change,
                       const QString& typedAmount = QString());

// "原借出：100元，改成借入：150元；原未还：70元，改成未还：120 元".
QString logText(const QString& oldKind, double oldAmount, const QString& newKind,
                const QString& newAmount, double oldOutstanding, double newOutstanding);

// update() for the logged-in account, then, when saved, the operation-log entry "修改借款"
// with the new amount as typed.
LoanEditOutcome updateAndLog(AppContext& context, qint64 loanId, const LoanChange& change,
                             const QString& typedAmount);

}  // namespace LoanEdit
