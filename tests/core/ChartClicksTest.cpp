#include <gtest/gtest.h>

#include "core/charts/ChartClicks.h"

using namespace ChartClicks;
using ComparisonAggregation::Period;
using Field = RecordsAsk::Field;

TEST(ChartClicks, OnlyAClickReportParses) {
    EXPECT_EQ(parse(QStringLiteral(
                  "orlwen-chart-click:{\"series\":\"O'Brien的店\",\"name\":\"3日\",\"index\":2}")),
              (Click{QStringLiteral("O'Brien的店"), QStringLiteral("3日"), 2}));
    for (const char* other : {"", "orlwen-chart-click:", "orlwen-chart-click:[1]",
                              "orlwen-chart-click:{\"series\":\"收入\"}", "click:{\"index\":1}",
                              "Uncaught ReferenceError"}) {
        EXPECT_EQ(parse(QString::fromUtf8(other)), std::nullopt) << other;
    }
}

// A bucket of each period gives its days; the stacked chart's series is the category, the bars'
// series is the amount kind and the category is the filter's.
TEST(ChartClicks, AComparisonClickAsksForItsBucketsRecords) {
    auto request = [](Period period, const char* filter) {
        ComparisonAggregation::Request r;
        r.period = period;
        r.year = 2024;
        r.month = 2;
        r.yearCount = 3;
        r.currentYear = 2024;
        r.filter = QString::fromUtf8(filter);
        return r;
    };
    const struct {
        Period period;
        const char* filter;
        bool stacked;
        Click click;
        std::optional<RecordsAsk> expected;
    } cases[] = {
        {Period::Day,
         "全部",
         false,
         {"收入", "29日", 28},
         RecordsAsk{Field::AnyCategory, {}, "2024-02-29 00:00:00", "2024-02-29 23:59:59"}},
        {Period::Day,
         "全部",
         true,
         {"餐饮", "1日", 0},
         RecordsAsk{Field::Category, "餐饮", "2024-02-01 00:00:00", "2024-02-01 23:59:59"}},
        {Period::Day, "全部", false, {"收入", "30日", 29}, std::nullopt},
        {Period::Month,
         "餐饮",
         false,
         {"支出", "2月份", 1},
         RecordsAsk{Field::Category, "餐饮", "2024-02-01 00:00:00", "2024-02-29 23:59:59"}},
        {Period::Quarter,
         "全部",
         false,
         {"结余", "第4季度", 3},
         RecordsAsk{Field::AnyCategory, {}, "2024-10-01 00:00:00", "2024-12-31 23:59:59"}},
        {Period::Year,
         "全部",
         true,
         {"工资", "2022年", 0},
         RecordsAsk{Field::Category, "工资", "2022-01-01 00:00:00", "2022-12-31 23:59:59"}},
        {Period::Year, "全部", false, {"收入", "", -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(comparisonAsk(request(c.period, c.filter), c.stacked, c.click), c.expected)
            << c.click.name.toStdString();
    }
}

TEST(ChartClicks, ASliceClickAsksForItsCategoryAccountOrHandler) {
    ItemSlices::Request request;
    request.from = QStringLiteral("2024-06-01 00:00:00");
    request.to = QStringLiteral("2024-06-20 23:59:59");
    EXPECT_EQ(itemAsk(request, {"支出", "餐饮", 1}),
              (RecordsAsk{Field::Category, "餐饮", request.from, request.to}));
    EXPECT_EQ(itemAsk(request, {"支出", ItemSlices::kUnknownName, 0}),
              (RecordsAsk{Field::Category, {}, request.from, request.to}));
    request.grouping = ItemSlices::Grouping::Account;
    EXPECT_EQ(itemAsk(request, {"收入", "微信", 0}),
              (RecordsAsk{Field::Account, "微信", request.from, request.to}));
    EXPECT_EQ(itemAsk(request, {"收入", "", 0}), std::nullopt);
    request.grouping = ItemSlices::Grouping::Handler;
    EXPECT_EQ(itemAsk(request, {"支出", "妈妈", 2}),
              (RecordsAsk{Field::Handler, "妈妈", request.from, request.to}));
    EXPECT_EQ(itemAsk(request, {"支出", ItemSlices::kUnknownName, 0}),
              (RecordsAsk{Field::Handler, {}, request.from, request.to}));
}
