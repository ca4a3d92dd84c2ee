#pragma once

#include <QString>
#include <QStringList>

#include <stop_token>

#include "core/charts/ChartPages.h"
#include "core/charts/ComparisonAggregation.h"

class Database;

// One drawing of the comparison chart, made off the window thread: the table's rows for the
// filter (for "全部" every category of the category list file, read now, then every other
// category of the period's records, the blank row and "合计"), the period's sums of the ledger, and
// the chart page of the chosen kind (the stacked page for CategoryStack, the time chart of income,
// expense and balance otherwise). The monthly view of one category has that category's budget
// line (BudgetLine) when a month of the year has a budget for it.
namespace ComparisonDrawing {

struct Drawing {
    QStringList rows;  // the table's rows for the filter
    ComparisonAggregation::Result result;
    QString page;
};

// The request's rows are replaced by the filter's rows. A stop leaves the result not completed.
Drawing draw(Database& db, const QString& dataDir, ComparisonAggregation::Request request,
             ChartPages::Template kind, std::stop_token stop = {});

}  // namespace ComparisonDrawing
