#include <gtest/gtest.h>

#include <QStringList>

#include "core/schedule/Recurrence.h"

namespace {

using Unit = Recurrence::Unit;

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

QStringList texts(const QList<QDate>& dates) {
    QStringList out;
    for (const QDate& date : dates) {
        out << date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return out;
}

Recurrence series(Unit unit, int every, QDate start, QDate end = {}, int count = 0) {
    Recurrence r = Recurrence::from(unit, every, start);
    r.end = end;
    r.count = count;
    return r;
}

Recurrence weekly(int every, int weekday, QDate start) {
    Recurrence r = Recurrence::from(Unit::Weeks, every, start);
    r.weekday = weekday;
    return r;
}

Recurrence monthlyOn(int every, int day, QDate start) {
    Recurrence r = Recurrence::from(Unit::Months, every, start);
    r.dayOfMonth = day;
    return r;
}

struct SeriesCase {
    const char* name;
    Recurrence recurrence;
    QDate until;
    QStringList dates;
};

}  // namespace

TEST(Recurrence, DatesOfTheSeriesUpToADay) {
    const SeriesCase cases[] = {
        {"monthly on the 31st: Feb 29 in a leap year, Apr 30",
         series(Unit::Months, 1, d(2024, 1, 31)),
         d(2024, 5, 31),
         {"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"}},
        {"monthly on the 31st: Feb 28 in a common year",
         series(Unit::Months, 1, d(2027, 1, 31)),
         d(2027, 3, 1),
         {"2027-01-31", "2027-02-28"}},
        {"every 3 months on the 31st",
         series(Unit::Months, 3, d(2027, 1, 31)),
         d(2027, 12, 31),
         {"2027-01-31", "2027-04-30", "2027-07-31", "2027-10-31"}},
        {"monthly on the 10th, started after the 10th",
         monthlyOn(1, 10, d(2027, 1, 20)),
         d(2027, 3, 31),
         {"2027-02-10", "2027-03-10"}},
        {"monthly on the 30th over a year end",
         monthlyOn(1, 30, d(2026, 11, 5)),
         d(2027, 3, 1),
         {"2026-11-30", "2026-12-30", "2027-01-30", "2027-02-28"}},
        {"weekly on Wednesday, started on a Monday",
         weekly(1, 3, d(2027, 1, 4)),
         d(2027, 1, 20),
         {"2027-01-06", "2027-01-13", "2027-01-20"}},
        {"every 2 weeks on Friday",
         weekly(2, 5, d(2027, 1, 1)),
         d(2027, 2, 11),
         {"2027-01-01", "2027-01-15", "2027-01-29"}},
        {"yearly on Feb 29: Feb 28 in other years",
         series(Unit::Years, 1, d(2024, 2, 29)),
         d(2029, 3, 1),
         {"2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29", "2029-02-28"}},
        {"yearly on Dec 25, started in June",
         [] {
             Recurrence r = series(Unit::Years, 1, d(2027, 6, 1));
             r.month = 12;
             r.dayOfMonth = 25;
             return r;
         }(),
         d(2029, 1, 1),
         {"2027-12-25", "2028-12-25"}},
        {"every 10 days",
         series(Unit::Days, 10, d(2027, 1, 1)),
         d(2027, 1, 25),
         {"2027-01-01", "2027-01-11", "2027-01-21"}},
        {"ended by a date (inclusive)",
         series(Unit::Months, 1, d(2027, 1, 15), d(2027, 3, 15)),
         d(2027, 12, 31),
         {"2027-01-15", "2027-02-15", "2027-03-15"}},
        {"ended by a count",
         series(Unit::Months, 1, d(2027, 1, 15), {}, 2),
         d(2027, 12, 31),
         {"2027-01-15", "2027-02-15"}},
        {"nothing before the start", series(Unit::Days, 1, d(2027, 5, 1)), d(2027, 4, 30), {}},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(c.recurrence.until(c.until)), c.dates);
    }
}

TEST(Recurrence, FirstDateOnOrAfterADayAndTheDatesBeforeIt) {
    const Recurrence monthly = series(Unit::Months, 1, d(2024, 1, 31), {}, 4);
    EXPECT_EQ(monthly.countBefore(d(2024, 1, 1)), 0);
    EXPECT_EQ(monthly.countBefore(d(2024, 3, 1)), 2);
    EXPECT_EQ(monthly.firstOnOrAfter(d(2024, 3, 1)), d(2024, 3, 31));
    EXPECT_EQ(monthly.firstOnOrAfter(d(2024, 4, 30)), d(2024, 4, 30));
    EXPECT_FALSE(monthly.firstOnOrAfter(d(2024, 5, 1)).isValid());  // the count is used up
    const Recurrence daily = series(Unit::Days, 1, d(2000, 1, 1));
    EXPECT_EQ(daily.countBefore(d(2027, 1, 4)), d(2000, 1, 1).daysTo(d(2027, 1, 4)));
}

TEST(Recurrence, RefusesFieldsThatDescribeNoSeries) {
    EXPECT_TRUE(series(Unit::Days, 1, d(2027, 1, 1)).isValid());
    EXPECT_FALSE(series(Unit::Days, 0, d(2027, 1, 1)).isValid());
    EXPECT_FALSE(series(Unit::Days, 1, QDate()).isValid());
    EXPECT_FALSE(series(Unit::Days, 1, d(2027, 1, 2), d(2027, 1, 1)).isValid());
    EXPECT_FALSE(monthlyOn(1, 32, d(2027, 1, 1)).isValid());
    EXPECT_FALSE(weekly(1, 0, d(2027, 1, 1)).isValid());
    EXPECT_TRUE(series(Unit::Days, 1, QDate()).until(d(2027, 1, 1)).isEmpty());
}
