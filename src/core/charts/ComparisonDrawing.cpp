/*
 * Runs one chart drawing from start to end on the caller's thread: it picks the table rows, sums
 * the ledger into them, and builds a page from the sums. Each step uses what the one before it
 * produced, so the order is fixed. The stop token reaches only the summing step.
 */
#include "core/charts/ComparisonDrawing.h"

#include "core/charts/BudgetLine.h"
#include "core/records/ChoiceListFiles.h"

namespace ComparisonDrawing {

Drawing draw(Database& db, const QString& dataDir, ComparisonAggregation::Request request,
             ChartPages::Template kind, std::stop_token stop) {
    QStringList categories;
    QStringList stored;
    // With a single category both lists stay empty, and tableRows works from the filter alone.
    if (request.filter == ComparisonAggregation::kAllCategories) {
        categories = ChoiceListFiles::listItems(
            ChoiceListFiles::readListText(dataDir, ChoiceListFiles::kCategories).text);
        // A failed read leaves the extra rows out; the sums below then report the failure.
        stored = ComparisonAggregation::storedCategories(db, request).value_or(QStringList());
    }
    // Must come before aggregate, which matches records to cells by these row names.
    request.rows = ComparisonAggregation::tableRows(request.filter, categories, stored);
    Drawing drawing;
    drawing.rows = request.rows;
    drawing.result = ComparisonAggregation::aggregate(db, request, stop);
    const ComparisonAggregation::Result& r = drawing.result;
    // A page is built even from an uncompleted result, so callers have to look at
    // result.completed.
    drawing.page =
        kind == ChartPages::Template::CategoryStack
            ? ChartPages::categoryStackPage(
                  r.buckets.labels, ComparisonAggregation::stackSeries(request.rows, r.cells))
            : ChartPages::timeChartPage(kind, r.buckets.labels, r.income, r.expense, r.balance);
    // The monthly view of one category shows that category's budget of each month.
    if (kind != ChartPages::Template::CategoryStack &&
        request.period == ComparisonAggregation::Period::Month &&
        request.filter != ComparisonAggregation::kAllCategories && r.completed) {
        drawing.page = BudgetLine::withBudgetLine(
            drawing.page,
            BudgetLine::monthlyBudgets(db, request.userId, request.filter, request.year));
    }
    return drawing;
}

}  // namespace ComparisonDrawing
