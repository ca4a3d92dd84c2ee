/*
 * Translates a click on a chart or a table cell into the filter that lists the records behind it.
 * parse() reads the click from a page message; comparisonAsk() and cellAsk() resolve it for the
 * comparison chart and its table, itemAsk() for the item chart. Time ranges of single buckets come
 * from bucketDays(), which takes the bucket count and outer limits from ComparisonAggregation. A
 * click that matches no bucket, row or name gives nullopt.
 */
#include "core/charts/ChartClicks.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ChartClicks {

namespace {

QString dayStart(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString dayEnd(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

// Every record of a bucket (from 0) of the request's period: its days within the period;
// nullopt for a bucket outside the period.
std::optional<RecordsAsk> bucketDays(const ComparisonAggregation::Request& request, int index) {
    using ComparisonAggregation::Period;
    const ComparisonAggregation::Buckets buckets = ComparisonAggregation::buckets(
        request.period, request.year, request.month, request.yearCount, request.currentYear);
    const int bucketCount = static_cast<int>(buckets.labels.size());
    // This check must come before the switch, which turns the index straight into a day, month,
    // quarter or year.
    if (index < 0 || index >= bucketCount) {
        return std::nullopt;
    }
    QDate first;
    QDate last;
    switch (request.period) {
        case Period::Day:
            first = last = QDate(request.year, request.month, index + 1);
            break;
        case Period::Month:
            first = QDate(request.year, index + 1, 1);
            // Stepping to the next month and back a day finds the month's length: for February
            // 2024 it goes to March 1 and back to February 29.
            last = first.addMonths(1).addDays(-1);
            break;
        case Period::Quarter:
            // Index 1 gives month 4, so the range runs from April 1 to June 30.
            first = QDate(request.year, index * 3 + 1, 1);
            last = first.addMonths(3).addDays(-1);
            break;
        case Period::Year: {
            // The last bucket is the current year. With currentYear 2024 and 5 buckets, index 0 is
            // 2020 and index 4 is 2024.
            const int year = request.currentYear - bucketCount + 1 + index;
            first = QDate(year, 1, 1);
            last = QDate(year, 12, 31);
            break;
        }
    }
    // The texts compare as the date-times they write.
    return RecordsAsk{RecordsAsk::Field::AnyCategory,
                      {},
                      std::max(dayStart(first), buckets.from),
                      std::min(dayEnd(last), buckets.to)};
}

}  // namespace

// The prefix separates clicks from other messages, and the rest must be a JSON object with a
// numeric index. A missing series or name becomes an empty string. An index that is not a whole
// number becomes -1, which the functions taking a Click reject.
std::optional<Click> parse(const QString& message) {
    if (!message.startsWith(kMessagePrefix)) {
        return std::nullopt;
    }
    const QJsonDocument document =
        QJsonDocument::fromJson(QStringView(message).mid(kMessagePrefix.size()).toUtf8());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue index = object.value(QStringLiteral("index"));
    if (!index.isDouble()) {
        return std::nullopt;
    }
    return Click{object.value(QStringLiteral("series")).toString(),
                 object.value(QStringLiteral("name")).toString(), index.toInt(-1)};
}

std::optional<RecordsAsk> comparisonAsk(const ComparisonAggregation::Request& request, bool stacked,
                                        const Click& click) {
    // Done before the row lookup, so an index outside the period is refused for stacked and plain
    // charts alike.
    const std::optional<RecordsAsk> days = bucketDays(request, click.index);
    if (!days) {
        return std::nullopt;
    }
    // A stacked series is a table row: its records are that row's cell of the bucket (the single
    // row "全部" holds every record).
    if (const qsizetype row = request.rows.indexOf(click.series); stacked && row >= 0) {
        // Table columns count from 1 for the buckets, so bucket 0 is column 1.
        return cellAsk(request, static_cast<int>(row), click.index + 1);
    }
    RecordsAsk ask = *days;
    // A stacked series that is no table row is taken as a category name. In a plain chart the
    // series says nothing about the category, so the request's filter decides, and without one the
    // records of every category in the bucket are asked for.
    if (stacked) {
        ask.field = RecordsAsk::Field::Category;
        ask.name = click.series;
    } else if (request.filter != ComparisonAggregation::kAllCategories &&
               !request.filter.isEmpty()) {
        ask.field = RecordsAsk::Field::Category;
        ask.name = request.filter;
    }
    return ask;
}

std::optional<RecordsAsk> cellAsk(const ComparisonAggregation::Request& request, int row,
                                  int column) {
    using ComparisonAggregation::kAllCategories;
    using ComparisonAggregation::kTotalRowName;
    const QStringList& rows = request.rows;
    if (row < 0 || row >= rows.size()) {
        return std::nullopt;
    }
    const ComparisonAggregation::Buckets buckets = ComparisonAggregation::buckets(
        request.period, request.year, request.month, request.yearCount, request.currentYear);
    const int bucketCount = static_cast<int>(buckets.labels.size());
    std::optional<RecordsAsk> ask;
    // Column 0 and the column two past the last bucket stand for the whole period. With 12
    // buckets, columns 1 to 12 are single buckets, 14 is the whole period again, and 13 falls
    // through both branches and gives nullopt.
    if (column == 0 || column == bucketCount + 2) {
        ask = RecordsAsk{RecordsAsk::Field::AnyCategory, {}, buckets.from, buckets.to};
    } else if (column >= 1 && column <= bucketCount) {
        ask = bucketDays(request, column - 1);
    }
    if (!ask) {
        return std::nullopt;
    }
    // The rows as the sums fill them: only the single row "全部" takes every record; the totals
    // row after the blank row sums every category row; any other row takes the records of its
    // category unless an earlier row of the same name took them.
    const bool all = request.filter == kAllCategories;
    const qsizetype last = rows.size() - 1;
    const bool allRow = all && rows.size() == 1 && rows.first() == kAllCategories;
    // The name alone does not make a totals row: it must also be the last row, follow a blank one
    // and belong to an unfiltered request. A category that happens to carry that name elsewhere is
    // still asked for as a category.
    const bool totalsRow =
        all && row == last && last >= 1 && rows[last] == kTotalRowName && rows[last - 1].isEmpty();
    if (allRow || totalsRow) {
        return ask;
    }
    // indexOf() finds the first row of that name, so a repeated name gives nullopt here instead of
    // listing the first row's records again.
    if (rows.indexOf(rows[row]) < row) {
        return std::nullopt;
    }
    ask->field = RecordsAsk::Field::Category;
    ask->name = rows[row];
    return ask;
}

// The grouping decides which record field the clicked name is matched against, and the range is
// the request's own. The index is just checked for being valid; the name alone picks the slice.
std::optional<RecordsAsk> itemAsk(const ItemSlices::Request& request, const Click& click) {
    if (click.name.isEmpty() || click.index < 0) {
        return std::nullopt;
    }
    RecordsAsk ask;
    switch (request.grouping) {
        case ItemSlices::Grouping::Category:
            ask.field = RecordsAsk::Field::Category;
            break;
        case ItemSlices::Grouping::Account:
            ask.field = RecordsAsk::Field::Account;
            break;
        case ItemSlices::Grouping::Handler:
            ask.field = RecordsAsk::Field::Handler;
            break;
    }
    // The slice for records without a name shows a display label, so it is turned back into the
    // empty name.
    ask.name = click.name == ItemSlices::kUnknownName ? QString() : click.name;
    ask.from = request.from;
    ask.to = request.to;
    return ask;
}

}  // namespace ChartClicks
