#pragma once

#include <QDateTime>
#include <QStringView>
#include <QTime>

// Date and time cells of bills: "2023-02-12 21:32:14", "2023/2/12 9:05", "2023-02-12",
// "20250101", "20250101 093000", "2023-02-12T21:32:14", and the day numbers worksheets store
// dates as ("45000.5" = 2023-03-15 12:00).
namespace BillDates {

// A bill's time as written, wall-clock time without a zone: held in a QDateTime in UTC, so
// that reading its date and time back (100,000 times for a large bill) does no zone
// arithmetic. Every reader gives its rows' times in this form.
inline QDateTime wallClock(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

// The wall-clock date-time a cell stands for; invalid when it is none. A date alone is midnight.
QDateTime parse(QStringView text);

// A time-of-day cell ("09:05:00", "9:05", "093000"); invalid when it is none.
QTime parseTimeOfDay(QStringView text);

}  // namespace BillDates
