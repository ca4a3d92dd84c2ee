#pragma once

#include <QDate>
#include <QList>

// When a schedule falls: every N days, every N weeks on a weekday, every N months on a day of
// the month (a day past the month's end means its last day) or every N years on a month and day
// (29 February means 28 February in other years), from a start date, until an optional end date
// (inclusive) or for an optional number of dates. Pure arithmetic on dates: no clock, no storage.
struct Recurrence {
    enum class Unit { Days = 0, Weeks = 1, Months = 2, Years = 3 };

    Unit unit = Unit::Months;
    int every = 1;       // N, at least 1
    int weekday = 1;     // Weeks: 1 (Monday) … 7 (Sunday)
    int month = 1;       // Years: 1 … 12
    int dayOfMonth = 1;  // Months and Years: 1 … 31
    QDate start;
    QDate end;      // invalid: no end date
    int count = 0;  // 0: no limit on the number of dates

    // The start's weekday, day of month and month as the anchors.
    static Recurrence from(Unit unit, int every, const QDate& start);

    // Whether the fields describe a series (a valid start, N ≥ 1, anchors in range, an end not
    // before the start, a count not negative).
    bool isValid() const;

    // The index-th date of the series (0 is the first on or after the start), or an invalid date
    // past the series' end.
    QDate at(int index) const;
    // The dates of the series from the start up to and including until, at most limit of them.
    QList<QDate> until(const QDate& until, int limit = 100000) const;
    // The first date of the series on or after day, or an invalid date when the series has ended.
    QDate firstOnOrAfter(const QDate& day) const;
    // How many dates of the series fall before day.
    int countBefore(const QDate& day) const;
};
