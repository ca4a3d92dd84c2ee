/*
 * Looks up one category's budget for the twelve months of a year and adds it as a line to a
 * finished chart page. monthlyBudgets() supplies the values in month order, and withBudgetLine()
 * writes them into a script that extends the page's own chart.
 */
#include "core/charts/BudgetLine.h"

#include <QStringList>

#include <algorithm>

#include "core/budget/BudgetStore.h"
#include "core/charts/ChartPages.h"

namespace BudgetLine {

namespace {

constexpr int kMonths = 12;
const QString kPageEnd = QStringLiteral("</script>\n</body>");

}  // namespace

QList<std::optional<double>> monthlyBudgets(Database& db, int userId, const QString& category,
                                            int year) {
    QList<std::optional<double>> budgets;
    if (!BudgetStore::exists(db)) {
        return budgets;
    }
    for (int month = 1; month <= kMonths; ++month) {
        // Zero padding matters because the key is matched as text: month 5 must read "2024-05".
        const QString key = QStringLiteral("%1-%2")
                                .arg(year, 4, 10, QLatin1Char('0'))
                                .arg(month, 2, 10, QLatin1Char('0'));
        const std::optional<BudgetStore::MonthPlan> plan = BudgetStore::monthPlan(db, userId, key);
        if (!plan) {
            // One failed month discards the list, so a read error is not drawn as months without a
            // budget.
            return {};
        }
        const auto it = plan->categories.constFind(category);
        budgets.append(it != plan->categories.cend() ? std::optional<double>(double(*it) / 100)
                                                     : std::nullopt);
    }
    return budgets;
}

QString withBudgetLine(const QString& page, const QList<std::optional<double>>& budgets) {
    const bool any = std::any_of(budgets.begin(), budgets.end(),
                                 [](const std::optional<double>& b) { return b.has_value(); });
    // The script goes just before the closing tag of the page's last script, where its chart and
    // option variables already exist. A page without this exact ending is returned unchanged.
    const qsizetype end = page.lastIndexOf(kPageEnd);
    if (!any || end < 0) {
        return page;
    }
    QStringList values;
    for (const std::optional<double>& budget : budgets) {
        // ECharts takes '-' as an empty value, which keeps the later months in their places and
        // leaves a gap instead of a 0.
        values << (budget ? ChartPages::numberText(*budget) : QStringLiteral("'-'"));
    }
    // concat() builds new lists that keep the page's own series and legend entries. The name and
    // the values are filled in by one arg() call, so a percent sign in either is not taken for a
    // placeholder.
    const QString name = ChartPages::escapedForScript(kSeriesName);
    const QString script =
        QStringLiteral(
            "chart.setOption({legend: {data: (option.legend.data || []).concat(['%1'])}, "
            "series: option.series.concat([{name: '%1', type: 'line', step: 'middle', "
            "symbol: 'none', itemStyle: {color: '#1565c0'}, lineStyle: {type: 'dashed', "
            "width: 2, color: '#1565c0'}, label: {show: false}, data: [%2]}])});\n")
            .arg(name, values.join(QStringLiteral(", ")));
    QString result = page;
    result.insert(end, script);
    return result;
}

}  // namespace BudgetLine
