#include "core/loans/LoanQuery.h"

#include <QMutexLocker>
#include <QVariantList>

#include <string_view>

#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace {

const QString kSelect = QStringLiteral(
    "SELECT id, name, jktime, ddh, lc, qqqq1, qqqq2, fl, bs FROM jk_main WHERE userid = ?");
enum Field {
    IdField,
    NameField,
    TimeField,
    OrderField,
    KindField,
    AmountField,
    OutstandingField,
    AccountField,
    RemarkField
};

// An amount column: numbers as they are; NULL and text count as 0 in the cells and the sums.
double amountAt(const Statement& st, int column) {
    return st.isNumberAt(column) ? st.realAt(column) : 0.0;
}

// Rows stepped per hold of the connection lock: short enough that another thread's statement
// waits little, long enough that the lock costs nothing per row.
constexpr int kRowsPerLock = 128;

// "借出" as the ledger stores it.
constexpr std::string_view kLentUtf8 = "借出";

// The current row's loan; its texts are valid until the next step.
LoanFields fieldsAt(const Statement& st) {
    LoanFields loan;
    loan.id = st.integerAt(IdField);
    loan.name = st.utf8At(NameField);
    loan.time = st.utf8At(TimeField);
    loan.order = st.utf8At(OrderField);
    loan.kind = st.utf8At(KindField);
    loan.amount = amountAt(st, AmountField);
    loan.outstanding = amountAt(st, OutstandingField);
    loan.account = st.utf8At(AccountField);
    loan.remark = st.utf8At(RemarkField);
    return loan;
}

// The view's condition after "userid = ?", with its values.
void appendCondition(const LoanView& view, QString& sql, QVariantList& params) {
    const auto kindCondition = [&] {
        if (view.lent != view.borrowed) {
            sql += QStringLiteral(" AND lc = ?");
            params << (view.lent ? LoanQuery::kLent : LoanQuery::kBorrowed);
        }
    };
    switch (view.kind) {
        case LoanView::Kind::DateRange:
            sql += QStringLiteral(" AND jktime BETWEEN ? AND ?");
            params << dateText(view.from) + QStringLiteral(" 00:00:00")
                   << dateText(view.to) + QStringLiteral(" 23:59:59");
            break;
        case LoanView::Kind::Keyword:
            // A NULL field matches nothing, so an empty keyword lists every loan with at least
            // one of the four fields set.
            sql += QStringLiteral(
                " AND (name LIKE '%' || ? || '%' OR ddh LIKE '%' || ? || '%'"
                " OR fl LIKE '%' || ? || '%' OR bs LIKE '%' || ? || '%')");
            params << view.keyword << view.keyword << view.keyword << view.keyword;
            break;
        case LoanView::Kind::All:
            kindCondition();
            break;
        case LoanView::Kind::Unsettled:
            kindCondition();
            sql += QStringLiteral(" AND qqqq2 > 0");
            break;
        case LoanView::Kind::Settled:
            kindCondition();
            sql += QStringLiteral(" AND qqqq2 <= 0");
            break;
    }
}

}  // namespace

namespace LoanQuery {

LoanList load(Database& db, int userId, const LoanView& view, LoanRows reused) {
    QString sql = kSelect;
    QVariantList params{userId};
    appendCondition(view, sql, params);
    sql += QStringLiteral(" ORDER BY jktime DESC, id DESC");

    LoanList list;
    Statement st(db, sql, params);
    if (!st.isValid()) {
        return list;
    }
    list.rows = std::move(reused);
    list.rows.clear();
    int number = 0;
    bool more = true;
    while (more) {
        // One hold of the connection lock for a run of rows.
        QMutexLocker lock(st.lock());
        for (int i = 0; i < kRowsPerLock; ++i) {
            if (!st.step()) {
                more = false;
                break;
            }
            const LoanFields loan = fieldsAt(st);
            if (loan.kind == kLentUtf8) {
                list.sums.lentTotal += loan.amount;
                list.sums.lentOutstanding += loan.outstanding;
            } else {
                list.sums.borrowedTotal += loan.amount;
                list.sums.borrowedOutstanding += loan.outstanding;
            }
            list.rows.append(loan, ++number);
        }
    }
    if (st.failed()) {
        return LoanList();  // a failed query shows an empty list with zero totals
    }
    list.ok = true;
    return list;
}

LoanRows loadOne(Database& db, int userId, qint64 id) {
    LoanRows rows;
    Statement st(db, kSelect + QStringLiteral(" AND id = ?"), {userId, id});
    if (st.step()) {
        QMutexLocker lock(st.lock());
        rows.append(fieldsAt(st), 0);
    }
    return rows;
}

QString totalsText(const LoanSums& sums) {
    return QStringLiteral("当前记录总借出：") + formattedAmount(sums.lentTotal) +
           QStringLiteral(" 元，总未还入：") + formattedAmount(sums.lentOutstanding) +
           QStringLiteral(" 元，总借入：") + formattedAmount(sums.borrowedTotal) +
           QStringLiteral(" 元，总未还出：") + formattedAmount(sums.borrowedOutstanding) +
           QStringLiteral(" 元");
}

QString dateCell(const QString& storedTime) {
    const QDateTime time = parseDateTimeText(storedTime);
    if (time.isValid()) {
        return dateText(time.date());
    }
    const QDate date = QDate::fromString(storedTime.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? dateText(date) : storedTime;
}

}  // namespace LoanQuery
