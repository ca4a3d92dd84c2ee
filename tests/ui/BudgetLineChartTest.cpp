/*
 * Runs one test that writes an expense and two monthly budgets into a ledger, has the comparison
 * drawing build its page from them, and loads that page through a probe. The probe returns the
 * chart's option as JSON, so the checks read what the page's script really produced. The same
 * request is drawn with the line and the bar template.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "ChartPageProbe.h"
#include "LoggedInLedger.h"
#include "Screenshot.h"
#include "core/budget/BudgetStore.h"
#include "core/charts/BudgetLine.h"
#include "core/charts/ComparisonDrawing.h"
#include "ui/charts/ChartView.h"

// The comparison chart's monthly page of a budgeted category, drawn by the real web engine: the
// budget is a series of its own after income, expense and balance, with a gap for a month
// without a budget, and the legend names it.
class BudgetLineChartTest : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls this static function before it constructs the application object, so engine
    // setup that must precede the application belongs here and not in initTestCase().
    static void initMain() { ChartView::prepareEngine(); }

private slots:
    void budgetLineIsDrawn() {
        LoggedInLedger ledger;
        Database& db = ledger.context.ledgerDb();
        QVERIFY(db.execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values ('2024-03-05 12:00:00', ?, 0, 1720, '现金', '', 3, '')"),
            {QStringLiteral("餐饮")}));
        // Budgets are stored in cents, so 150000 here has to come out as 1500.0 in the chart's
        // data, while the record above holds its 1720 in yuan.
        QVERIFY(BudgetStore::setAmount(db, 3, BudgetStore::Kind::Category, QStringLiteral("餐饮"),
                                       QStringLiteral("2024-03"), 150000));
        QVERIFY(BudgetStore::setAmount(db, 3, BudgetStore::Kind::Category, QStringLiteral("餐饮"),
                                       QStringLiteral("2024-04"), 160000));
        ComparisonAggregation::Request request;
        request.userId = 3;
        request.period = ComparisonAggregation::Period::Month;
        request.year = 2024;
        request.currentYear = 2024;
        request.filter = QStringLiteral("餐饮");
        for (ChartPages::Template kind :
             {ChartPages::Template::Line, ChartPages::Template::FullBar}) {
            const ComparisonDrawing::Drawing drawing =
                ComparisonDrawing::draw(db, ledger.context.dataDir(), request, kind);
            // Each template gets a fresh probe, so script errors from the first page cannot be
            // counted against the second.
            ChartPageProbe probe;
            const QJsonObject option = probe.loadChart(drawing.page);
            QVERIFY2(!option.isEmpty(), qPrintable(probe.scriptErrors().join('\n')));
            QVERIFY2(probe.scriptErrors().isEmpty(), qPrintable(probe.scriptErrors().join('\n')));
            const QJsonArray series = option[QStringLiteral("series")].toArray();
            QCOMPARE(series.size(), 4);  // 收入, 支出, 结余, 预算
            const QJsonObject budget = series.last().toObject();
            QCOMPARE(budget[QStringLiteral("name")].toString(), BudgetLine::kSeriesName);
            QCOMPARE(budget[QStringLiteral("type")].toString(), QStringLiteral("line"));
            const QJsonArray data = budget[QStringLiteral("data")].toArray();
            QCOMPARE(data.size(), 12);
            // The index is the month minus one: February (1) has no budget and holds the gap mark,
            // March (2) and April (3) hold theirs.
            QCOMPARE(data[1].toString(), QStringLiteral("-"));
            QCOMPARE(data[2].toDouble(), 1500.0);
            QCOMPARE(data[3].toDouble(), 1600.0);
            const QJsonArray legend =
                option[QStringLiteral("legend")].toArray()[0][QStringLiteral("data")].toArray();
            QCOMPARE(legend.last().toString(), BudgetLine::kSeriesName);
            // The first poll stores the page's time in window.t0 and yields false; later polls
            // measure from it, so the picture waits just over 1500 ms.
            if (kind == ChartPages::Template::Line) {
                // The chart's animation ends before the picture is taken.
                QVERIFY(probe.waitUntil(
                    QStringLiteral("(function () { var t = Date.now(); window.t0 = window.t0 || t; "
                                   "return t - window.t0 > 1500; })()")));
                saveScreenshot(*probe.host(), QStringLiteral("budget-line"));
            }
        }
    }
};

QTEST_MAIN(BudgetLineChartTest)
#include "BudgetLineChartTest.moc"
