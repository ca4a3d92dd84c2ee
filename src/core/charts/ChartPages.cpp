/*
 * Builds chart pages by text replacement: templatePage wraps a stored ECharts option in a page,
 * the list functions turn data into JavaScript literals, and replaceMarkers puts these where the
 * template holds its sample texts. timeChartPage, categoryStackPage and piePage join those steps
 * for one kind of chart. fitted then works on a finished page: it finds the chart element by its
 * exact opening text, rewrites the size and switches a style rule. The functions share no changing
 * state, but the option texts, the markers and the search texts must agree character by character.
 */
#include "core/charts/ChartPages.h"

#include <algorithm>
#include <cmath>

#include "core/text/TextFormats.h"

namespace ChartPages {

namespace {

// A page wider than the chart area scrolls sideways: the toolbox keeps to the right edge of the
// part in view, 5 pixels in, wherever the page is scrolled to. A click is reported (see
// ChartClicks).
const char* const kToolboxInView =
    "if (option.toolbox) {\n"
    "  var keepToolboxInView = function () {\n"
    "    var page = document.documentElement;\n"
    "    var hidden = page.scrollWidth - page.clientWidth - window.scrollX;\n"
    "    chart.setOption({toolbox: {right: Math.max(0, hidden) + 5}});\n"
    "  };\n"
    "  window.addEventListener('scroll', keepToolboxInView);\n"
    "  keepToolboxInView();\n"
    "}\n"
    // A click on a bar, a point or a slice is reported to the window as a console message,
    // ChartClicks::kMessagePrefix and the click as JSON.
    "chart.on('click', function (p) {\n"
    "  console.info('orlwen-chart-click:' + JSON.stringify({series: String(p.seriesName), "
    "name: String(p.name), index: p.dataIndex}));\n"
    "});\n";

// Every template: the same head, a chart element of the template's size, and a script that
// draws one option object. The style rule before "body{overflow-y…" is switched off by the two
// slashes in front of its selector; fitting switches it on and off.
QString page(int width, int height, const char* option) {
    // The last arg call fills %4 and %5 together in one pass, so percent signs inside the option,
    // such as '40%', are never searched for a place number. The option is read as UTF-8 because it
    // holds Chinese names.
    return QStringLiteral(
               "<!DOCTYPE html>\n"
               "<html>\n"
               "<head>\n"
               "<meta charset=\"utf-8\">\n"
               "<title>Orlwen记账本</title>\n"
               "<script type=\"text/javascript\" src=\"%1\"></script>\n"
               "<style>//body{overflow-x:hidden;}body{overflow-y: hidden;margin:0}</style>\n"
               "</head>\n"
               "<body>\n"
               "<div id=\"main\" style=\"width:%2px;height:%3px;\"></div>\n"
               "<script type=\"text/javascript\">\n"
               "var chart = echarts.init(document.getElementById('main'));\n"
               "var option = %4;\n"
               "chart.setOption(option);\n"
               "%5"
               "</script>\n"
               "</body>\n"
               "</html>\n")
        .arg(kScriptAddress)
        .arg(width)
        .arg(height)
        .arg(QString::fromUtf8(option), QString::fromLatin1(kToolboxInView));
}

// The bar label of the bar charts: the value, two blanks, the series name in the (empty) rich
// style "name"; rotated upright inside the bar's foot. A zero value has no label: a month of
// empty days would otherwise be a row of "0 收入 / 0 支出".
#define ORLWEN_BAR_LABEL                                                                   \
    "{show: true, position: 'insideBottom', distance: 15, align: 'left', "                 \
    "verticalAlign: 'middle', rotate: 90, formatter: function (p) { return p.value === 0 " \
    "? '' : p.value + '  {name|' + p.seriesName + '}'; }, fontSize: 9, rich: {name: {}}}"

// The page's script tests option.toolbox, so a template that includes this block also gets the
// scroll handler that keeps the toolbox in view.
#define ORLWEN_BAR_TOOLBOX                                                \
    "  toolbox: {\n"                                                      \
    "    show: true, orient: 'vertical', left: 'right', top: 'center',\n" \
    "    feature: {\n"                                                    \
    "      mark: {show: true},\n"                                         \
    "      dataView: {show: true, readOnly: false},\n"                    \
    "      magicType: {show: true, type: ['line', 'bar', 'stack']},\n"    \
    "      restore: {show: true},\n"                                      \
    "      saveAsImage: {show: true}\n"                                   \
    "    }\n"                                                             \
    "  },\n"

// The sample arrays here are the markers that timeChartPage replaces. The labels are split over
// two literals, which the compiler joins without a break, so the text still equals kLabelsMarker;
// a changed blank or number would leave the sample data on the page.
const char* const kFullBarOption =
    "{\n"
    "  tooltip: {trigger: 'axis', axisPointer: {type: 'shadow'}},\n"
    "  legend: {data: ['收入', '支出', '结余']},\n" ORLWEN_BAR_TOOLBOX
    "  xAxis: [{type: 'category', axisTick: {show: false}, data: ['1日', '2日', '3日', '4日', "
    "'5日']}],\n"
    "  yAxis: [{type: 'value'}],\n"
    "  series: [\n"
    "    {name: '收入', type: 'bar', barGap: 0, itemStyle: {color: '#4ca100'}, "
    "label: " ORLWEN_BAR_LABEL
    ", emphasis: {focus: 'series'}, data: [320, 332, 301, 334, 390]},\n"
    "    {name: '支出', type: 'bar', itemStyle: {color: '#ef0764'}, label: " ORLWEN_BAR_LABEL
    ", emphasis: {focus: 'series'}, data: [220, 182, 191, 234, 290]},\n"
    "    {name: '结余', type: 'bar', itemStyle: {color: '#f9b601'}, label: " ORLWEN_BAR_LABEL
    ", emphasis: {focus: 'series'}, data: [150, 232, 201, 154, 190]}\n"
    "  ]\n"
    "}";

// With no third series, kBalanceMarker is not found in this template, and the balance values
// passed to timeChartPage are dropped without an error.
const char* const kSimpleBarOption =
    "{\n"
    "  tooltip: {trigger: 'axis', axisPointer: {type: 'shadow'}},\n"
    "  legend: {data: ['收入', '支出']},\n" ORLWEN_BAR_TOOLBOX
    "  xAxis: [{type: 'category', axisTick: {show: false}, data: ['1日', '2日', '3日', '4日', "
    "'5日']}],\n"
    "  yAxis: [{type: 'value'}],\n"
    "  series: [\n"
    "    {name: '收入', type: 'bar', barGap: 0, itemStyle: {color: '#4ca100'}, "
    "label: " ORLWEN_BAR_LABEL
    ", emphasis: {focus: 'series'}, data: [320, 332, 301, 334, 390]},\n"
    "    {name: '支出', type: 'bar', itemStyle: {color: '#ef0764'}, label: " ORLWEN_BAR_LABEL
    ", emphasis: {focus: 'series'}, data: [220, 182, 191, 234, 290]}\n"
    "  ]\n"
    "}";

#undef ORLWEN_BAR_LABEL
#undef ORLWEN_BAR_TOOLBOX

// There is no toolbox here, so the page's script adds no scroll handler for this chart; clicks are
// still reported.
const char* const kLineOption =
    "{\n"
    "  tooltip: {trigger: 'axis'},\n"
    "  legend: {data: ['收入', '支出', '结余']},\n"
    "  xAxis: {type: 'category', data: ['1日', '2日', '3日', '4日', '5日']},\n"
    "  yAxis: {type: 'value'},\n"
    "  series: [\n"
    "    {name: '收入', type: 'line', smooth: true, itemStyle: {color: '#4ca100'}, "
    "data: [320, 332, 301, 334, 390]},\n"
    "    {name: '支出', type: 'line', smooth: true, itemStyle: {color: '#ef0764'}, "
    "data: [220, 182, 191, 234, 290]},\n"
    "    {name: '结余', type: 'line', smooth: true, itemStyle: {color: '#f9b601'}, "
    "data: [150, 232, 201, 154, 190]}\n"
    "  ]\n"
    "}";

// The series marker covers the whole sample line with its trailing comma. Once it is replaced, the
// array holds just the generated series, and no categories leave an empty but valid array.
const char* const kCategoryStackOption =
    "{\n"
    "  tooltip: {trigger: 'axis', axisPointer: {type: 'cross', label: {backgroundColor: "
    "'#6a7985'}}},\n"
    "  legend: {data: ['a1','a2','a3','a3']},\n"
    "  toolbox: {feature: {saveAsImage: {}}},\n"
    "  grid: {left: '3%', right: '4%', bottom: '3%', containLabel: true},\n"
    "  xAxis: [{type: 'category', boundaryGap: false, data: ['1日', '2日', '3日', '4日', "
    "'5日']}],\n"
    "  yAxis: [{type: 'value'}],\n"
    "  series: [\n"
    "    {name: 'a1',type: 'line',stack: 'Total',areaStyle: {},emphasis: {focus: 'series'},"
    "data: [-120, -132, 101, 134, 90, 230, 210]},\n"
    "  ]\n"
    "}";

// The emphasis label's formatter holds "\n" escapes of the script: the slice name, the value
// with 元 and the percentage, each on its own line.
const char* const kPieOption =
    "{\n"
    "  tooltip: {trigger: 'item'},\n"
    "  legend: {top: '2%', left: 'center'},\n"
    "  series: [\n"
    "    {\n"
    "      name: 'Access From',\n"
    "      type: 'pie',\n"
    "      radius: ['40%', '70%'],\n"
    "      avoidLabelOverlap: false,\n"
    "      itemStyle: {borderRadius: 10, borderColor: '#fff', borderWidth: 2},\n"
    "      label: {show: false, position: 'center'},\n"
    "      emphasis: {label: {show: true, fontSize: '30', fontWeight: 'bold', "
    "formatter: '{b}\\n{c}元\\n({d} %)'}},\n"
    "      labelLine: {show: false},\n"
    "      data: [{value:1048,name:'Search Engine'},]\n"
    "    }\n"
    "  ]\n"
    "}";

// These texts repeat what page() writes and must change together with it. If the chart element's
// text differs, fitted returns the page as it came and chartSize gives {-1, -1}.
const QString kChartElement = QStringLiteral("<div id=\"main\" style=\"");
const QString kStyleElement = QStringLiteral("<style>");
const QString kOverflowRule = QStringLiteral("body{overflow-x:hidden;}");
const QString kRuleOff = QStringLiteral("//");

// The span of the chart element's style attribute value; {-1, -1} when there is none.
std::pair<qsizetype, qsizetype> chartStyleSpan(const QString& page) {
    // The first match is the real element: it stands before the script, and a "<" in generated
    // text is escaped, so a category name cannot imitate it.
    const qsizetype at = page.indexOf(kChartElement);
    if (at < 0) {
        return {-1, -1};
    }
    const qsizetype begin = at + kChartElement.size();
    const qsizetype end = page.indexOf(QLatin1Char('"'), begin);
    // The end is the closing quote's position, so end - begin is the length of the style text
    // without its quotes.
    return end < 0 ? std::pair<qsizetype, qsizetype>{-1, -1} : std::pair{begin, end};
}

// The number after "name:" up to "px" in a style text, and where it stands.
struct StyleValue {
    // A begin of -1 means the name or its "px" was not found. When begin is set and value is -1,
    // the place exists but holds no whole number.
    qsizetype begin = -1;  // first digit
    qsizetype end = -1;    // "px"
    int value = -1;
};
// In "width:1920px;height:1275px;" the name "height" is found at 13, so the value begins at 20,
// ends at 24 and reads 1275. The first match of the name counts.
StyleValue styleValue(const QString& style, const QString& name) {
    const QString key = name + QLatin1Char(':');
    const qsizetype at = style.indexOf(key);
    if (at < 0) {
        return {};
    }
    const qsizetype begin = at + key.size();
    const qsizetype end = style.indexOf(QStringLiteral("px"), begin);
    if (end < 0) {
        return {};
    }
    bool ok = false;
    // toInt gives 0 on failure, which would look like a real size; ok tells the two apart and
    // turns a failure into -1.
    const int value = style.mid(begin, end - begin).trimmed().toInt(&ok);
    return {begin, end, ok ? value : -1};
}

// Only the text between the colon and "px" is exchanged, so the unit and the other declarations
// stay. A style without the name comes back unchanged, and a value that is not a number is still
// overwritten.
QString withStyleValue(QString style, const QString& name, int value) {
    const StyleValue current = styleValue(style, name);
    if (current.begin < 0) {
        return style;
    }
    return style.replace(current.begin, current.end - current.begin, QString::number(value));
}

}  // namespace

// The sizes are starting values that fitted later overwrites. They have to be in the style all the
// same, since fitted replaces a number but does not add one.
QString templatePage(Template kind) {
    switch (kind) {
        case Template::FullBar:
            return page(1920, 1275, kFullBarOption);
        case Template::SimpleBar:
            return page(920, 275, kSimpleBarOption);
        case Template::Line:
            return page(920, 500, kLineOption);
        case Template::CategoryStack:
            return page(920, 475, kCategoryStackOption);
        case Template::Pie:
            return page(826, 512, kPieOption);
    }
    // Reached only for a value outside the enumeration; replaceMarkers then returns an empty text
    // too.
    return {};
}

// valueArray and sliceList write their numbers through here, so an infinite or undefined amount
// spoils one value and not the whole script.
QString numberText(double value) {
    return std::isfinite(value) ? amountText(value) : QStringLiteral("0");
}

QString escapedForScript(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                escaped += QStringLiteral("\\\\");
                break;
            case u'\'':
                escaped += QStringLiteral("\\'");
                break;
            case u'\r':
                escaped += QStringLiteral("\\r");
                break;
            case u'\n':
                escaped += QStringLiteral("\\n");
                break;
            // U+2028 and U+2029 count as line ends in JavaScript before ES2019 and would break a
            // quoted string there.
            case 0x2028:
                escaped += QStringLiteral("\\u2028");
                break;
            case 0x2029:
                escaped += QStringLiteral("\\u2029");
                break;
            // The HTML parser looks for the closing script tag before JavaScript sees any quotes,
            // so quoting alone would not protect the page.
            case u'<':
                escaped += QStringLiteral("\\u003C");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// An empty list gives "[]", which is still a valid array. The stacked chart's legend is written
// with this function as well as the axis labels.
QString labelArray(const QStringList& labels) {
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
        }
        text += QLatin1Char('\'') + escapedForScript(labels[i]) + QLatin1Char('\'');
    }
    return text + QLatin1Char(']');
}

// The values keep the order of the list, and ECharts matches them to the axis labels by position.
QString valueArray(const QList<double>& values) {
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
        }
        text += numberText(values[i]);
    }
    return text + QLatin1Char(']');
}

// The comma after each series takes the place of the one inside kCategorySeriesMarker; JavaScript
// allows it after the last element of an array.
QString categorySeriesList(const QList<CategorySeries>& series) {
    QString text;
    for (const CategorySeries& one : series) {
        text += QStringLiteral("{name: '") + escapedForScript(one.name) +
                QStringLiteral(
                    "',type: 'line',stack: 'Total',areaStyle: {},emphasis: {focus: 'series'},"
                    "data: ") +
                valueArray(one.values) + QStringLiteral("},");
    }
    return text;
}

// The template's sample comma is part of kSlicesMarker and goes with it, so commas stand only
// between slices here: two slices give "{…},{…}" inside the template's brackets.
QString sliceList(const QList<Slice>& slices) {
    QString text;
    for (qsizetype i = 0; i < slices.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
        }
        text += QStringLiteral("{value:") + numberText(slices[i].value) +
                QStringLiteral(",name:'") + escapedForScript(slices[i].name) + QStringLiteral("'}");
    }
    return text;
}

// Text is copied from the page to the result and searched only in the page. With A replaced by B
// and B by 1, "xAyBz" becomes "xBy1z": the inserted B is not replaced again. Two successive
// replace calls would give "x1y1z".
QString replaceMarkers(const QString& page, const QList<Replacement>& replacements) {
    QString result;
    result.reserve(page.size());
    qsizetype at = 0;
    while (at < page.size()) {
        // The earliest marker from here on; at equal positions the first listed.
        qsizetype found = -1;
        // Points into the caller's list, which stays unchanged during the pass, so no text is
        // copied until the earliest marker is known.
        const Replacement* which = nullptr;
        for (const Replacement& replacement : replacements) {
            // An empty marker would match at the current position each time without moving
            // forward, and the loop would not end.
            if (replacement.marker.isEmpty()) {
                continue;
            }
            const qsizetype position = page.indexOf(replacement.marker, at);
            if (position >= 0 && (found < 0 || position < found)) {
                found = position;
                which = &replacement;
            }
        }
        // No marker is left, so the rest of the page is copied as it stands.
        if (which == nullptr) {
            result += QStringView(page).mid(at);
            break;
        }
        result += QStringView(page).mid(at, found - at);
        result += which->text;
        // Counts in the page and not in the result, so the length of the inserted text plays no
        // part.
        at = found + which->marker.size();
    }
    return result;
}

// Each list needs one value per label in the same order; their lengths are not compared here.
QString timeChartPage(Template kind, const QStringList& labels, const QList<double>& income,
                      const QList<double>& expense, const QList<double>& balance) {
    return replaceMarkers(templatePage(kind), {{kLabelsMarker, labelArray(labels)},
                                               {kIncomeMarker, valueArray(income)},
                                               {kExpenseMarker, valueArray(expense)},
                                               {kBalanceMarker, valueArray(balance)}});
}

QString categoryStackPage(const QStringList& labels, const QList<CategorySeries>& series) {
    // Legend and series take their names from the same list, because ECharts ties a legend entry
    // to its series by name.
    QStringList names;
    names.reserve(series.size());
    for (const CategorySeries& one : series) {
        names.append(one.name);
    }
    return replaceMarkers(templatePage(Template::CategoryStack),
                          {{kCategoryNamesMarker, labelArray(names)},
                           {kCategorySeriesMarker, categorySeriesList(series)},
                           {kLabelsMarker, labelArray(labels)}});
}

// The marker stands between quotes that belong to the template, so the amount kind is escaped but
// not quoted again.
QString piePage(const QList<Slice>& slices, const QString& amountKind) {
    return replaceMarkers(
        templatePage(Template::Pie),
        {{kSlicesMarker, sliceList(slices)}, {kSeriesNameMarker, escapedForScript(amountKind)}});
}

// Takes the style text out, changes both numbers in it and puts it back, then sets the overflow
// rule. It works from what the page holds now, so calling it again with another size or scroll
// setting gives the same page as fitting once.
QString fitted(const QString& page, int width, int height, bool scrollSideways) {
    const auto [begin, end] = chartStyleSpan(page);
    if (begin < 0) {
        return page;
    }
    QString style = page.mid(begin, end - begin);
    style = withStyleValue(style, QStringLiteral("width"), width);
    // A height of 475 becomes 458 when the page scrolls sideways. The lower bound keeps an area of
    // less than 17 pixels from giving a negative size.
    style = withStyleValue(style, QStringLiteral("height"),
                           scrollSideways ? std::max(0, height - kScrollBarReserve) : height);
    QString result = page;
    // This may change the page's length, but only from begin onwards, so begin is still right for
    // the comparison with the style element's position below.
    result.replace(begin, end - begin, style);

    // The overflow rule is the first rule of the style element, which stands before the chart
    // element and every generated text.
    const qsizetype styleAt = result.indexOf(kStyleElement);
    if (styleAt >= 0 && styleAt < begin) {
        const qsizetype ruleAt = styleAt + kStyleElement.size();
        // The two forms are told apart by what follows the style tag, so slashes are added only to
        // an active rule and do not pile up when fitting is repeated.
        const bool off = QStringView(result).mid(ruleAt).startsWith(kRuleOff + kOverflowRule);
        const bool on = !off && QStringView(result).mid(ruleAt).startsWith(kOverflowRule);
        if (scrollSideways && on) {
            // CSS has no "//" comment: the slashes make the selector invalid, and the browser
            // drops this one rule but keeps the overflow-y rule after it.
            result.insert(ruleAt, kRuleOff);
        } else if (!scrollSideways && off) {
            result.remove(ruleAt, kRuleOff.size());
        }
    }
    return result;
}

// Gives the numbers written in the page. After fitting to a height of 475 with sideways scrolling,
// the height read here is 458.
Size chartSize(const QString& page) {
    const auto [begin, end] = chartStyleSpan(page);
    if (begin < 0) {
        return {};
    }
    const QString style = page.mid(begin, end - begin);
    return {styleValue(style, QStringLiteral("width")).value,
            styleValue(style, QStringLiteral("height")).value};
}

}  // namespace ChartPages
