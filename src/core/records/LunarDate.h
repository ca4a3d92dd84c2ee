#pragma once

#include <QDate>
#include <QString>

// The date in the Chinese lunar calendar as the record windows show it beside their date box:
// "甲辰（龙）年 正月 初一 星期六" — cyclic year name, zodiac animal, lunar month (leap months
// as "闰" + name), lunar day, then the weekday with Sunday written "星期天".
// Empty for an invalid date. Safe to call from any thread.
QString lunarDateLabel(const QDate& date);

// The short form beside a date box that shows no year: "正月 初一 星期六" — lunar month and
// day, then the weekday, as in lunarDateLabel(). Empty for an invalid date.
QString lunarMonthDayLabel(const QDate& date);

// "星期天", "星期一" … "星期六" (this label's own weekday names).
QString lunarWeekdayName(const QDate& date);
