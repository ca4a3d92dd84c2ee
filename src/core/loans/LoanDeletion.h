#pragma once

#include <QString>

class Database;

// Deleting one loan of the register.
namespace LoanDeletion {

enum class Outcome {
    Deleted,
    // The loan has repayment rows: it stays, and so do they.
    HasRepayments,
    // The loan is gone, belongs to another ledger, or the database refused: nothing changed.
    Failed,
};

struct Result {
    Outcome outcome = Outcome::Failed;
    // For Deleted: the operation-log details of the deleted loan.
    QString logDetails;
};

// Whether the ledger's repayment rows name the loan, or the ledger could not be read (another
// program holding it). Read before asking the user; the deletion itself checks again.
enum class Repayments { None, Some, Unreadable };
Repayments repaymentsOf(Database& db, int userId, qint64 loanId);

// Deletes the loan of ledger userId in one transaction that first looks for its repayment
// rows: a loan with repayments is never deleted, whatever a (possibly stale) list shows, and no
// repayment row is left without its loan.
Result deleteLoan(Database& db, int userId, qint64 loanId);

// The details of the "删除借款" log entry: "<date>借出给 <name> 的 <amount> 元" for a loan lent,
// "<date>从 <name> 那借入的 <amount> 元" for any other kind.
QString logDetails(const QString& date, const QString& name, const QString& kind,
                   const QString& amount);

inline const QString kLogName = QStringLiteral("删除借款");
inline const QString kHasRepaymentsText =
    QStringLiteral("该借款记录有还款信息，无法删除，请取消所有还款后再删除。");
inline const QString kFailedText = QStringLiteral("删除失败，请重新打开软件试试。");
// "是否要删除[name]的这笔借款记录？删除后无法恢复哦。"
QString questionText(const QString& name);

}  // namespace LoanDeletion
