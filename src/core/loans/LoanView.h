#pragma once

#include <QDate>
#include <QString>

// What the loan register shows: the loans of a date range, of a keyword, or all, unsettled or
// settled loans of the ticked kinds. Every reload of the register uses the view asked for last.
struct LoanView {
    enum class Kind { DateRange, Keyword, All, Unsettled, Settled };

    Kind kind = Kind::DateRange;
    // DateRange: from 00:00:00 of the first day to 23:59:59 of the last, both included.
    QDate from;
    QDate to;
    // Keyword: contained in the name, order number, money account or remark.
    QString keyword;
    // All, Unsettled, Settled: the kind boxes "借出" and "借入". Both or neither: every kind.
    bool lent = true;
    bool borrowed = true;

    static LoanView dateRange(const QDate& from, const QDate& to);
    static LoanView withKeyword(const QString& keyword);
    // The view of a view button. Neither box ticked counts as both: lent and borrowed are set
    // to true, and the window ticks both boxes again.
    static LoanView ofKinds(Kind kind, bool& lent, bool& borrowed);

    // Status part 0 while the view is shown.
    QString statusText() const;
};
