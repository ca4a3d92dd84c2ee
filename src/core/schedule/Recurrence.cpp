#include "core/schedule/Recurrence.h"

#include <algorithm>

namespace {

// Years past this are no dates of a series (and keep the arithmetic far from overflowing).
constexpr qint64 kLastYear = 9999;

// The day of the month clamped to the month's length.
QDate clampedDate(qint64 year, int month, int day) {
    if (year > kLastYear) {
        return {};
    }
    const QDate first(int(year), month, 1);
    return QDate(int(year), month, std::min(day, first.daysInMonth()));
}

// Months counted from year 0, so that adding months is one addition.
QDate monthsFromStart(const QDate& start, qint64 months, int day) {
    const qint64 total = qint64(start.year()) * 12 + (start.month() - 1) + months;
    return clampedDate(total / 12, int(total % 12) + 1, day);
}

// The date of the index-th period without the end and count limits.
QDate unlimitedAt(const Recurrence& r, int index) {
    switch (r.unit) {
        case Recurrence::Unit::Days: {
            const QDate date = r.start.addDays(qint64(index) * r.every);
            return date.year() > kLastYear ? QDate() : date;
        }
        case Recurrence::Unit::Weeks: {
            const int ahead = (r.weekday - r.start.dayOfWeek() + 7) % 7;
            const QDate date = r.start.addDays(ahead + qint64(index) * 7 * r.every);
            return date.year() > kLastYear ? QDate() : date;
        }
        case Recurrence::Unit::Months: {
            // The start month's date counts when it is not before the start.
            const int skip = monthsFromStart(r.start, 0, r.dayOfMonth) < r.start ? 1 : 0;
            return monthsFromStart(r.start, qint64(index + skip) * r.every, r.dayOfMonth);
        }
        case Recurrence::Unit::Years: {
            const int skip = clampedDate(r.start.year(), r.month, r.dayOfMonth) < r.start ? 1 : 0;
            return clampedDate(r.start.year() + qint64(index + skip) * r.every, r.month,
                               r.dayOfMonth);
        }
    }
    return {};
}

}  // namespace

Recurrence Recurrence::from(Unit unit, int every, const QDate& start) {
    Recurrence r;
    r.unit = unit;
    r.every = every;
    r.start = start;
    if (start.isValid()) {
        r.weekday = start.dayOfWeek();
        r.month = start.month();
        r.dayOfMonth = start.day();
    }
    return r;
}

bool Recurrence::isValid() const {
    constexpr int kLongestStep = 1000;
    return start.isValid() && every >= 1 && every <= kLongestStep && weekday >= 1 && weekday <= 7 &&
           month >= 1 && month <= 12 && dayOfMonth >= 1 && dayOfMonth <= 31 &&
           (!end.isValid() || end >= start) && count >= 0;
}

QDate Recurrence::at(int index) const {
    if (!isValid() || index < 0 || (count > 0 && index >= count)) {
        return {};
    }
    const QDate date = unlimitedAt(*this, index);
    if (!date.isValid() || (end.isValid() && date > end)) {
        return {};
    }
    return date;
}

QList<QDate> Recurrence::until(const QDate& last, int limit) const {
    QList<QDate> dates;
    for (int index = 0; dates.size() < limit; ++index) {
        const QDate date = at(index);
        if (!date.isValid() || date > last) {
            break;
        }
        dates << date;
    }
    return dates;
}

QDate Recurrence::firstOnOrAfter(const QDate& day) const {
    const int index = countBefore(day);
    return at(index);
}

int Recurrence::countBefore(const QDate& day) const {
    if (!isValid()) {
        return 0;
    }
    // The dates grow with the index: a binary search over the periods (the series may be long,
    // daily for decades).
    int low = 0;
    int high = 1;
    while (true) {
        const QDate date = at(high);
        if (!date.isValid() || date >= day) {
            break;
        }
        low = high;
        if (high > (1 << 29)) {
            break;
        }
        high *= 2;
    }
    // Every index below low is before day, or low is 0; find the first index not before day.
    int first = low;
    int last = high;  // at(last) is invalid or not before day
    if (const QDate d = at(first); !d.isValid() || d >= day) {
        return first;
    }
    while (last - first > 1) {
        const int middle = first + (last - first) / 2;
        const QDate date = at(middle);
        if (date.isValid() && date < day) {
            first = middle;
        } else {
            last = middle;
        }
    }
    return last;
}
