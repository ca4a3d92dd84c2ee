#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The chart pages: five complete HTML pages (templates) that each draw a chart with the ECharts
// script compiled into the program, and the rules by which a template is filled with data and
// fitted to its area. A page is never built element by element: fixed sample texts (markers) of
// a template are replaced with generated text, and the finished page is handed to the web view.
// No widgets: pages are built on workers and tested without a screen.
namespace ChartPages {

enum class Template { FullBar, SimpleBar, Line, CategoryStack, Pie };

// The address the templates load the chart script from (a resource of the program).
inline const QString kScriptAddress = QStringLiteral("qrc:/charts/echarts.min.js");

// The markers, exactly as they stand in the templates.
inline const QString kLabelsMarker = QStringLiteral("['1日', '2日', '3日', '4日', '5日']");
inline const QString kIncomeMarker = QStringLiteral("[320, 332, 301, 334, 390]");
inline const QString kExpenseMarker = QStringLiteral("[220, 182, 191, 234, 290]");
inline const QString kBalanceMarker = QStringLiteral("[150, 232, 201, 154, 190]");
inline const QString kCategoryNamesMarker = QStringLiteral("['a1','a2','a3','a3']");
inline const QString kCategorySeriesMarker = QStringLiteral(
    "{name: 'a1',type: 'line',stack: 'Total',areaStyle: {},emphasis: {focus: 'series'},"
    "data: [-120, -132, 101, 134, 90, 230, 210]},");
inline const QString kSlicesMarker = QStringLiteral("{value:1048,name:'Search Engine'},");
inline const QString kSeriesNameMarker = QStringLiteral("Access From");

// The complete stored page of a template.
QString templatePage(Template kind);

// A number as the pages write it: the amount text (at most 13 significant digits, no trailing
// zeros). A value that is not finite is written as 0, so the script still parses.
QString numberText(double value);

// The text for a single-quoted JavaScript string: backslash, single quote, CR, LF, U+2028 and
// U+2029 as escape sequences, and "<" as \u003C so a name can never end the script element.
QString escapedForScript(const QString& text);

// ['a','b'] — each text quoted and escaped, separated by ",".
QString labelArray(const QStringList& labels);
// [1,2.5,0]
QString valueArray(const QList<double>& values);

// One series of the stacked chart: a category and its value per bucket.
struct CategorySeries {
    QString name;
    QList<double> values;
};
// For each category "{name: '…',type: 'line',stack: 'Total',areaStyle: {},emphasis: {focus:
// 'series'},data: […]}," — concatenated, the trailing comma after the last one kept.
QString categorySeriesList(const QList<CategorySeries>& series);

// One slice of the pie.
struct Slice {
    QString name;
    double value = 0;
    bool operator==(const Slice&) const = default;
};
// "{value:…,name:'…'}" separated by ","; empty for no slices.
QString sliceList(const QList<Slice>& slices);

// A page with markers replaced: every occurrence of each marker in one pass over the page, so
// generated text (which may hold a user's name) is never searched for a later marker.
struct Replacement {
    QString marker;
    QString text;
};
QString replaceMarkers(const QString& page, const QList<Replacement>& replacements);

// A time chart (bars or lines): the template with the bucket labels and the income, expense and
// balance values (one per bucket). A template without a series' marker ignores that series.
QString timeChartPage(Template kind, const QStringList& labels, const QList<double>& income,
                      const QList<double>& expense, const QList<double>& balance);
// The stacked chart: the bucket labels, the category names in the legend, one series each.
QString categoryStackPage(const QStringList& labels, const QList<CategorySeries>& series);
// The pie: its slices, and the amount kind ("收入" or "支出") as the series name.
QString piePage(const QList<Slice>& slices, const QString& amountKind);

// The height a page that scrolls sideways leaves free at its foot for the scroll bar, so that the
// axis labels stay above it.
inline constexpr int kScrollBarReserve = 17;

// Fits a page to a chart area of width × height pixels: rewrites the width and height of the
// chart element's own style (the height less kScrollBarReserve when the page is to scroll
// sideways), and switches the page's horizontal-overflow rule off when it is to scroll sideways
// (on otherwise). Only the style element and the chart element are touched, so
// fitting may be repeated on a fitted page and a name in the data that looks like a size or a
// style rule is left alone. A text without a chart element comes back unchanged.
QString fitted(const QString& page, int width, int height, bool scrollSideways);

// The chart element's size in a page, as its style gives it; {-1, -1} when it has none.
struct Size {
    int width = -1;
    int height = -1;
};
Size chartSize(const QString& page);

}  // namespace ChartPages
