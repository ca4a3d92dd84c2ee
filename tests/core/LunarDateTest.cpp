#include <gtest/gtest.h>

#include <QDate>

#include "core/records/LunarDate.h"

TEST(LunarDate, LabelsAcrossTheYear) {
    struct Case {
        QDate date;
        const char16_t* expected;
    };
    const Case cases[] = {
        {QDate(2024, 2, 10), u"甲辰（龙）年 正月 初一 星期六"},
        {QDate(2024, 2, 11), u"甲辰（龙）年 正月 初二 星期天"},    // Sunday reads 星期天
        {QDate(2024, 2, 9), u"癸卯（兔）年 腊月 三十 星期五"},     // New Year's Eve
        {QDate(2023, 3, 22), u"癸卯（兔）年 闰二月 初一 星期三"},  // leap month
        {QDate(2023, 4, 19), u"癸卯（兔）年 闰二月 廿九 星期三"},
        {QDate(2023, 4, 20), u"癸卯（兔）年 三月 初一 星期四"},
        {QDate(2024, 12, 1), u"甲辰（龙）年 冬月 初一 星期天"},
        {QDate(2024, 12, 31), u"甲辰（龙）年 腊月 初一 星期二"},
        {QDate(2024, 9, 17), u"甲辰（龙）年 八月 十五 星期二"},  // mid-autumn
        {QDate(2024, 6, 25), u"甲辰（龙）年 五月 二十 星期二"},
        {QDate(2024, 6, 26), u"甲辰（龙）年 五月 廿一 星期三"},
        {QDate(2024, 6, 15), u"甲辰（龙）年 五月 初十 星期六"},
        {QDate(2024, 6, 16), u"甲辰（龙）年 五月 十一 星期天"},
        {QDate(1984, 2, 2), u"甲子（鼠）年 正月 初一 星期四"},  // start of a sixty-year cycle
        {QDate(2044, 1, 29), u"癸亥（猪）年 腊月 三十 星期五"},
        {QDate(2044, 1, 30), u"甲子（鼠）年 正月 初一 星期六"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lunarDateLabel(c.date).toStdString(),
                  QString::fromUtf16(c.expected).toStdString())
            << c.date.toString(Qt::ISODate).toStdString();
        // The short form beside the loan edit window's date box: the same month, day and
        // weekday without the year ("闰二月 初一 星期三").
        EXPECT_EQ(lunarMonthDayLabel(c.date).toStdString(),
                  QString::fromUtf16(c.expected).section(u' ', 1).toStdString())
            << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(LunarDate, InvalidDateGivesEmptyLabel) {
    EXPECT_TRUE(lunarDateLabel(QDate()).isEmpty());
    EXPECT_TRUE(lunarMonthDayLabel(QDate()).isEmpty());
}
