/*
 * Groups stored records into time buckets and categories for the comparison chart and its value
 * table. buckets turns a period into labels and a date range; storedCategories reads the category
 * names in that range, in the form tableRows takes to lay out the rows. aggregate needs those rows
 * in request.rows, then reads the range once and fills income, expense and the net amount of each
 * cell. stackSeries and totals work on the finished cells without the database. The row order made
 * by tableRows, with the blank row and then 合计 at the end, is a rule that the other functions
 * depend on.
 */
#include "core/charts/ComparisonAggregation.h"

#include <QDate>
#include <QMutexLocker>

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/store/Database.h"
#include "core/store/Statement.h"
#include "core/text/TextFormats.h"

namespace ComparisonAggregation {

namespace {

constexpr int kDayColumnWidth = 60;
constexpr int kMonthColumnWidth = 100;
constexpr int kQuarterColumnWidth = 170;
// The years share this width between them.
constexpr int kYearsWidth = 700;
// A stop request is noticed only at each 4096th row, so a query with fewer rows runs to its end.
constexpr int kStopCheckRows = 4096;

// Fixed width with leading zeros makes text order equal time order, which the comparisons with
// addtime in the queries depend on.
QString dayStart(int year, int month, int day) {
    return QString::asprintf("%04d-%02d-%02d 00:00:00", year, month, day);
}

// The queries compare with <=, so the last second of the day belongs to the range.
QString dayEnd(int year, int month, int day) {
    return QString::asprintf("%04d-%02d-%02d 23:59:59", year, month, day);
}

// The two-digit number at text[at], or -1.
int twoDigits(std::string_view text, size_t at) {
    // Texts that are too short or hold no digits give -1, since 0 is a value that "00" can give.
    if (text.size() < at + 2) {
        return -1;
    }
    const char tens = text[at];
    const char ones = text[at + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') {
        return -1;
    }
    return (tens - '0') * 10 + (ones - '0');
}

int fourDigits(std::string_view text) {
    const int high = twoDigits(text, 0);
    const int low = twoDigits(text, 2);
    // The halves are joined as 20 * 100 + 24 = 2024; a bad half makes the whole year -1.
    return high < 0 || low < 0 ? -1 : high * 100 + low;
}

// The bucket (0-based) of a stored date-time text "YYYY-MM-DD HH:MM:SS"; -1 when the text does
// not give one.
int bucketOf(std::string_view addtime, const Request& request, int bucketCount) {
    int bucket = -1;
    switch (request.period) {
        case Period::Day:
            // "2024-03-15 …" has its day at position 8, giving 15 and bucket 14. A missing day
            // gives -2, which the range check at the end turns into -1.
            bucket = twoDigits(addtime, 8) - 1;
            break;
        case Period::Month:
            bucket = twoDigits(addtime, 5) - 1;
            break;
        case Period::Quarter: {
            const int month = twoDigits(addtime, 5);
            // May gives (5 - 1) / 3 = 1, the second quarter. The test for months below 1 is needed
            // because (0 - 1) / 3 is 0 in integer division and would put month "00" into the first
            // quarter.
            bucket = month < 1 ? -1 : (month - 1) / 3;
            break;
        }
        case Period::Year: {
            const int year = fourDigits(addtime);
            // With the current year 2024 and five buckets the first year is 2020, so 2022 lands in
            // bucket 2. The bucket count is used and not request.yearCount, because buckets()
            // limits the number of years.
            bucket = year < 0 ? -1 : year - (request.currentYear - bucketCount + 1);
            break;
        }
    }
    // Callers index lists with the result, so a month 13 or a day beyond the month's length must
    // come out as -1 here.
    return bucket >= 0 && bucket < bucketCount ? bucket : -1;
}

// Together with std::equal_to<> this lets find() look up a string view directly, without building
// a std::string for the lookup.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The row each category's records land in.
class RowFinder {
public:
    RowFinder(const Request& request) {
        const bool all = request.filter == kAllCategories;
        // The totals row is no category: a record named "合计" would otherwise put its amount
        // among the totals.
        qsizetype candidates = request.rows.size();
        // The blank row just before it identifies the totals row. When the filter itself is "合计",
        // that single row stays a candidate and takes its records.
        if (all && !request.rows.isEmpty() && request.rows.last() == kTotalRowName &&
            request.rows.size() >= 2 && request.rows[request.rows.size() - 2].isEmpty()) {
            --candidates;
        }
        // Only the single row "全部" (no category gives a row) takes every record: a stored
        // category of that name among other rows takes its own records only.
        if (all && request.rows.size() == 1 && request.rows.first() == kAllCategories) {
            m_allRow = 0;
        }
        for (qsizetype row = 0; row < candidates; ++row) {
            // try_emplace keeps the first entry, so with a repeated name the records land in the
            // earlier row. The blank row is entered under the empty name.
            m_rows.try_emplace(request.rows[row].toStdString(), static_cast<int>(row));
        }
    }

    // The single row "全部" when there is one, else the first row whose name is the category;
    // -1 for none.
    int find(std::string_view category) const {
        if (m_allRow >= 0) {
            return m_allRow;
        }
        const auto found = m_rows.find(category);
        return found == m_rows.end() ? -1 : found->second;
    }

private:
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> m_rows;
    int m_allRow = -1;
};

}  // namespace

Buckets buckets(Period period, int year, int month, int yearCount, int currentYear) {
    Buckets result;
    switch (period) {
        case Period::Day: {
            // An invalid year or month gives 0 days: there are no labels then, and the range below
            // ends on day 1 so that its text is still well formed.
            const int days = QDate(year, month, 1).daysInMonth();
            for (int day = 1; day <= days; ++day) {
                result.labels.append(QString::number(day) + QStringLiteral("日"));
            }
            result.columnWidth = kDayColumnWidth;
            result.from = dayStart(year, month, 1);
            result.to = dayEnd(year, month, std::max(days, 1));
            break;
        }
        case Period::Month:
            for (int m = 1; m <= 12; ++m) {
                result.labels.append(QString::number(m) + QStringLiteral("月份"));
            }
            result.columnWidth = kMonthColumnWidth;
            result.from = dayStart(year, 1, 1);
            result.to = dayEnd(year, 12, 31);
            break;
        case Period::Quarter:
            for (int q = 1; q <= 4; ++q) {
                result.labels.append(QStringLiteral("第") + QString::number(q) +
                                     QStringLiteral("季度"));
            }
            result.columnWidth = kQuarterColumnWidth;
            result.from = dayStart(year, 1, 1);
            result.to = dayEnd(year, 12, 31);
            break;
        case Period::Year: {
            // The lower limit also keeps the column width below from being divided by zero.
            const int count = std::clamp(yearCount, 1, 10);
            for (int j = 1; j <= count; ++j) {
                // With the current year 2024 and a count of 3 the labels are 2022, 2023 and 2024.
                result.labels.append(QString::number(currentYear - count + j) +
                                     QStringLiteral("年"));
            }
            // Integer division: 5 years get 140 each, 3 years get 233.
            result.columnWidth = kYearsWidth / count;
            result.from = dayStart(currentYear - count + 1, 1, 1);
            result.to = dayEnd(currentYear, 12, 31);
            break;
        }
    }
    return result;
}

Selectors selectors(Period period, const QDate& today) {
    Selectors result;
    // For the year period the list holds how many years to compare and not calendar years; its 1
    // to 10 match the limits in buckets().
    if (period == Period::Year) {
        for (int count = 1; count <= 10; ++count) {
            result.years.append(QString::number(count));
        }
        result.year = QStringLiteral("5");
    } else {
        // A clock before 2000 is wrong; the years then end with 2018.
        const int year = today.year() < 2000 ? 2018 : today.year();
        // Six years with the current one last: 2019 to 2024 when today is in 2024.
        for (int y = year - 5; y <= year; ++y) {
            result.years.append(QString::number(y));
        }
        result.year = QString::number(year);
    }
    if (period == Period::Day) {
        result.showMonth = true;
        for (int m = 1; m <= 12; ++m) {
            result.months.append(QString::number(m));
        }
        result.month = QString::number(today.month());
    }
    return result;
}

QStringList tableRows(const QString& filter, const QStringList& categories,
                      const QStringList& stored) {
    // A chosen category needs neither a blank row nor a totals row.
    if (filter != kAllCategories) {
        return {filter};
    }
    QStringList rows;
    for (const QString& name : categories) {
        if (!name.isEmpty()) {
            rows.append(name);
        }
    }
    // Records of a category the list does not hold (typed by hand or imported) get a row of
    // their own after the list's rows.
    for (const QString& name : stored) {
        // Testing against the rows built so far also drops a name that occurs twice in the stored
        // list.
        if (!name.isEmpty() && !rows.contains(name)) {
            rows.append(name);
        }
    }
    if (rows.isEmpty()) {
        return {kAllCategories};
    }
    // RowFinder recognises the totals row by this blank row before it, and stackSeries stops at
    // the blank row, so the two must stay last and in this order.
    rows.append(QString());
    rows.append(kTotalRowName);
    return rows;
}

int categoryRowCount(const QString& filter, int rowCount) {
    // Takes off the blank row and 合计: 4 rows give 2. The single row "全部" gives -1, for which
    // totals() returns an empty result.
    return filter == kAllCategories ? rowCount - 2 : rowCount;
}

// nullopt means that the query failed; an empty list means that the range holds no named records.
std::optional<QStringList> storedCategories(Database& db, const Request& request) {
    const Buckets span = buckets(request.period, request.year, request.month, request.yearCount,
                                 request.currentYear);
    Statement statement(db,
                        QStringLiteral("SELECT DISTINCT lb FROM main_brov WHERE addtime >= ? AND "
                                       "addtime <= ? AND userid = ? ORDER BY lb"),
                        {span.from, span.to, request.userId});
    if (!statement.isValid()) {
        return std::nullopt;
    }
    QStringList names;
    {
        QMutexLocker lock(statement.lock());
        while (statement.step()) {
            if (!statement.isNullAt(0)) {
                names.append(statement.textAt(0));
            }
        }
    }
    // A failure part way leaves an incomplete list, which is thrown away so that no category goes
    // missing unnoticed.
    if (statement.failed()) {
        return std::nullopt;
    }
    return names;
}

Result aggregate(Database& db, const Request& request, std::stop_token stop) {
    Result result;
    result.buckets = buckets(request.period, request.year, request.month, request.yearCount,
                             request.currentYear);
    const int bucketCount = static_cast<int>(result.buckets.labels.size());
    result.income.fill(0.0, bucketCount);
    result.expense.fill(0.0, bucketCount);
    // Cells start without a value, so a cell that no record reached differs from one whose records
    // add up to 0.
    result.cells.fill(QList<std::optional<double>>(bucketCount), request.rows.size());

    const bool oneCategory = request.filter != kAllCategories && !request.filter.isEmpty();
    QString sql = QStringLiteral(
        "SELECT addtime, lb, q1, q2 FROM main_brov WHERE addtime >= ? AND addtime <= ? AND "
        "userid = ?");
    QVariantList params{result.buckets.from, result.buckets.to, request.userId};
    // The condition has to go in before ORDER BY, and its value last in the list, to match the
    // order of the question marks.
    if (oneCategory) {
        sql += QStringLiteral(" AND lb = ?");
        params.append(request.filter);
    }
    // The index on addtime gives the records in time order: each cell adds its records' net
    // amounts in that order.
    sql += QStringLiteral(" ORDER BY addtime");

    const RowFinder rows(request);
    {
        Statement statement(db, sql, params);
        if (!statement.isValid()) {
            result.balance = result.income;
            return result;
        }
        // Declared after the statement, so the lock is released before the statement is destroyed,
        // also when a stop request returns from inside the loop.
        QMutexLocker lock(statement.lock());
        int sinceCheck = 0;
        std::string lastCategory;
        int lastRow = -1;
        bool haveLast = false;
        while (statement.step()) {
            if (++sinceCheck == kStopCheckRows) {
                sinceCheck = 0;
                if (stop.stop_requested()) {
                    return result;
                }
                // Other threads' statements on the connection get their turn between batches.
                lock.unlock();
                lock.relock();
            }
            const int bucket = bucketOf(statement.utf8At(0), request, bucketCount);
            if (bucket < 0) {
                continue;
            }
            const double income = statement.realAt(2);
            const double expense = statement.realAt(3);
            // Income and expense are added before the row is looked up, so a record whose category
            // has no row still counts in its bucket.
            result.income[bucket] += income;
            result.expense[bucket] += expense;
            const std::string_view category = statement.utf8At(1);
            // Neighbouring records often share a category, and the lookup is then skipped.
            // haveLast is needed because lastCategory starts empty: a first record without a
            // category would otherwise match it and get row -1 unsearched. The name is copied
            // because the view need not outlive the next step.
            if (!haveLast || category != lastCategory) {
                lastCategory.assign(category);
                lastRow = rows.find(category);
                haveLast = true;
            }
            if (lastRow >= 0) {
                std::optional<double>& cell = result.cells[lastRow][bucket];
                // An income of 100 and then an expense of 30 take an empty cell to 100 and then to
                // 70.
                cell = cell.value_or(0.0) + income - expense;
            }
        }
        if (statement.failed()) {
            result.balance = result.income;
            return result;
        }
    }
    result.balance.reserve(bucketCount);
    for (int b = 0; b < bucketCount; ++b) {
        result.balance.append(result.income[b] - result.expense[b]);
    }
    // Set only here, after all rows were read, so the early returns above do not mark their
    // partial sums as complete.
    result.completed = true;
    return result;
}

QList<ChartPages::CategorySeries> stackSeries(const QStringList& rows,
                                              const QList<QList<std::optional<double>>>& cells) {
    QList<ChartPages::CategorySeries> series;
    // For the rows 餐饮, 交通, blank, 合计 this gives two series: the loop ends at the blank row, and
    // the totals are not stacked on top of their own parts.
    for (qsizetype row = 0; row < rows.size() && !rows[row].isEmpty(); ++row) {
        ChartPages::CategorySeries one{rows[row], {}};
        for (const std::optional<double>& cell : cells.value(row)) {
            // A cell without a value becomes 0, so each value keeps its bucket's position on the
            // axis.
            one.values.append(cell.value_or(0.0));
        }
        series.append(one);
    }
    return series;
}

Totals totals(const QList<QList<std::optional<double>>>& cells, int categoryRows, int rowCount) {
    Totals result;
    if (categoryRows <= 0) {
        return result;
    }
    // The first row's length stands for all rows, so the rows must be equally long, as aggregate()
    // makes them.
    const qsizetype bucketCount = cells.isEmpty() ? 0 : cells.first().size();
    for (int row = 0; row < categoryRows && row < cells.size(); ++row) {
        double sum = 0;
        for (const std::optional<double>& cell : cells[row]) {
            sum += cell.value_or(0.0);
        }
        result.rowTotals.append(sum > 0.0000001 ? std::optional(sum) : std::nullopt);
    }
    // A single filtered row gives 1 + 1 >= 1 and ends here. Two categories in 4 rows give 3 >= 4,
    // which is false, and the column totals follow.
    if (categoryRows + 1 >= rowCount) {
        return result;  // one category: no totals row
    }
    auto shown = [](double sum) { return sum > 0.0000001 ? std::optional(sum) : std::nullopt; };
    for (qsizetype bucket = 0; bucket < bucketCount; ++bucket) {
        double sum = 0;
        for (int row = 0; row < categoryRows && row < cells.size(); ++row) {
            sum += cells[row][bucket].value_or(0.0);
        }
        result.columnTotals.append(shown(sum));
    }
    // Keeps the entries in step with the table's columns after the names: 12 months give 12 sums,
    // this blank and the overall total, 14 in all.
    result.columnTotals.append(std::nullopt);  // the blank column
    double sum = 0;
    for (const std::optional<double>& rowTotal : result.rowTotals) {
        sum += rowTotal.value_or(0.0);
    }
    result.columnTotals.append(shown(sum));
    return result;
}

// A missing value counts as 0, and so as empty. The check looks at the whole part of the number
// that the cell displays.
bool isEmptyColumn(std::optional<double> lastRowValue) {
    // The number as the cell shows it: 0.7 + 0.2 + 0.1 shows as 1, not as the 0.999… it adds to.
    return std::trunc(leadingNumber(amountText(lastRowValue.value_or(0.0)))) == 0.0;
}

}  // namespace ComparisonAggregation
