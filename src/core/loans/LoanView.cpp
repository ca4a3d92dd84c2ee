/*
 * Builds the choice of loans the register shows and words it for the status bar. Each factory
 * starts from a default view and sets the fields its kind uses; statusText then switches on kind
 * and reads just those.
 */
#include "core/loans/LoanView.h"

#include "core/text/TextFormats.h"

LoanView LoanView::dateRange(const QDate& from, const QDate& to) {
    LoanView view;
    view.kind = Kind::DateRange;
    view.from = from;
    view.to = to;
    return view;
}

LoanView LoanView::withKeyword(const QString& keyword) {
    LoanView view;
    view.kind = Kind::Keyword;
    view.keyword = keyword;
    return view;
}

LoanView LoanView::ofKinds(Kind kind, bool& lent, bool& borrowed) {
    // Corrected through the references before the copy below, so the caller's flags and the view
    // agree.
    if (!lent && !borrowed) {
        lent = true;
        borrowed = true;
    }
    LoanView view;
    view.kind = kind;
    view.lent = lent;
    view.borrowed = borrowed;
    return view;
}

QString LoanView::statusText() const {
    // "记录" when every kind is shown, else the one kind.
    const auto ofKind = [this](const QString& lead) {
        // Past this test exactly one flag is true, so lent alone decides: Kind::All with only lent
        // set gives "查看所有借出".
        if (lent == borrowed) {
            return lead + QStringLiteral("记录");
        }
        return lead + (lent ? QStringLiteral("借出") : QStringLiteral("借入"));
    };
    switch (kind) {
        case Kind::DateRange:
            return QStringLiteral("根据借款时间从 ") + dateText(from) + QStringLiteral(" 到 ") +
                   dateText(to) + QStringLiteral(" 的筛选");
        case Kind::Keyword:
            return QStringLiteral("根据关键字搜索： ") + keyword;
        case Kind::All:
            return ofKind(QStringLiteral("查看所有"));
        case Kind::Unsettled:
            return ofKind(QStringLiteral("查看所有未还清的"));
        case Kind::Settled:
            return ofKind(QStringLiteral("查看所有已还清的"));
    }
    return QString();
}
