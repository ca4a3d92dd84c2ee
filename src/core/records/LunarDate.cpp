/*
 * Converts a Gregorian date to Chinese lunar calendar text, using ICU for the calendar arithmetic
 * and fixed tables for the names. Both label functions first call toLunar(), which fills a
 * LunarDay and refuses values that would index outside the name tables. The labels then share
 * monthAndDay() and the weekday name, and the long one puts the cyclic year in front. When the
 * conversion fails, the whole label is empty rather than partly filled.
 */
#include "core/records/LunarDate.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

const char16_t* const kStems[] = {u"甲", u"乙", u"丙", u"丁", u"戊",
                                  u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t* const kBranches[] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                     u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t* const kAnimals[] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                    u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const char16_t* const kMonths[] = {u"正月", u"二月", u"三月", u"四月", u"五月", u"六月",
                                   u"七月", u"八月", u"九月", u"十月", u"冬月", u"腊月"};
const char16_t* const kDigits[] = {u"一", u"二", u"三", u"四", u"五",
                                   u"六", u"七", u"八", u"九", u"十"};

// Days 1 to 10 take "初", 11 to 19 "十" and 21 to 29 "廿", while 20 and 30 have names of their own.
// Day 15 reads kDigits[4], giving "十五". A day outside 1 to 30 gives an empty text.
QString dayName(int day) {
    if (day < 1 || day > 30) {
        return QString();
    }
    if (day <= 10) {
        return QStringLiteral("初") + QString::fromUtf16(kDigits[day - 1]);
    }
    if (day < 20) {
        return QStringLiteral("十") + QString::fromUtf16(kDigits[day - 11]);
    }
    if (day == 20) {
        return QStringLiteral("二十");
    }
    if (day < 30) {
        return QStringLiteral("廿") + QString::fromUtf16(kDigits[day - 21]);
    }
    return QStringLiteral("三十");
}

}  // namespace

QString lunarWeekdayName(const QDate& date) {
    static const char16_t* const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                            u"星期五", u"星期六", u"星期天"};
    if (!date.isValid()) {
        return QString();
    }
    // QDate counts Monday as 1 and Sunday as 7, hence the minus one. An invalid date has day 0 and
    // would index before the table, so it is turned away above.
    return QString::fromUtf16(names[date.dayOfWeek() - 1]);
}

namespace {

// The date's place in the Chinese calendar; false for an invalid date or when ICU fails.
struct LunarDay {
    int cycleYear = 0;  // 1 … 60 within the sexagenary cycle
    int month = 0;      // 0-based
    bool leap = false;
    int day = 0;
};

bool toLunar(const QDate& date, LunarDay* out) {
    if (!date.isValid()) {
        return false;
    }
    // Noon of that civil day in GMT, and the lunar calendar read in GMT too, so the moment
    // stays well inside the same day. Julian day 2440588 is 1970-01-01.
    UErrorCode status = U_ZERO_ERROR;
    const icu::TimeZone* zone = icu::TimeZone::getGMT();
    // ICU takes milliseconds since 1970-01-01: for 1970-01-02 this is (86400 + 43200) * 1000 =
    // 129600000.
    const UDate moment =
        (static_cast<double>(date.toJulianDay() - 2440588) * 86400.0 + 12 * 3600.0) * 1000.0;
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(*zone, icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || !chinese) {
        return false;
    }
    // ICU functions do nothing once status holds a failure, so the single check at the end covers
    // this whole chain. The fields of out count only when the result is true.
    chinese->setTime(moment, status);
    out->cycleYear = chinese->get(UCAL_YEAR, status);
    out->month = chinese->get(UCAL_MONTH, status);
    // A leap month has the same month number as the month before it; only this flag tells the two
    // apart.
    out->leap = chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
    out->day = chinese->get(UCAL_DATE, status);
    return !U_FAILURE(status) && out->cycleYear >= 1 && out->cycleYear <= 60 && out->month >= 0 &&
           out->month <= 11;
}

// "闰二月 初一".
QString monthAndDay(const LunarDay& lunar) {
    return (lunar.leap ? QStringLiteral("闰") : QString()) +
           QString::fromUtf16(kMonths[lunar.month]) + QLatin1Char(' ') + dayName(lunar.day);
}

}  // namespace

QString lunarDateLabel(const QDate& date) {
    LunarDay lunar;
    if (!toLunar(date, &lunar)) {
        return QString();
    }
    // Stems repeat every 10 years and branches and animals every 12, so one index from 0 to 59
    // picks all three. Cycle year 41 gives index 40: stem 0 "甲", branch 4 "辰", animal 4 "龙".
    const int index = lunar.cycleYear - 1;
    const QString year = QString::fromUtf16(kStems[index % 10]) +
                         QString::fromUtf16(kBranches[index % 12]) + QStringLiteral("（") +
                         QString::fromUtf16(kAnimals[index % 12]) + QStringLiteral("）年 ");
    return year + monthAndDay(lunar) + QLatin1Char(' ') + lunarWeekdayName(date);
}

QString lunarMonthDayLabel(const QDate& date) {
    LunarDay lunar;
    if (!toLunar(date, &lunar)) {
        return QString();
    }
    return monthAndDay(lunar) + QLatin1Char(' ') + lunarWeekdayName(date);
}
