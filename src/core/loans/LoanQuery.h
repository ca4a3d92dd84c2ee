#pragma once

#include <QList>
#include <QString>

#include "core/loans/LoanRows.h"
#include "core/loans/LoanView.h"

class Database;

// The register's columns, in list order.
enum LoanColumn {
    LoanIdColumn,  // hidden: the loan's id
    LoanNumberColumn,
    LoanNameColumn,
    LoanDateColumn,
    LoanOrderColumn,
    LoanKindColumn,
    LoanAmountColumn,
    LoanOutstandingColumn,
    LoanAccountColumn,
    LoanRemarkColumn,
    LoanColumnCount
};

// The four sums of the register's status bar: the loans lent ("借出") and the others, each with
// its loan amounts and what is still outstanding.
struct LoanSums {
    double lentTotal = 0;
    double lentOutstanding = 0;
    double borrowedTotal = 0;
    double borrowedOutstanding = 0;
};

// The loans of one view, newest first, and their sums. A query that could not run gives no rows,
// zero sums and ok false.
struct LoanList {
    LoanRows rows;
    LoanSums sums;
    bool ok = false;
};

namespace LoanQuery {

inline const QString kLent = QStringLiteral("借出");
inline const QString kBorrowed = QStringLiteral("借入");

// The loans of the ledger userId in the view, ordered by loan time and then id, both
// descending, numbered 1, 2, 3 … in that order, and their sums, read in one pass. The keyword is
// bound inside LIKE '%' || ? || '%': quotes are plain characters, "%" and "_" keep their wildcard
// meaning. Runs on a worker; the connection is held for a run of rows at a time, so the window
// thread's own statements wait little. The rows are read into the memory of reused (rows no longer
// shown), which spares a long list the cost of new memory at every reload.
LoanList load(Database& db, int userId, const LoanView& view, LoanRows reused = {});

// One loan of the ledger as the list shows it (its number cell left empty): one row, or none when
// the loan is gone or belongs to another ledger.
LoanRows loadOne(Database& db, int userId, qint64 id);

// Status part 1 after a load: "当前记录总借出：… 元，总未还入：… 元，总借入：… 元，总未还出：… 元",
// each sum with two decimals.
QString totalsText(const LoanSums& sums);

// The date cell of a loan time: YYYY-MM-DD, or the stored text when it is no date.
QString dateCell(const QString& storedTime);

}  // namespace LoanQuery
