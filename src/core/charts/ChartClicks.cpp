#include "core/charts/ChartClicks.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>

namespace ChartClicks {

namespace {

QString dayStart(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString dayEnd(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

}  // namespace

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
    using ComparisonAggregation::Period;
    const int bucketCount =
        static_cast<int>(ComparisonAggregation::buckets(request.period, request.year, request.month,
                                                        request.yearCount, request.currentYear)
                             .labels.size());
    if (click.index < 0 || click.index >= bucketCount) {
        return std::nullopt;
    }
    QDate first;
    QDate last;
    switch (request.period) {
        case Period::Day:
            first = last = QDate(request.year, request.month, click.index + 1);
            break;
        case Period::Month:
            first = QDate(request.year, click.index + 1, 1);
            last = first.addMonths(1).addDays(-1);
            break;
        case Period::Quarter:
            first = QDate(request.year, click.index * 3 + 1, 1);
            last = first.addMonths(3).addDays(-1);
            break;
        case Period::Year: {
            const int year = request.currentYear - bucketCount + 1 + click.index;
            first = QDate(year, 1, 1);
            last = QDate(year, 12, 31);
            break;
        }
    }
    RecordsAsk ask;
    ask.from = dayStart(first);
    ask.to = dayEnd(last);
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
    ask.name = click.name == ItemSlices::kUnknownName ? QString() : click.name;
    ask.from = request.from;
    ask.to = request.to;
    return ask;
}

}  // namespace ChartClicks
