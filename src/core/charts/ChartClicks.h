#pragma once

#include <QString>

#include <optional>

#include "core/charts/ComparisonAggregation.h"
#include "core/charts/ItemSlices.h"

// From a click on a chart to the records behind it. Every chart page reports a click on a bar,
// a point or a slice as a console message "orlwen-chart-click:" followed by a JSON object
// {series, name, index}; the window turns it into the ask for the records of that bucket or
// slice, which the main window's record list shows.
namespace ChartClicks {

inline const QString kMessagePrefix = QStringLiteral("orlwen-chart-click:");

struct Click {
    QString series;  // the series' name ("收入", a category, the amount kind of the pie)
    QString name;    // the bucket label or the slice name
    int index = -1;  // the bucket or slice, from 0
    bool operator==(const Click&) const = default;
};
// nullopt for a message that is not a click report.
std::optional<Click> parse(const QString& message);

// The records a click asks for: a date-time range (both ends included) and what they are of.
struct RecordsAsk {
    enum class Field { AnyCategory, Category, Account, Handler };
    Field field = Field::AnyCategory;
    // The category, account or handler; the empty name stands for the records without one
    // (empty or missing).
    QString name;
    QString from;
    QString to;
    bool operator==(const RecordsAsk&) const = default;
};

// A click on the comparison chart drawn for the request: the bucket's days, and on the stacked
// chart the clicked series' category (the records of its table row when request.rows holds
// it, see cellAsk); on the bars and lines the request's category filter (any category for
// "全部"). nullopt for a bucket outside the period.
std::optional<RecordsAsk> comparisonAsk(const ComparisonAggregation::Request& request, bool stacked,
                                        const Click& click);

// A click on a cell of the comparison's value table, drawn for the request with request.rows as
// its rows. The columns are those the table shows: 0 the row names, then one per bucket, then the
// blank column and "合计". A bucket's cell asks for the bucket's days, a row's name and its
// "合计" for the whole period. The row asks for the records that land in it: its category (the
// blank row's empty name for the records without one); the single row "全部" and the totals row
// "合计" for any category. nullopt for the blank column, a cell outside the table, and a row whose
// name an earlier row has (its records land there).
std::optional<RecordsAsk> cellAsk(const ComparisonAggregation::Request& request, int row,
                                  int column);

// A click on the pie drawn for the request: its range, and the slice's category, account or
// handler (the slice of unknown names as the empty name). nullopt for a click without a slice
// name.
std::optional<RecordsAsk> itemAsk(const ItemSlices::Request& request, const Click& click);

}  // namespace ChartClicks
