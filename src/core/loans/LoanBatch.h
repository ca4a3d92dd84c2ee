#pragma once

#include <QList>
#include <QString>

#include <optional>

class AppContext;
class Database;

// One row of the loan entry grid, as typed.
struct LoanEntryRow {
    QString name;
    QString orderNo;
    QString kind;  // "借出" or "借入"
    QString amount;
    QString account;
    QString remark;
};

// What saving a batch of loans did.
struct LoanBatchOutcome {
    bool committed = false;  // false: nothing of the batch is stored
    int inserted = 0;        // loans stored (0 when not committed)
    double lentSum = 0;      // amounts of the stored loans lent ("借出")
    double borrowedSum = 0;  // amounts of the stored loans borrowed ("借入")
};

namespace LoanBatch {

inline const QString kLent = QStringLiteral("借出");
inline const QString kBorrowed = QStringLiteral("借入");

bool isLoanKind(const QString& kind);

// The amount a typed text stands for, arithmetic included ("100+50" is 150); nothing when the
// text is empty, is no expression, or its value is not a finite number ("abc", "1e400", "inf",
// "nan").
std::optional<double> loanAmount(const QString& text);

// A loan is stored only with a name, a kind of 借出 or 借入, an amount above 0.0000001 and an
// account.
enum class RowCheck { Complete, Incomplete, WrongKind };
RowCheck checkRow(const LoanEntryRow& row);

// Inserts every complete row (incomplete ones are skipped) for the account with the loan time,
// its outstanding amount equal to its amount, in one transaction, all or nothing: when the
// transaction cannot be started, an insert fails or the commit fails, nothing is stored and
// committed is false.
LoanBatchOutcome save(Database& db, int userId, const QString& loanTime,
                      const QList<LoanEntryRow>& rows);

// "共 2 笔，借出100元，借入50.5元".
QString logText(int inserted, double lentSum, double borrowedSum);

// save() on the ledger database for the logged-in account, then, when it was committed, the
// operation-log entry "添加借款". Runs on a worker thread.
LoanBatchOutcome saveAndLog(AppContext& context, const QString& loanTime,
                            const QList<LoanEntryRow>& rows);

}  // namespace LoanBatch
