/*
 * Reads a date with an optional time, or a bare time of day, from text. parse() tries the fixed
 * nineteen-character form first, then a worksheet day number, then runs of digits whose number and
 * lengths decide what they mean. Text that fits no form, or names an impossible date or time,
 * gives an invalid value. The calls share no state.
 */
#include "core/import/BillDates.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

namespace BillDates {

namespace {

// Worksheet day numbers: day 1 is 1900-01-01, and counting from 1899-12-30 absorbs the
// worksheet's phantom 1900-02-29. Only numbers that land between 1954 and 2119 are taken for days,
// so an amount or an id in a date column is not read as a date.
constexpr double kFirstSerialDay = 20000;
constexpr double kLastSerialDay = 80000;
constexpr int kSecondsPerDay = 86400;
constexpr int kDigitsOfDate = 8;       // 20250101
constexpr int kDigitsOfTime = 6;       // 093000
constexpr int kDigitsOfShortTime = 4;  // 0930
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2200;

// Splits the text at everything but ASCII digits, so "2025-1-5" and "2025年1月5日" both give 2025, 1,
// 5 with lengths 4, 1, 1. The lengths matter because a value loses its leading zeros.
QList<int> digitGroups(QStringView text, QList<int>* lengths) {
    QList<int> groups;
    int value = 0;
    int length = 0;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            // Nine digits always fit an int; further ones are only counted, so the length still
            // tells the caller that the run is too long.
            if (length < 9) {
                value = value * 10 + (c.unicode() - u'0');
            }
            ++length;
        } else if (length > 0) {
            groups.append(value);
            lengths->append(length);
            value = 0;
            length = 0;
        }
    }
    if (length > 0) {
        groups.append(value);
        lengths->append(length);
    }
    return groups;
}

// The whole part counts days and the fraction is the share of a day: 45000.5 gives 2023-03-15 and
// 43200 seconds, which is 12:00.
std::optional<QDateTime> fromSerial(QStringView text) {
    bool ok = false;
    const double serial = text.toString().toDouble(&ok);
    if (!ok || !std::isfinite(serial) || serial < kFirstSerialDay || serial > kLastSerialDay) {
        return std::nullopt;
    }
    const double wholeDays = std::floor(serial);
    const int seconds = static_cast<int>(std::lround((serial - wholeDays) * kSecondsPerDay));
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(wholeDays));
    // A fraction just below 1 can round to 86400 seconds, which addSecs would wrap to 00:00 of the
    // same day; the cap keeps it at 23:59:59.
    return wallClock(date, QTime(0, 0).addSecs(std::min(seconds, kSecondsPerDay - 1)));
}

bool isPlainNumber(QStringView text) {
    bool point = false;
    for (QChar c : text) {
        if (c == u'.' && !point) {
            point = true;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return !text.isEmpty();
}

}  // namespace

QTime parseTimeOfDay(QStringView text) {
    QList<int> lengths;
    const QList<int> groups = digitGroups(text.trimmed(), &lengths);
    // "093000" arrives as 93000 and splits into 9, 30 and 0; the length tells it from a four-digit
    // time.
    if (groups.size() == 1 && lengths.first() == kDigitsOfTime) {
        const int v = groups.first();
        return QTime(v / 10000, v / 100 % 100, v % 100);
    }
    if (groups.size() == 1 && lengths.first() == kDigitsOfShortTime) {
        const int v = groups.first();
        return QTime(v / 100, v % 100);
    }
    if (groups.size() == 2 || groups.size() == 3) {
        for (int length : lengths) {
            if (length > 2) {
                return QTime();
            }
        }
        return QTime(groups.at(0), groups.at(1), groups.size() == 3 ? groups.at(2) : 0);
    }
    return QTime();
}

namespace {

// "2023-02-12 21:32:14", the form wallet bills write, read without building any list.
std::optional<QDateTime> parseCommonForm(QStringView text) {
    constexpr int kLength = 19;
    if (text.size() != kLength || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' ||
        text[13] != u':' || text[16] != u':') {
        return std::nullopt;
    }
    int fields[6] = {};
    const int starts[6] = {0, 5, 8, 11, 14, 17};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            const QChar c = text[i];
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            fields[f] = fields[f] * 10 + (c.unicode() - u'0');
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    // A null QDateTime, unlike nullopt, tells parse() that the shape matched but the values are
    // bad, so no other form is tried.
    if (!date.isValid() || !time.isValid() || date.year() < kFirstYear || date.year() > kLastYear) {
        return QDateTime();
    }
    return wallClock(date, time);
}

}  // namespace

QDateTime parse(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QDateTime();
    }
    if (const std::optional<QDateTime> common = parseCommonForm(trimmed)) {
        return *common;
    }
    // Eight digits such as 20250101 must pass by this branch to be read as a date below. A plain
    // number of another length ends here, as a day number or as nothing.
    if (isPlainNumber(trimmed) && trimmed.size() != kDigitsOfDate) {
        if (const std::optional<QDateTime> serial = fromSerial(trimmed)) {
            return *serial;
        }
        return QDateTime();
    }
    QList<int> lengths;
    const QList<int> groups = digitGroups(trimmed, &lengths);
    if (groups.isEmpty()) {
        return QDateTime();
    }
    QDate date;
    qsizetype next = 0;
    if (lengths.first() == kDigitsOfDate) {
        const int v = groups.first();
        date = QDate(v / 10000, v / 100 % 100, v % 100);
        // next is the index of the first group after the date, where the time starts.
        next = 1;
    } else if (groups.size() >= 3 && lengths.at(0) == 4 && lengths.at(1) <= 2 &&
               lengths.at(2) <= 2) {
        date = QDate(groups.at(0), groups.at(1), groups.at(2));
        next = 3;
    }
    // Also catches text that matched neither date form, since date is then still invalid.
    if (!date.isValid() || date.year() < kFirstYear || date.year() > kLastYear) {
        return QDateTime();
    }
    QTime time(0, 0);
    // "2025/1/5" leaves 0 groups and keeps midnight, "20250105 0930" leaves 1, and "2025-01-05
    // 09:30:15.250" leaves 4.
    const qsizetype rest = groups.size() - next;
    if (rest == 1 &&
        (lengths.at(next) == kDigitsOfTime || lengths.at(next) == kDigitsOfShortTime)) {
        const int v = groups.at(next);
        time = lengths.at(next) == kDigitsOfTime ? QTime(v / 10000, v / 100 % 100, v % 100)
                                                 : QTime(v / 100, v % 100);
    } else if (rest == 2 || rest == 3) {
        // A fraction of a second after the seconds is ignored by taking three groups at most.
        time = QTime(groups.at(next), groups.at(next + 1), rest == 3 ? groups.at(next + 2) : 0);
    } else if (rest == 4) {
        time = QTime(groups.at(next), groups.at(next + 1), groups.at(next + 2));
    } else if (rest != 0) {
        // Reached with five or more groups left, or with a single one that is not four or six
        // digits long, such as a bare hour.
        return QDateTime();
    }
    // An impossible time such as 25:10 rejects the whole text instead of keeping the date at
    // midnight.
    if (!time.isValid()) {
        return QDateTime();
    }
    return wallClock(date, time);
}

}  // namespace BillDates
