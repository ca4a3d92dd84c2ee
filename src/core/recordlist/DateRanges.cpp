/*
 * Turns a quick range or a date search into the time bounds, mode and day count of a record
 * filter, and returns the status text that describes it. Quick ranges take their bounds from the
 * given moment, either as whole days or as a span ending at that moment. The search takes both
 * bounds from its arguments and extends the current status when a keyword search is active.
 * Nothing is loaded here, and the two mode lookups only translate a stored code into a range for
 * applyRange.
 */
#include "core/recordlist/DateRanges.h"

#include <QDate>
#include <QTime>

#include <cmath>

#include "core/text/TextFormats.h"

namespace {

QString dayStart(const QDate& day) {
    return dateText(day) + QStringLiteral(" 00:00:00");
}
QString dayEnd(const QDate& day) {
    return dateText(day) + QStringLiteral(" 23:59:59");
}

// Keyword and keywordActive stay as they were; the join is emptied, so one left by an earlier date
// search does not carry over.
void setTimeRange(RecordFilter& filter, const QString& from, const QString& to, int dayCount) {
    filter.mode = QStringLiteral("time");
    filter.join.clear();
    filter.dateFrom = from;
    filter.dateTo = to;
    filter.dayCount = dayCount;
}

}  // namespace

namespace DateRanges {

FilterStatus applyRange(QuickRange range, const QDateTime& now, RecordFilter& filter) {
    const QDate today = now.date();
    switch (range) {
        case QuickRange::AllRecords:
            // Only mode, keyword and day count are reset. The old date bounds stay in the filter,
            // so they mean something only while mode is "time".
            filter.mode.clear();
            filter.keyword.clear();
            filter.dayCount = 0;
            return {QStringLiteral("所有记录"), 70};
        case QuickRange::Today:
            setTimeRange(filter, dayStart(today), dayEnd(today), 0);
            return {QStringLiteral("今天的账目"), 80};
        case QuickRange::Yesterday: {
            const QDate day = today.addDays(-1);
            setTimeRange(filter, dayStart(day), dayEnd(day), 0);
            return {QStringLiteral("昨天的账目"), 80};
        }
        case QuickRange::Last7Days:
            // These bounds keep the clock time instead of widening to whole days: at 15:00 the
            // range starts at 15:00 seven days earlier.
            setTimeRange(filter, dateTimeText(now.addDays(-7)), dateTimeText(now), 7);
            return {QStringLiteral("最近7天的账目"), 110};
        case QuickRange::Last30Days:
            setTimeRange(filter, dateTimeText(now.addDays(-30)), dateTimeText(now), 30);
            return {QStringLiteral("最近30天的账目"), 120};
        case QuickRange::ThisMonth:
            // The day of the month is also the number of days so far: on 15 March the range runs
            // from the 1st to the end of the 15th and counts 15.
            setTimeRange(filter, dayStart(QDate(today.year(), today.month(), 1)), dayEnd(today),
                         today.day());
            return {QStringLiteral("本月的账目"), 80};
        case QuickRange::LastMonth: {
            // Only year and month take part, so the result never depends on today's day.
            const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
            // For any day in March of a common year, first is 1 February and days is 28, so the
            // range ends on 28 February at 23:59:59. From January, addMonths steps back into
            // December of the previous year.
            const int days = first.daysInMonth();
            setTimeRange(filter, dayStart(first), dayEnd(first.addDays(days - 1)), days);
            return {QStringLiteral("上月的账目"), 80};
        }
    }
    return {};
}

std::optional<QuickRange> rangeForLoadMode(const QString& value) {
    if (value == QLatin1String("a"))
        return QuickRange::AllRecords;
    if (value == QLatin1String("b"))
        return QuickRange::Today;
    if (value == QLatin1String("c"))
        return QuickRange::Yesterday;
    if (value == QLatin1String("d"))
        return QuickRange::ThisMonth;
    return std::nullopt;
}

// Codes must match exactly, including case, and the single letters of rangeForLoadMode give
// nullopt here.
std::optional<QuickRange> rangeForReloadMode(const QString& value) {
    if (value == QLatin1String("aa"))
        return QuickRange::AllRecords;
    if (value == QLatin1String("bb"))
        return QuickRange::Today;
    if (value == QLatin1String("cc"))
        return QuickRange::Yesterday;
    if (value == QLatin1String("dd"))
        return QuickRange::ThisMonth;
    return std::nullopt;
}

FilterStatus searchByDate(RecordFilter& filter, const QString& joinText, const QDateTime& from,
                          const QDateTime& to, const QString& currentStatus) {
    filter.mode = QStringLiteral("time");
    filter.join =
        joinText == QStringLiteral("并且") ? QStringLiteral("并且") : QStringLiteral("或者");
    filter.dateFrom = dateTimeText(from);
    filter.dateTo = dateTimeText(to);
    filter.dayCount = dayCountBetween(from, to);
    // The active keyword affects only the wording, as the filter fields are already set. Cutting
    // the closing words off the current status lets the date condition follow the keyword
    // condition, with one closing phrase at the end.
    if (filter.keywordActive) {
        QString text = currentStatus;
        text.remove(QStringLiteral("的筛选"));
        return {text + joinText + QStringLiteral(" 记账时间从 ") + filter.dateFrom +
                    QStringLiteral(" 到 ") + filter.dateTo + QStringLiteral(" 的筛选"),
                650};
    }
    return {QStringLiteral("根据记账时间从 ") + filter.dateFrom + QStringLiteral(" 到 ") +
                filter.dateTo + QStringLiteral(" 的筛选"),
            400};
}

int dayCountBetween(const QDateTime& from, const QDateTime& to) {
    // Wall-clock difference: both ends read as the same zone, so a daylight-saving change
    // between them cannot shift the count.
    const QDateTime a(from.date(),
                      QTime(from.time().hour(), from.time().minute(), from.time().second()),
                      Qt::UTC);
    const QDateTime b(to.date(), QTime(to.time().hour(), to.time().minute(), to.time().second()),
                      Qt::UTC);
    const double days = static_cast<double>(a.secsTo(b)) / 86400.0;
    // From the 1st at 00:00:00 to the 3rd at 23:59:59 is just under 3 days, so adding one and
    // truncating gives 3. Equal ends give 1, and an end two days before the start gives -1.
    return static_cast<int>(std::trunc(days + 1.0));
}

}  // namespace DateRanges
