/*
 * Checks how a quick range or a date search turns into filter bounds, a day count and a status
 * text with its width. The functions under test change the RecordFilter passed in and return the
 * status, so the tests look at both. The time "now" is passed in as an argument, which makes month
 * ends and leap years testable on any day. A date search also builds on what came before: an
 * active keyword search in the filter, and the status text shown so far.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/recordlist/DateRanges.h"
#include "core/recordlist/KeywordSearch.h"

namespace {

// The text needs both date and time in exactly this form, as anything else gives an invalid
// QDateTime. The result is in local time.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

TEST(DateRanges, QuickRangesComputeBoundsDayCountAndStatusFromNow) {
    struct Case {
        QuickRange range;
        const char* now;
        const char* from;
        const char* to;
        // Today and yesterday expect 0, the rolling ranges their length, and the month ranges the
        // days they cover: up to today for this month, all days for the last.
        int dayCount;
        QString status;
        int width;
    };
    // Rolling ranges keep the time of day, while calendar ranges run from 00:00:00 to 23:59:59.
    // Thirty days before 2024-03-01 is 2024-01-31, as that February has 29 days. The years 2000
    // and 2100 cover the century rule: the first is a leap year, the second isn't.
    const Case cases[] = {
        {QuickRange::Today, "2024-05-20 14:30:00", "2024-05-20 00:00:00", "2024-05-20 23:59:59", 0,
         QStringLiteral("今天的账目"), 80},
        {QuickRange::Yesterday, "2024-01-01 00:10:00", "2023-12-31 00:00:00", "2023-12-31 23:59:59",
         0, QStringLiteral("昨天的账目"), 80},
        {QuickRange::Last7Days, "2024-05-20 14:30:00", "2024-05-13 14:30:00", "2024-05-20 14:30:00",
         7, QStringLiteral("最近7天的账目"), 110},
        {QuickRange::Last30Days, "2024-03-01 08:00:05", "2024-01-31 08:00:05",
         "2024-03-01 08:00:05", 30, QStringLiteral("最近30天的账目"), 120},
        {QuickRange::ThisMonth, "2024-05-20 09:00:00", "2024-05-01 00:00:00", "2024-05-20 23:59:59",
         20, QStringLiteral("本月的账目"), 80},
        // On the 1st the day count is 1: plain totals without averages.
        {QuickRange::ThisMonth, "2024-06-01 09:00:00", "2024-06-01 00:00:00", "2024-06-01 23:59:59",
         1, QStringLiteral("本月的账目"), 80},
        // The previous month never depends on today's day; January goes back a year.
        {QuickRange::LastMonth, "2024-03-31 12:00:00", "2024-02-01 00:00:00", "2024-02-29 23:59:59",
         29, QStringLiteral("上月的账目"), 80},
        {QuickRange::LastMonth, "2024-01-15 12:00:00", "2023-12-01 00:00:00", "2023-12-31 23:59:59",
         31, QStringLiteral("上月的账目"), 80},
        {QuickRange::LastMonth, "2100-03-10 12:00:00", "2100-02-01 00:00:00", "2100-02-28 23:59:59",
         28, QStringLiteral("上月的账目"), 80},
        {QuickRange::LastMonth, "2000-03-31 12:00:00", "2000-02-01 00:00:00", "2000-02-29 23:59:59",
         29, QStringLiteral("上月的账目"), 80},
        {QuickRange::LastMonth, "2024-05-31 23:59:59", "2024-04-01 00:00:00", "2024-04-30 23:59:59",
         30, QStringLiteral("上月的账目"), 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + c.status.toStdString());
        // The filter starts with a join and an active keyword search left over from earlier use,
        // to show which of the two a quick range resets.
        RecordFilter filter;
        filter.join = QStringLiteral("或者");
        filter.keywordActive = true;
        const FilterStatus status = DateRanges::applyRange(c.range, at(c.now), filter);
        EXPECT_EQ(filter.mode, QStringLiteral("time"));
        EXPECT_EQ(filter.join, QString());  // quick ranges keep the keyword search out
        EXPECT_TRUE(filter.keywordActive);  // ... but do not forget it
        EXPECT_EQ(filter.dateFrom, QString::fromLatin1(c.from));
        EXPECT_EQ(filter.dateTo, QString::fromLatin1(c.to));
        EXPECT_EQ(filter.dayCount, c.dayCount);
        EXPECT_EQ(status.text, c.status);
        EXPECT_EQ(status.width, c.width);
    }
}

TEST(DateRanges, AllRecordsClearsModeAndKeywordAndKeepsJoin) {
    // Every field checked below starts with a value other than the expected one, apart from the
    // join. That one must survive here, although the other quick ranges clear it.
    RecordFilter filter;
    filter.mode = QStringLiteral("备注");
    filter.keyword = QStringLiteral("午饭");
    filter.join = QStringLiteral("并且");
    filter.dayCount = 20;
    const FilterStatus status =
        DateRanges::applyRange(QuickRange::AllRecords, at("2024-05-20 14:30:00"), filter);
    EXPECT_EQ(filter.mode, QString());
    EXPECT_EQ(filter.keyword, QString());
    EXPECT_EQ(filter.join, QStringLiteral("并且"));
    EXPECT_EQ(filter.dayCount, 0);
    EXPECT_EQ(status.text, QStringLiteral("所有记录"));
    EXPECT_EQ(status.width, 70);
}

TEST(DateRanges, LoadSettingsNameTheirRangesAndAnythingElseLoadsNothing) {
    using R = std::optional<QuickRange>;
    // Codes must match exactly: upper case, a leading space or a doubled letter names no range.
    const std::pair<const char*, R> first[] = {
        {"a", QuickRange::AllRecords}, {"b", QuickRange::Today}, {"c", QuickRange::Yesterday},
        {"d", QuickRange::ThisMonth},  {"e", std::nullopt},      {"", std::nullopt},
        {"B", std::nullopt},           {"bb", std::nullopt},     {" b", std::nullopt}};
    for (const auto& [value, range] : first) {
        EXPECT_EQ(DateRanges::rangeForLoadMode(QString::fromLatin1(value)), range) << value;
    }
    // Reloading has its own codes with doubled letters. "bb" means today here but nothing in the
    // table above, and "b" the other way round, so the two settings can't be exchanged.
    const std::pair<const char*, R> after[] = {{"aa", QuickRange::AllRecords},
                                               {"bb", QuickRange::Today},
                                               {"cc", QuickRange::Yesterday},
                                               {"dd", QuickRange::ThisMonth},
                                               {"b", std::nullopt},
                                               {"ee", std::nullopt},
                                               {"", std::nullopt}};
    for (const auto& [value, range] : after) {
        EXPECT_EQ(DateRanges::rangeForReloadMode(QString::fromLatin1(value)), range) << value;
    }
}

TEST(DateRanges, DateSearchCombinesItsStatusWithAnActiveKeywordSearch) {
    RecordFilter filter;
    // This makes the keyword search active in the filter, and its status text is then handed to
    // searchByDate() as the text to extend.
    const auto keyword = KeywordSearch::apply(filter, QStringLiteral("收支类别"),
                                              QStringLiteral("包含"), QStringLiteral("餐饮"));
    FilterStatus status =
        DateRanges::searchByDate(filter, QStringLiteral("并且"), at("2024-05-01 00:00:00"),
                                 at("2024-05-31 23:59:59"), keyword->text);
    // The keyword part loses its closing "的筛选" before the join and the date part are added, so the
    // ending appears once, at the end.
    EXPECT_EQ(status.text, QStringLiteral("根据收支类别包含：餐饮 并且 记账时间从 2024-05-01 "
                                          "00:00:00 到 2024-05-31 23:59:59 的筛选"));
    EXPECT_EQ(status.width, 650);
    EXPECT_EQ(filter.mode, QStringLiteral("time"));
    EXPECT_EQ(filter.join, QStringLiteral("并且"));
    EXPECT_EQ(filter.dateFrom, QStringLiteral("2024-05-01 00:00:00"));
    EXPECT_EQ(filter.dateTo, QStringLiteral("2024-05-31 23:59:59"));
    // May 1 to the last second of May 31 is just under 31 days. Adding one gives almost 32, which
    // truncates to 31.
    EXPECT_EQ(filter.dayCount, 31);

    // A second date search removes the earlier "的筛选" too, and "或者" is taken over.
    status = DateRanges::searchByDate(filter, QStringLiteral("或者"), at("2024-05-01 00:00:00"),
                                      at("2024-05-02 00:00:00"), status.text);
    EXPECT_EQ(filter.join, QStringLiteral("或者"));
    EXPECT_FALSE(status.text.contains(QStringLiteral("的筛选并且")));
    EXPECT_TRUE(status.text.endsWith(
        QStringLiteral("或者 记账时间从 2024-05-01 00:00:00 到 2024-05-02 00:00:00 的筛选")));

    // Without an active keyword search the earlier status is dropped instead of extended, the join
    // doesn't appear in the text, and the narrower width of 400 applies.
    RecordFilter plain;
    status = DateRanges::searchByDate(plain, QStringLiteral("并且"), at("2024-05-01 00:00:00"),
                                      at("2024-05-31 23:59:59"), QStringLiteral("今天的账目"));
    EXPECT_EQ(status.text,
              QStringLiteral("根据记账时间从 2024-05-01 00:00:00 到 2024-05-31 23:59:59 的筛选"));
    EXPECT_EQ(status.width, 400);
}

TEST(DateRanges, DateSearchDayCountIsFractionalDaysPlusOneTruncated) {
    struct Case {
        const char* from;
        const char* to;
        int days;
    };
    // From noon to 11:00 the next day is 23/24 of a day, and 1.96 truncates to 1. Going back
    // twelve hours gives -0.5 + 1 = 0.5, so 0, and going back three days gives -2. On 2023-03-26
    // clocks go forward in much of Europe; counting the 23 hours that really pass there would give
    // 1, so the expected 2 requires counting by calendar date and clock time.
    const Case cases[] = {
        {"2024-05-01 00:00:00", "2024-05-31 23:59:59", 31},
        {"2024-05-01 00:00:00", "2024-05-31 00:00:00", 31},
        {"2024-01-01 00:00:00", "2024-01-31 23:59:59", 31},
        {"2024-05-01 12:00:00", "2024-05-02 11:00:00", 1},
        {"2024-05-01 12:00:00", "2024-05-01 12:00:00", 1},
        {"2024-05-01 12:00:00", "2024-05-01 00:00:00", 0},  // second box earlier: no averages
        {"2024-05-04 00:00:00", "2024-05-01 00:00:00", -2},
        {"2024-02-28 00:00:00", "2024-03-01 00:00:00", 3},  // leap day counted
        {"2023-03-26 00:00:00", "2023-03-27 00:00:00", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateRanges::dayCountBetween(at(c.from), at(c.to)), c.days)
            << c.from << " → " << c.to;
    }
}
