/*
 * Tests how a field, a match word and a keyword are applied to a record filter, in the refused and
 * the accepted case. An accepted search also returns the status text and width to show.
 */
#include <gtest/gtest.h>

#include "core/recordlist/KeywordSearch.h"

TEST(KeywordSearch, StoresFieldAndKeywordEvenWhenRefused) {
    struct Case {
        QString field;
        QString keyword;
    };
    const Case refused[] = {{QStringLiteral("收支类别"), QString()},
                            {QString(), QStringLiteral("餐饮")},
                            {QString(), QString()}};
    for (const Case& c : refused) {
        RecordFilter filter;
        // Starts as true so that the check below proves a refusal switches off a search that was
        // already active.
        filter.keywordActive = true;
        filter.dayCount = 31;
        EXPECT_FALSE(KeywordSearch::apply(filter, c.field, QStringLiteral("包含"), c.keyword));
        EXPECT_EQ(filter.mode, c.field);
        EXPECT_EQ(filter.keyword, c.keyword);
        EXPECT_FALSE(filter.keywordActive);
        EXPECT_EQ(filter.dayCount, 31);  // nothing else changes
    }

    RecordFilter filter;
    filter.dayCount = 31;
    const auto status = KeywordSearch::apply(filter, QStringLiteral("收支类别"),
                                             QStringLiteral("包含"), QStringLiteral("餐饮"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text, QStringLiteral("根据收支类别包含：餐饮 的筛选"));
    EXPECT_EQ(status->width, 300);
    EXPECT_TRUE(filter.keywordActive);
    // Accepting a keyword resets the day count from 31 to 0, while a refusal leaves it at 31.
    EXPECT_EQ(filter.dayCount, 0);
    // Applied over the still active first search; the % must appear unchanged in the text.
    const auto negated = KeywordSearch::apply(filter, QStringLiteral("备注"),
                                              QStringLiteral("不包含"), QStringLiteral("a%"));
    EXPECT_EQ(negated->text, QStringLiteral("根据备注不包含：a% 的筛选"));
}
