/*
 * Pins down the text of the generated ECharts pages by comparing strings; no page is rendered. The
 * tests follow a page's path: templatePage() gives a page with markers, the page builders put
 * script literals in their place, and fitted() then rewrites the size and the overflow rule of the
 * result. Since names typed by users end up inside that script, escaping and marker replacement
 * get tests of their own.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/charts/ChartClicks.h"
#include "core/charts/ChartPages.h"

using namespace ChartPages;

// The absent texts tell the templates apart: SimpleBar, for one, must have neither the balance
// marker nor the balance colour.
TEST(ChartPages, TemplatesAreCompletePagesWithTheirSizesAndColours) {
    const struct {
        Template kind;
        int width;
        int height;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {Template::FullBar,
         1920,
         1275,
         {kLabelsMarker, kIncomeMarker, kExpenseMarker, kBalanceMarker, "'#4ca100'", "'#ef0764'",
          "'#f9b601'", "magicType: {show: true, type: ['line', 'bar', 'stack']}",
          "return p.value === 0 ? '' : p.value + '  {name|' + p.seriesName + '}';", "barGap: 0",
          "rotate: 90", "fontSize: 9"},
         {}},
        {Template::SimpleBar,
         920,
         275,
         {kLabelsMarker, kIncomeMarker, kExpenseMarker, "'#4ca100'", "'#ef0764'"},
         {kBalanceMarker, "结余", "'#f9b601'"}},
        {Template::Line,
         920,
         500,
         {kLabelsMarker, kIncomeMarker, kExpenseMarker, kBalanceMarker, "smooth: true",
          "'#f9b601'"},
         {"saveAsImage"}},
        {Template::CategoryStack,
         920,
         475,
         {kLabelsMarker, kCategoryNamesMarker, kCategorySeriesMarker, "'#6a7985'",
          "boundaryGap: false", "containLabel: true"},
         {kIncomeMarker}},
        {Template::Pie,
         826,
         512,
         {kSlicesMarker, kSeriesNameMarker, "radius: ['40%', '70%']",
          "formatter: '{b}\\n{c}元\\n({d} %)'", "borderRadius: 10"},
         {kLabelsMarker}},
    };
    for (const auto& c : cases) {
        const QString page = templatePage(c.kind);
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
        EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        EXPECT_TRUE(page.contains(QStringLiteral("<title>Orlwen记账本</title>")));
        EXPECT_TRUE(page.contains(QStringLiteral("src=\"qrc:/charts/echarts.min.js\"")));
        // The two slashes are no CSS comment. They spoil the selector of the first rule, so a
        // browser drops that rule and applies the second; fitted() switches the first rule on by
        // removing them.
        EXPECT_TRUE(page.contains(QStringLiteral(
            "<style>//body{overflow-x:hidden;}body{overflow-y: hidden;margin:0}</style>")));
        EXPECT_TRUE(page.contains(QStringLiteral("setOption(option)")));
        EXPECT_EQ(chartSize(page).width, c.width);
        EXPECT_EQ(chartSize(page).height, c.height);
        for (const QString& text : c.present) {
            EXPECT_TRUE(page.contains(text)) << text.toStdString();
        }
        for (const QString& text : c.absent) {
            EXPECT_FALSE(page.contains(text)) << text.toStdString();
        }
    }
}

// Every page reports its clicks with the prefix the window reads them by.
TEST(ChartPages, PagesReportClicksAsTheWindowReadsThem) {
    // The templates are listed by hand, so a new one is covered only once it is added here.
    for (Template kind : {Template::FullBar, Template::SimpleBar, Template::Line,
                          Template::CategoryStack, Template::Pie}) {
        EXPECT_TRUE(templatePage(kind).contains(QStringLiteral("console.info('") +
                                                ChartClicks::kMessagePrefix + u'\''))
            << int(kind);
    }
}

TEST(ChartPages, FilledPagesAreTheExpectedPages) {
    // Each template filled with a little data, against the whole page as it should be (the
    // option objects, sizes and colours included), kept in tests/fixtures/chart-pages.
    const QStringList labels{QStringLiteral("1日"), QStringLiteral("2日"), QStringLiteral("3日")};
    // Balance is income less expense for each day: 1200 - 20.25 = 1179.75, and 35.5 - 71 = -35.5,
    // which brings in a negative value beside the all-zero first day.
    const QList<double> income{0, 1200, 35.5};
    const QList<double> expense{0, 20.25, 71};
    const QList<double> balance{0, 1179.75, -35.5};
    // SimpleBar is handed the balance as well, although its template has no marker to receive it.
    const struct {
        const char* file;
        QString page;
    } cases[] = {
        {"full-bar.html", timeChartPage(Template::FullBar, labels, income, expense, balance)},
        {"simple-bar.html", timeChartPage(Template::SimpleBar, labels, income, expense, balance)},
        {"line.html", timeChartPage(Template::Line, labels, income, expense, balance)},
        {"category-stack.html",
         categoryStackPage(labels, {{QStringLiteral("工资"), {3000, 0, 0}},
                                    {QStringLiteral("餐饮"), {-12.5, -30, 0}}})},
        {"pie.html",
         piePage({{QStringLiteral("Orlwen未知"), 25}, {QStringLiteral("O'Brien<script>"), 0}},
                 QStringLiteral("支出"))},
    };
    for (const auto& c : cases) {
        // FIXTURES_DIR must be defined by the build as a string literal. The file is opened
        // without text mode, so line endings count in the comparison, and an intended change to a
        // template needs its fixture changed too.
        QFile expected(QStringLiteral(FIXTURES_DIR "/chart-pages/") + QString::fromLatin1(c.file));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_EQ(c.page, QString::fromUtf8(expected.readAll())) << c.file;
    }
    // No slices: an empty data array.
    EXPECT_TRUE(piePage({}, QStringLiteral("收入")).contains(QStringLiteral("data: []")));
}

TEST(ChartPages, NumbersAndNamesAreWrittenForTheScript) {
    EXPECT_EQ(valueArray({}), QStringLiteral("[]"));
    // Values carry 13 significant digits, which is why 1e13 already switches to exponent form.
    // Infinity and NaN become 0, as their printed forms would not be number literals in the
    // script.
    EXPECT_EQ(valueArray({1.0 / 3.0, 1e13, 0.00001, qInf(), qQNaN()}),
              QStringLiteral("[0.3333333333333,1e+13,1e-05,0,0]"));
    EXPECT_EQ(labelArray({}), QStringLiteral("[]"));
    // Unlike valueArray(), this gives no brackets of its own; they belong to the surrounding page,
    // as the empty pie's "data: []" shows.
    EXPECT_EQ(sliceList({}), QString());
    EXPECT_EQ(categorySeriesList({}), QString());

    // Quotes, backslashes and line breaks would end or alter a single-quoted script string. The
    // "<" is escaped for the HTML parser, which closes a script element at "</script>" even inside
    // a string. U+2028 and U+2029 counted as line ends in string literals in older JavaScript.
    const struct {
        const char16_t* name;
        const char16_t* escaped;
    } cases[] = {
        {u"O'Brien<script>", u"O\\'Brien\\u003Cscript>"},
        {u"早餐\r\n午餐", u"早餐\\r\\n午餐"},
        {u"a\\b", u"a\\\\b"},
        {u"x\u2028y\u2029z", u"x\\u2028y\\u2029z"},
        {u"</script><script>alert(1)</script>",
         u"\\u003C/script>\\u003Cscript>alert(1)\\u003C/script>"},
        {u"餐饮", u"餐饮"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapedForScript(QString::fromUtf16(c.name)), QString::fromUtf16(c.escaped));
    }
    const QString page =
        piePage({{QStringLiteral("O'Brien<script>"), 5}, {QStringLiteral("早餐\n午餐"), 1}},
                QStringLiteral("支出"));
    EXPECT_TRUE(page.contains(
        QStringLiteral("[{value:5,name:'O\\'Brien\\u003Cscript>'},{value:1,name:'早餐\\n午餐'}]")));
    // Nothing a name holds reaches the page raw.
    EXPECT_FALSE(page.contains(QStringLiteral("<script>'")));
    // The two are the page's own elements, the one loading the library and the one holding the
    // chart; a third would have come from a name.
    EXPECT_EQ(page.count(QStringLiteral("<script")), 2);
}

TEST(ChartPages, AGeneratedNameIsNeverTakenForALaterMarker) {
    // A category named like the income marker: the stacked page replaces its own markers only.
    const QString page =
        categoryStackPage({QStringLiteral("1日")}, {{kIncomeMarker, {5}}, {kLabelsMarker, {6}}});
    // The markers are themselves plausible sample data, so a name can equal one. The income marker
    // has no quotes and stays as it is, while the quotes in the labels marker are escaped.
    EXPECT_TRUE(
        page.contains(QStringLiteral("legend: {data: ['[320, 332, 301, 334, 390]','[\\'1日"
                                     "\\', \\'2日\\', \\'3日\\', \\'4日\\', \\'5日\\']']}")));
    // The axis still gets the real label, so the labels marker was replaced in its proper place
    // and not in the legend.
    EXPECT_TRUE(page.contains(QStringLiteral("boundaryGap: false, data: ['1日']}")));
}

TEST(ChartPages, FittingRewritesOnlyTheChartElementAndTheOverflowRule) {
    // A category that reads like a size and like the overflow switch.
    const QString filled = categoryStackPage(
        {QStringLiteral("1日")}, {{QStringLiteral("width:920px;height:475px"), {1}},
                                  {QStringLiteral(">//body>body{overflow-x:hidden;}"), {2}}});

    // The last argument says whether the page may scroll sideways. Both category names must
    // survive, so a plain search and replace over the whole page would fail here.
    const QString narrow = fitted(filled, 600, 300, true);
    EXPECT_EQ(chartSize(narrow).width, 600);
    // A page that scrolls sideways leaves its foot to the scroll bar.
    EXPECT_EQ(chartSize(narrow).height, 300 - kScrollBarReserve);
    // A height smaller than the reserve stops at 0 and does not go negative.
    EXPECT_EQ(chartSize(fitted(filled, 600, 10, true)).height, 0);
    EXPECT_TRUE(narrow.contains(QStringLiteral("<style>//body{overflow-x:hidden;}body")));
    EXPECT_TRUE(narrow.contains(QStringLiteral("'width:920px;height:475px'")));
    EXPECT_TRUE(narrow.contains(QStringLiteral("'>//body>body{overflow-x:hidden;}'")));

    const QString wide = fitted(filled, 1400, 475, false);
    // Without sideways scrolling the slashes are gone, the rule hides horizontal overflow, and the
    // height is used in full.
    EXPECT_TRUE(wide.contains(QStringLiteral("<style>body{overflow-x:hidden;}body")));
    EXPECT_TRUE(wide.contains(QStringLiteral("style=\"width:1400px;height:475px;\"")));
    EXPECT_TRUE(wide.contains(QStringLiteral("'width:920px;height:475px'")));
    EXPECT_TRUE(wide.contains(QStringLiteral("'>//body>body{overflow-x:hidden;}'")));

    // Fitting again, with any earlier sizes, gives what fitting once with the last size gives.
    for (const bool sideways : {false, true}) {
        const QString once = fitted(filled, 1400, 500, sideways);
        EXPECT_EQ(fitted(once, 1400, 500, sideways), once);
        // The detour flips the overflow rule and passes through height 1, which becomes 0 when
        // sideways is true. fitted() must therefore recognise its own output, a zero size
        // included, and be able to restore the slashes.
        EXPECT_EQ(fitted(fitted(fitted(filled, 300, 900, !sideways), 5000, 1, sideways), 1400, 500,
                         sideways),
                  once);
    }
    // Without a chart element nothing changes.
    EXPECT_EQ(fitted(QStringLiteral("<p>width:1px</p>"), 10, 10, true),
              QStringLiteral("<p>width:1px</p>"));
}
