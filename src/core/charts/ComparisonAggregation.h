#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

#include "core/charts/ChartPages.h"

class Database;

// The income/expense comparison: one ledger's records summed per period bucket (the days of a
// month, the months or quarters of a year, or a run of years), as the chart's three series and
// as the value table's cells (the net amount of each category row per bucket), with the table's
// totals. No widgets: the window runs it on a worker and shows what comes back.
namespace ComparisonAggregation {

enum class Period { Day, Month, Quarter, Year };

// The category filter that shows every category.
inline const QString kAllCategories = QStringLiteral("全部");
// The last row of the table of every category.
inline const QString kTotalRowName = QStringLiteral("合计");

// The buckets of a period: their labels (also the table's column titles) and the width of
// their table columns.
struct Buckets {
    QStringList labels;
    int columnWidth = 0;
    // The first and last date-time text read (the bucket years' whole span for years).
    QString from;
    QString to;
};
// year and month choose the days of a month (month 1 … 12) and the year of months and quarters;
// yearCount (1 … 10) the years ending with currentYear.
Buckets buckets(Period period, int year, int month, int yearCount, int currentYear);

// What the period selectors offer: the years Y−5 … Y (Y = today's year, 2018 when the clock says
// a year before 2000) with Y chosen, or for a run of years the counts 1 … 10 with 5 chosen; the
// month box only for the days of a month, with today's month chosen.
struct Selectors {
    QStringList years;
    QString year;
    bool showMonth = false;
    QStringList months;
    QString month;
};
Selectors selectors(Period period, const QDate& today);

// The table rows for a category filter: the filter's own row for one category; for every
// category the non-empty lines of the category list, then each of the stored categories (the
// non-empty names of the period's records, see storedCategories) that the list does not hold,
// a row with an empty name and the row "合计"; or the single row "全部" when neither gives one.
QStringList tableRows(const QString& filter, const QStringList& categories,
                      const QStringList& stored = {});

// How many rows of a table are category rows (the rows that the totals sum): all rows for one
// category; for every category all but the blank row and "合计" (negative for the single row
// "全部", which has no totals).
int categoryRowCount(const QString& filter, int rowCount);

struct Request {
    int userId = 0;
    Period period = Period::Day;
    int year = 0;
    int month = 1;
    int yearCount = 5;
    int currentYear = 0;
    QString filter = kAllCategories;
    QStringList rows;  // the table's rows, in order
};

struct Result {
    Buckets buckets;
    // One value per bucket over every record read, whatever its category.
    QList<double> income;
    QList<double> expense;
    QList<double> balance;  // income − expense
    // rows × buckets: the net amount (income − expense) of the records that landed in the cell;
    // nullopt where none did.
    QList<QList<std::optional<double>>> cells;
    bool completed = false;  // false when the query failed or a stop was requested
};

// The distinct categories, exactly as stored, of the request's user's records in the period of
// the request, in the stored text's order; nullopt when the query failed.
std::optional<QStringList> storedCategories(Database& db, const Request& request);

// Reads the records of the period (and of the filter's category unless it is "全部" or empty)
// and sums them. A record lands in the first row whose name is its category, or in the single
// row "全部" while the filter is "全部"; a record that matches no row counts in the series only.
// The totals row "合计" is not a category and takes no record.
Result aggregate(Database& db, const Request& request, std::stop_token stop = {});

// The series of the stacked chart: one per table row from the first down to, and not including,
// the first row with an empty name (so neither the blank row nor "合计" takes part), each with
// the row's cells, an empty cell counting as 0.
QList<ChartPages::CategorySeries> stackSeries(const QStringList& rows,
                                              const QList<QList<std::optional<double>>>& cells);

struct Totals {
    // One per category row: the sum of its cells when above 0.0000001, else nullopt.
    QList<std::optional<double>> rowTotals;
    // For the totals row, one per column after the row names (the buckets, the blank column and
    // "合计"): the column's sum over the category rows when above 0.0000001, else nullopt. Empty
    // when the table has no totals row.
    QList<std::optional<double>> columnTotals;
};
// The totals of a table whose first categoryRows rows are category rows (see categoryRowCount);
// rowCount is the table's whole row count.
Totals totals(const QList<QList<std::optional<double>>>& cells, int categoryRows, int rowCount);

// Whether "隐藏空列" hides a bucket column whose value in the table's last row is this (empty =
// nullopt): the value as the cell shows it (13 significant digits), truncated toward zero, is 0.
bool isEmptyColumn(std::optional<double> lastRowValue);

}  // namespace ComparisonAggregation
