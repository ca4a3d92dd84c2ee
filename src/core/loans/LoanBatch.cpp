/*
 * Turns the rows typed into the loan grid into stored loans, all in one batch. checkRow decides
 * which rows count and leaves the reading of the amount to loanAmount; save filters by that check
 * and adds up lent and borrowed amounts while it inserts. The sums live in save and are shared by
 * reference with the callbacks it hands to the batch. saveAndLog wraps save and writes the
 * operation log only once the batch is committed.
 */
#include "core/loans/LoanBatch.h"

#include <QRegularExpression>

#include <cmath>

#include "core/oplog/OperationLog.h"
#include "core/records/AmountExpression.h"
#include "core/records/BatchInsert.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace LoanBatch {

bool isLoanKind(const QString& kind) {
    return kind == kLent || kind == kBorrowed;
}

// Tries three readings in order: a whole text in exponent form is converted directly, a text with
// an exponent somewhere inside is refused, and the rest goes to the expression reader. So "1e3"
// gives 1000 and "100+50" gives 150.
std::optional<double> loanAmount(const QString& text) {
    // The expression reader drops letters ("12元" is 12), which would read "1e400" as 1400: a
    // number in exponent form is read as the number it is, and refused when it is not finite.
    static const QRegularExpression exponentNumber(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)[eE][+-]?\d+\s*$)"));
    // Catches what the whole-text pattern lets through, such as "100+1e3": with the letter dropped
    // it would be read as 100+13, which is 113.
    static const QRegularExpression exponentInside(QStringLiteral(R"(\d\s*[eE]\s*[+-]?\d)"));
    if (exponentNumber.match(text).hasMatch()) {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (exponentInside.match(text).hasMatch()) {
        return std::nullopt;
    }
    const std::optional<QString> value = evaluateAmountExpression(text);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Missing values are tested before the kind, so a row with both an unknown kind and no name is
// Incomplete; WrongKind means that only the kind is at fault. An amount of exactly 0.0000001 is
// still Incomplete.
RowCheck checkRow(const LoanEntryRow& row) {
    const std::optional<double> amount = loanAmount(row.amount);
    if (row.name.isEmpty() || row.kind.isEmpty() || row.account.isEmpty() || !amount ||
        *amount <= 0.0000001) {
        return RowCheck::Incomplete;
    }
    return isLoanKind(row.kind) ? RowCheck::Complete : RowCheck::WrongKind;
}

LoanBatchOutcome save(Database& db, int userId, const QString& loanTime,
                      const QList<LoanEntryRow>& rows) {
    const QString insert = QStringLiteral(
        "insert into jk_main (userid, name, jktime, ddh, lc, qqqq1, qqqq2, fl, bs) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Each sum grows only after its row's insert has succeeded. They reach the outcome only on a
    // commit, so a failed batch reports zeros even if some rows had been added up.
    double lent = 0;
    double borrowed = 0;
    const auto complete = [](const LoanEntryRow& row) {
        return checkRow(row) == RowCheck::Complete;
    };
    // The insert callback dereferences loanAmount without a test, which relies on the complete
    // filter: checkRow accepts no row whose amount cannot be read. The log callback holds the sums
    // by reference, so it sees their values at the time it is called.
    const std::optional<int> inserted = BatchInsert::allOrNothing(
        db, rows, complete,
        [&](const LoanEntryRow& row) {
            // Stored as a number, never as the typed text.
            const double amount = *loanAmount(row.amount);
            if (!db.execute(insert, {userId, row.name, loanTime, row.orderNo, row.kind, amount,
                                     amount, row.account, row.remark})) {
                return false;
            }
            (row.kind == kLent ? lent : borrowed) += amount;
            return true;
        },
        {userId, QStringLiteral("添加借款"),
         [&lent, &borrowed](int stored) { return logText(stored, lent, borrowed); }});
    LoanBatchOutcome outcome;
    if (inserted) {
        outcome.committed = true;
        outcome.inserted = *inserted;
        outcome.lentSum = lent;
        outcome.borrowedSum = borrowed;
    }
    return outcome;
}

QString logText(int inserted, double lentSum, double borrowedSum) {
    return QStringLiteral("共 ") + QString::number(inserted) + QStringLiteral(" 笔，借出") +
           amountText(lentSum) + QStringLiteral("元，借入") + amountText(borrowedSum) +
           QStringLiteral("元");
}

LoanBatchOutcome saveAndLog(AppContext& context, const QString& loanTime,
                            const QList<LoanEntryRow>& rows) {
    const LoanBatchOutcome outcome = save(context.ledgerDb(), context.loggedInId(), loanTime, rows);
    if (outcome.committed) {
        writeLogEntry(context, QStringLiteral("添加借款"),
                      logText(outcome.inserted, outcome.lentSum, outcome.borrowedSum));
    }
    return outcome;
}

}  // namespace LoanBatch
