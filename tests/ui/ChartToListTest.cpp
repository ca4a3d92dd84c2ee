/*
 * Checks that asking for the records behind a chart element fills the main window's list with
 * exactly those records. Every test seeds its own ledger first, shows a MainWindow, waits until
 * its list controller is idle, and then triggers the search. Three tests do this with a mouse
 * click on a pie slice, a bar or a table cell, while the handler test calls the filter row
 * directly. The outcome is read from the controller's status, message and model and from the
 * filter row's widgets. Most row counts and totals are compared with a separate SQL query on the
 * same ledger, so the list is not checked against its own search code.
 */
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QWebEngineView>
#include <QtTest>

#include <optional>

#include "ChartLedger.h"
#include "ChartPageProbe.h"
#include "Screenshot.h"
#include "core/charts/ChartClicks.h"
#include "core/charts/ComparisonTableModel.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/text/TextFormats.h"
#include "ui/charts/ChartView.h"
#include "ui/charts/IncomeExpenseChartWindow.h"
#include "ui/charts/ItemChartWindow.h"
#include "ui/common/ProgramLocale.h"
#include "ui/mainwin/FilterRow.h"
#include "ui/mainwin/MainWindow.h"

namespace {

// Searches all descendants by object name and type. A missing widget ends the whole program
// through qFatal instead of failing one test, which is why callers dereference the result without
// a null check. T must carry its own meta-object, since className() is used in the message.
template <typename T>
T* named(const QObject& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    }
    return child;
}

// The records of account 3 whose category is exactly the name ('' also for a missing one)
// within the range, counted and summed by the ledger itself, and the list's totals for them.
struct Expected {
    int count = 0;
    QString income;   // the totals' income part, as the list's status shows it
    QString expense;  // and its expense part
};

// Any category for nullopt.
Expected expectedRecords(ChartLedger& ledger, const std::optional<QString>& category,
                         const QString& from, const QString& to) {
    // The first bound value switches the category test off: with nullopt it is true, so the `or`
    // accepts every row and the category bound after it has no effect. ifnull folds a NULL lb into
    // ''. `between` includes both ends and compares addtime as text, which follows time order
    // because the stamps have a fixed width. total() gives 0.0 rather than NULL when no row
    // matches.
    RecordSet rows = ledger.context.ledgerDb().query(
        QStringLiteral("select count(*) as n, total(q1) as income, total(q2) as expense "
                       "from main_brov where userid = 3 and (? or ifnull(lb, '') = ?) "
                       "and addtime between ? and ?"),
        {!category.has_value(), category.value_or(QString()), from, to});
    // An aggregate query without `group by` yields exactly one row, even when nothing matches, so
    // the result of next() needs no check.
    rows.next();
    // The wording has to stay the same as in the list's message, because the tests look for these
    // strings in it literally: the income part at its start, the expense part anywhere.
    return {rows.integer(QStringLiteral("n")),
            QStringLiteral("当前记录总收入：") +
                formattedAmount(rows.real(QStringLiteral("income"))) + QStringLiteral(" 元"),
            QStringLiteral("总支出：") + formattedAmount(rows.real(QStringLiteral("expense"))) +
                QStringLiteral(" 元")};
}

// The expense pie's slice of that name, from 0; -1 when it has none.
int sliceIndex(const QJsonObject& option, const QString& name) {
    const QJsonArray series = option[QStringLiteral("series")].toArray();
    // An option without series, such as an empty one read before the page has drawn, gives -1, so
    // this can be called in a polling loop.
    if (series.isEmpty()) {
        return -1;
    }
    const QJsonArray data = series[0][QStringLiteral("data")].toArray();
    for (qsizetype i = 0; i < data.size(); ++i) {
        // The whole name must match: looking for 餐饮 passes over a slice 餐饮其他. The position
        // returned is also the data index that getItemLayout() takes.
        if (data[i][QStringLiteral("name")].toString() == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Gives an empty string while there is no series, so a wait loop can compare the name before the
// chart exists.
QString seriesName(const QJsonObject& option) {
    const QJsonArray series = option[QStringLiteral("series")].toArray();
    return series.isEmpty() ? QString() : series[0][QStringLiteral("name")].toString();
}

}  // namespace

// The main window with the chart windows it opens, drawn by the real web engine: a click on a
// slice or a bar fills the main list with the records behind it.
class ChartToListTest : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain() before it constructs the QApplication, which is the place for
    // engine preparation that has to come ahead of the application object.
    static void initMain() { ChartView::prepareEngine(); }

private slots:
    // Runs once before the first test function, so the locale is set before any window is built.
    void initTestCase() { useProgramLocale(); }

    // The slice's records exactly: not a category that merely contains its name, nor records
    // outside the range or of another account; the slice of records without a category takes
    // the empty and the missing one. The filter row shows the search; the list leaves it for a
    // quick range as after any search.
    void aClickOnASliceListsItsRecords() {
        ChartLedger ledger;
        // Of the three 餐饮 records that should be found, the first and the last lie exactly on the
        // two ends of the range, so a search that left out either end would lose one. Together
        // they make 3 of income and 49.75 of expense.
        ledger.add("2024-06-01 00:00:00", "餐饮", 0, 12.5);
        ledger.add("2024-06-15 12:00:00", "餐饮", 0, 30.25);
        ledger.add("2024-06-20 23:59:59", "餐饮", 3, 7);
        ledger.add("2024-06-10 09:00:00", "餐饮其他", 0, 99);  // contains the name
        ledger.add("2024-05-31 23:59:59", "餐饮", 0, 1000);    // before the range
        ledger.add("2024-06-21 00:00:00", "餐饮", 0, 500);     // after it
        ledger.add("2024-06-12 10:00:00", "餐饮", 0, 444, QStringLiteral("现金"), 4);
        ledger.add("2024-06-05 10:00:00", "", 0, 8);
        ledger.add("2024-06-03 10:00:00", "工资", 12000, 0);
        // Written by hand because this row needs a NULL lb, while the record of 06-05 has an empty
        // one. The blank slice must list both: 2 records with 8 + 4 = 12 of expense.
        QVERIFY(ledger.context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values ('2024-06-06 10:00:00', null, 0, 4, '现金', '', 3, '')")));

        // The window is created after the seeding, so its first load already finds all the
        // records.
        MainWindow window(ledger.context, ledger.prompter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets the window's own first load finish before anything else is asked of the list.
        QVERIFY(QTest::qWaitFor([&] { return window.controller().isIdle(); }));

        named<QAction>(window, "itemChartTool")->trigger();
        ItemChartWindow* chart = nullptr;
        // The assignment sits inside the retried expression, so the search is repeated until the
        // chart window exists as a descendant of the main window or the macro's time runs out.
        QTRY_VERIFY((chart = window.findChild<ItemChartWindow*>()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        ChartPageProbe probe(chart->chartView());
        named<QComboBox>(*chart, "amountBox")->setCurrentText(QStringLiteral("支出"));
        named<QPushButton>(*chart, "viewButton")->click();
        // The page draws asynchronously. Waiting for the series name 支出 as well as the slice keeps
        // the test from going on with a chart drawn for another amount.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return seriesName(probe.option()) == QStringLiteral("支出") &&
                       sliceIndex(probe.option(), QStringLiteral("餐饮")) >= 0;
            },
            ChartPageProbe::kTimeoutMs));
        // No date is set in the chart window, so these must be the ends of the range it opens
        // with.
        const QString from = QStringLiteral("2024-06-01 00:00:00");
        const QString to = QStringLiteral("2024-06-20 23:59:59");

        const auto& list = window.controller();
        // The slice's label and the category behind it are kept apart, because the slice for
        // records without a category has a label of its own while the search asks for an empty
        // category and shows no keyword.
        const struct {
            const char* slice;
            QString category;
            QString keywordShown;
            QString status;
        } cases[] = {
            {"餐饮", QStringLiteral("餐饮"), QStringLiteral("餐饮"),
             QStringLiteral("根据收支类别等于：餐饮 并且 记账时间从 2024-06-01 00:00:00 到 "
                            "2024-06-20 23:59:59 的筛选")},
            {"Orlwen未知", QString(), QString(),
             QStringLiteral("根据收支类别为空 并且 记账时间从 2024-06-01 00:00:00 到 "
                            "2024-06-20 23:59:59 的筛选")},
        };
        // QWebEngineView passes input to an inner widget, its focus proxy. Simulated mouse events
        // have to go to that widget to reach the page.
        QWidget* input = chart->chartView().view()->focusProxy();
        QVERIFY(input != nullptr);
        for (const auto& c : cases) {
            // The position is looked up in the drawn option for each case, since the order of the
            // slices is the chart's choice.
            const int slice = sliceIndex(probe.option(), QString::fromUtf8(c.slice));
            QVERIFY2(slice >= 0, c.slice);
            // The middle of the slice's ring, where the pie's layout put it.
            const QString middle = QStringLiteral(
                                       "(function () { var l = echarts.getInstanceByDom("
                                       "document.getElementById('main')).getModel()"
                                       ".getSeriesByIndex(0).getData().getItemLayout(%1); "
                                       "if (!l) { return ''; } var a = (l.startAngle + "
                                       "l.endAngle) / 2; var r = (l.r0 + l.r) / 2; return "
                                       "Math.round(l.cx + Math.cos(a) * r) + ',' + "
                                       "Math.round(l.cy + Math.sin(a) * r); })()")
                                       .arg(slice);
            // The script returns '' until the pie has a layout. After that it returns the point
            // halfway along the slice's arc and halfway between the inner and outer radius. For
            // example, centre 300,200, angles 0 to π/2 and radii 50 to 100 give angle π/4 and
            // radius 75, hence "353,253". A point at the centre would fall into the hole of a
            // ring.
            QVERIFY(probe.waitUntil(middle + QStringLiteral(" !== ''")));
            const QStringList xy = probe.evaluate(middle).toString().split(QLatin1Char(','));
            QCOMPARE(xy.size(), 2);
            const QPoint at(xy[0].toInt(), xy[1].toInt());
            // The previous case ended with the main window active. Activating the chart window
            // again gives the check at the end of the loop something to prove: that the click
            // brought the main window forward.
            chart->activateWindow();
            QTest::mouseMove(input, at);
            QTest::mouseClick(input, Qt::LeftButton, {}, at);

            // The status is awaited before isIdle(). The click reaches the program by way of the
            // web engine, so right after it the list may still be idle with its old records, and
            // waiting for idle alone could end too early.
            QTRY_COMPARE_WITH_TIMEOUT(list.filterStatus().text, c.status,
                                      ChartPageProbe::kTimeoutMs);
            QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
            const Expected expected = expectedRecords(ledger, c.category, from, to);
            // Keeps the comparison from passing with nothing found on either side.
            QVERIFY(expected.count > 0);
            // An exact match gives 3 rows for 餐饮; a match on part of the name would give 4, with
            // 餐饮其他.
            QCOMPARE(list.model().rowCount(), expected.count);
            QVERIFY2(list.message().startsWith(expected.income),
                     qPrintable(list.message() + QStringLiteral(" / ") + expected.income));
            QVERIFY2(list.message().contains(expected.expense), qPrintable(list.message()));

            QCOMPARE(named<QComboBox>(window, "fieldCombo")->currentText(),
                     QStringLiteral("收支类别"));
            // The combo reads 包含 (contains) although the status says 等于 (equals) or 为空 (empty).
            // The exactness of a slice's search therefore lives outside this combo, and the row
            // alone does not tell how the list was filtered.
            QCOMPARE(named<QComboBox>(window, "containsCombo")->currentText(),
                     QStringLiteral("包含"));
            QCOMPARE(named<QLineEdit>(window, "keywordEdit")->text(), c.keywordShown);
            QCOMPARE(named<QComboBox>(window, "joinCombo")->currentText(), QStringLiteral("并且"));
            QCOMPARE(named<QDateTimeEdit>(window, "dateFrom")->dateTime(),
                     QDateTime::fromString(from, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            QCOMPARE(named<QDateTimeEdit>(window, "dateTo")->dateTime(),
                     QDateTime::fromString(to, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            // Retried because window activation is completed by the window system some time after
            // it is requested.
            QTRY_VERIFY(window.isActiveWindow());
        }

        // The date search of the row, 并且, keeps the slice's category and takes the new range.
        named<QDateTimeEdit>(window, "dateFrom")
            ->setDateTime(QDateTime(QDate(2024, 6, 6), QTime(0, 0)));
        named<QPushButton>(window, "dateSearch")->click();
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
        // The last case was the blank slice, so its category is still in force. From 06-06 on,
        // only the record with the NULL category is left; the empty one of 06-05 drops out, which
        // makes 1 row.
        QCOMPARE(
            list.model().rowCount(),
            expectedRecords(ledger, QString(), QStringLiteral("2024-06-06 00:00:00"), to).count);

        // A quick range leaves the search: every record of this month up to now.
        window.controller().showRange(QuickRange::ThisMonth);
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
        QCOMPARE(list.filterStatus().text, QStringLiteral("本月的账目"));
        // Account 3 has eight records in June; the one of 06-21 lies after the ledger's current
        // time and is left out. The slice's category no longer applies, or far fewer would remain.
        QCOMPARE(list.model().rowCount(), 7);

        // The row's own keyword search matches a part of the field again, as always.
        named<QLineEdit>(window, "keywordEdit")->setText(QStringLiteral("餐饮"));
        named<QPushButton>(window, "keywordSearch")->click();
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
        // The field is still the one the slice's search put into the combo, but the status has no
        // date part: this button searches by keyword alone.
        QCOMPARE(list.filterStatus().text, QStringLiteral("根据收支类别包含：餐饮 的筛选"));
        // Five records of 餐饮 and one of 餐饮其他 in account 3, including those of 05-31 and 06-21, as
        // no range applies. Account 4's record stays out.
        QCOMPARE(list.model().rowCount(), 6);
    }

    // A slice of the item chart by 经手人 asks for a handler's records: the filter row shows the
    // field 经手人 and the list holds exactly that member's records of the range.
    void aHandlersSliceListsTheirRecords() {
        ChartLedger ledger;
        // Time, handler and expense. Two rows should be found; the others are a longer name that
        // contains the handler's, another handler, and the right handler before the range.
        const char* const rows[][3] = {
            {"2024-06-02 08:00:00", "妈妈", "20"},  {"2024-06-09 18:00:00", "妈妈", "35.5"},
            {"2024-06-04 12:00:00", "妈妈妈", "9"}, {"2024-06-05 12:00:00", "爸爸", "12"},
            {"2024-05-30 12:00:00", "妈妈", "70"},
        };
        for (const auto& row : rows) {
            // The values are bound in the order of the SQL columns, expense before handler, which
            // differs from their order in the array.
            QVERIFY(ledger.context.ledgerDb().execute(
                QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                               "values (?, '餐饮', 0, ?, '现金', '', 3, ?)"),
                {QString::fromUtf8(row[0]), QString::fromUtf8(row[2]), QString::fromUtf8(row[1])}));
        }
        MainWindow window(ledger.context, ledger.prompter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return window.controller().isIdle(); }));

        auto* row = window.findChild<FilterRow*>();
        QVERIFY(row != nullptr);
        // Calls the filter row directly with the field, value and range, so no chart window or web
        // page takes part in this test.
        row->showRecords({ChartClicks::RecordsAsk::Field::Handler, QStringLiteral("妈妈"),
                          QStringLiteral("2024-06-01 00:00:00"),
                          QStringLiteral("2024-06-20 23:59:59")});
        const auto& list = window.controller();
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
        QCOMPARE(list.filterStatus().text,
                 QStringLiteral("根据经手人等于：妈妈 并且 记账时间从 2024-06-01 00:00:00 到 "
                                "2024-06-20 23:59:59 的筛选"));
        // 妈妈妈 would make it 3 if the name were matched in part, and the record of 05-30 would do
        // so if the range were ignored.
        QCOMPARE(list.model().rowCount(), 2);
        QCOMPARE(named<QComboBox>(window, "fieldCombo")->currentText(), QStringLiteral("经手人"));
        QCOMPARE(named<QLineEdit>(window, "keywordEdit")->text(), QStringLiteral("妈妈"));
    }

    // A bar of the daily comparison chart: that day's records of every category; the filter row
    // shows the day alone, with no field chosen.
    void aClickOnABarListsItsRecords() {
        ChartLedger ledger;
        // The day's three records include its first and its last second. They add up to 12000.1 of
        // income and 25.7 of expense, so the totals also go through fractional amounts on both
        // sides.
        ledger.add("2024-06-03 00:00:00", "工资", 12000, 0);
        ledger.add("2024-06-03 12:00:00", "餐饮", 0, 25.5);
        ledger.add("2024-06-03 23:59:59", "", 0.1, 0.2);
        ledger.add("2024-06-02 23:59:59", "工资", 999, 0);  // the day before
        ledger.add("2024-06-04 00:00:00", "餐饮", 0, 6);    // the day after
        ledger.add("2024-06-03 10:00:00", "餐饮", 0, 444, QStringLiteral("现金"), 4);

        MainWindow window(ledger.context, ledger.prompter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto& list = window.controller();
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
        // A keyword search before: the bar's search does not join it.
        named<QComboBox>(window, "fieldCombo")->setCurrentText(QStringLiteral("备注"));
        // Leaves a field and a keyword in the row. Without them the later checks for no chosen
        // field and an empty keyword could pass on a row that had never been touched.
        named<QLineEdit>(window, "keywordEdit")->setText(QStringLiteral("x"));
        named<QPushButton>(window, "keywordSearch")->click();
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));

        named<QAction>(window, "compareChartTool")->trigger();
        IncomeExpenseChartWindow* chart = nullptr;
        QTRY_VERIFY((chart = window.findChild<IncomeExpenseChartWindow*>()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        ChartPageProbe probe(chart->chartView());
        // The window is used as it opens, with no choice of period, so the daily chart has to be
        // its initial one.
        QVERIFY(probe.waitForChart());
        // The middle of the income bar of the 3rd.
        const QString middle = QStringLiteral(
            "(function () { var c = echarts.getInstanceByDom(document.getElementById('main'));"
            " if (!c) { return ''; } var l = c.getModel().getSeriesByIndex(0).getData()"
            ".getItemLayout(2); if (!l) { return ''; } return Math.round(l.x + l.width / 2 - "
            "window.scrollX) + ',' + Math.round(l.y + l.height / 2 - window.scrollY); })()");
        // Data indexes count from 0, so item 2 of series 0 is the 3rd of the month. Half the
        // height is added to y, which finds the middle whether the layout gives the height as
        // positive or negative: y 300 with height -200 gives 200. Subtracting the scroll offsets
        // turns page coordinates into those of the visible view, so with scrollY 50 the click goes
        // to 150.
        QVERIFY(probe.waitUntil(middle + QStringLiteral(" !== ''")));
        const QStringList xy = probe.evaluate(middle).toString().split(QLatin1Char(','));
        QCOMPARE(xy.size(), 2);
        const QPoint at(xy[0].toInt(), xy[1].toInt());
        QWidget* input = chart->chartView().view()->focusProxy();
        QVERIFY(input != nullptr);
        QTest::mouseMove(input, at);
        QTest::mouseClick(input, Qt::LeftButton, {}, at);

        const QString from = QStringLiteral("2024-06-03 00:00:00");
        const QString to = QStringLiteral("2024-06-03 23:59:59");
        // The status names the day alone. Had the earlier keyword search been joined, its field
        // would appear here too.
        QTRY_COMPARE_WITH_TIMEOUT(
            list.filterStatus().text,
            QStringLiteral("根据记账时间从 2024-06-03 00:00:00 到 2024-06-03 23:59:59 的筛选"),
            ChartPageProbe::kTimeoutMs);
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
        const Expected expected = expectedRecords(ledger, std::nullopt, from, to);
        // A fixed number here also checks the helper's branch for any category, which a comparison
        // between query and list would not do.
        QCOMPARE(expected.count, 3);
        QCOMPARE(list.model().rowCount(), expected.count);
        QVERIFY2(list.message().startsWith(expected.income),
                 qPrintable(list.message() + QStringLiteral(" / ") + expected.income));
        QVERIFY2(list.message().contains(expected.expense), qPrintable(list.message()));
        // An index of -1 means no entry is selected, so the field 备注 from the earlier search has
        // been cleared.
        QCOMPARE(named<QComboBox>(window, "fieldCombo")->currentIndex(), -1);
        QCOMPARE(named<QLineEdit>(window, "keywordEdit")->text(), QString());
        QCOMPARE(named<QDateTimeEdit>(window, "dateFrom")->dateTime(),
                 QDateTime::fromString(from, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(named<QDateTimeEdit>(window, "dateTo")->dateTime(),
                 QDateTime::fromString(to, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QTRY_VERIFY(window.isActiveWindow());
    }

    // A cell of the comparison's value table over a year of household records: its row's
    // category (the blank row's records without one, the totals row's of every category) over
    // its column's month, exactly: not a category that merely contains the name, nor records
    // just outside the month or of another account.
    void aClickOnATableCellListsItsRecords() {
        ChartLedger ledger;
        // Fills in a year of other records first. The expected counts below are therefore queried
        // and not written as numbers.
        ledger.fillYear();
        ledger.add("2024-06-01 00:00:00", "餐饮", 0, 12.5);
        ledger.add("2024-06-15 12:00:00", "餐饮", 0, 30.25);
        ledger.add("2024-06-30 23:59:59", "餐饮", 3, 7);
        ledger.add("2024-06-10 09:00:00", "餐饮其他", 0, 99);  // contains the name
        ledger.add("2024-05-31 23:59:59", "餐饮", 0, 1000);    // the month before
        ledger.add("2024-07-01 00:00:00", "餐饮", 0, 500);     // the month after
        ledger.add("2024-06-12 10:00:00", "餐饮", 0, 444, QStringLiteral("现金"), 4);
        ledger.add("2024-06-05 10:00:00", "", 0, 8);
        ledger.add("2024-05-03 10:00:00", "工资", 12000, 0);
        ledger.add("2024-05-20 10:00:00", "", 0.1, 0.2);
        QVERIFY(ledger.context.ledgerDb().execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values ('2024-06-06 10:00:00', null, 0, 4, '现金', '', 3, '')")));

        MainWindow window(ledger.context, ledger.prompter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto& list = window.controller();
        QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));

        named<QAction>(window, "compareChartTool")->trigger();
        IncomeExpenseChartWindow* chart = nullptr;
        QTRY_VERIFY((chart = window.findChild<IncomeExpenseChartWindow*>()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        named<QRadioButton>(*chart, "monthRadio")->click();
        named<QPushButton>(*chart, "drawButton")->click();
        // Held by reference, so the wait below sees the model change as the window fills it.
        const ComparisonTableModel& model = chart->tableModel();
        // Twelve buckets show that the monthly table has replaced the daily one. The totals are
        // awaited too, because the last case clicks in their row.
        QTRY_VERIFY_WITH_TIMEOUT(model.bucketCount() == 12 && model.hasTotals(),
                                 ChartPageProbe::kTimeoutMs);
        auto* table = named<QTableView>(*chart, "valueTable");

        // The blank row and the totals row differ in the category: an empty string asks for
        // records without one, nullopt for all of them.
        const struct {
            const char* row;
            int month;
            std::optional<QString> category;  // any category for nullopt
            QString status;
        } cases[] = {
            {"餐饮", 6, QStringLiteral("餐饮"),
             QStringLiteral("根据收支类别等于：餐饮 并且 记账时间从 2024-06-01 00:00:00 到 "
                            "2024-06-30 23:59:59 的筛选")},
            {"", 6, QString(),
             QStringLiteral("根据收支类别为空 并且 记账时间从 2024-06-01 00:00:00 到 "
                            "2024-06-30 23:59:59 的筛选")},
            {"合计", 5, std::nullopt,
             QStringLiteral("根据记账时间从 2024-05-01 00:00:00 到 2024-05-31 23:59:59 的筛选")},
        };
        for (const auto& c : cases) {
            // indexOf compares whole names, so 餐饮 does not hit 餐饮其他, and the blank row is found by
            // its empty name. The position in rowNames() is used as the model's row.
            const int row = static_cast<int>(model.rowNames().indexOf(QString::fromUtf8(c.row)));
            QVERIFY2(row >= 0, c.row);
            // The month number serves directly as the column, June being column 6, so the months
            // start at column 1.
            const QModelIndex cell = model.index(row, c.month);
            chart->activateWindow();
            // visualRect() gives viewport coordinates, which lie outside the visible area for a
            // cell that is scrolled away. Scrolling has to come first, or the click would miss the
            // cell; the check after it confirms that the point is visible.
            table->scrollTo(cell);
            const QPoint at = table->visualRect(cell).center();
            QVERIFY(table->viewport()->rect().contains(at));
            // An empty optional never equals a string, so the totals case skips this. The wait
            // lasts 1500 ms only when the screenshot directory is set in the environment and is
            // zero otherwise.
            if (c.category == QStringLiteral("餐饮")) {
                table->setCurrentIndex(cell);
                QTest::qWait(qEnvironmentVariableIsSet("ORLWEN_SCREENSHOT_DIR") ? 1500 : 0);
                saveScreenshot(*chart, QStringLiteral("table-cell-chart"));
            }
            // Item views receive their mouse events on the viewport, the widget whose coordinates
            // visualRect() uses.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);

            QTRY_COMPARE_WITH_TIMEOUT(list.filterStatus().text, c.status,
                                      ChartPageProbe::kTimeoutMs);
            QVERIFY(QTest::qWaitFor([&] { return list.isIdle(); }));
            const QString from = QDate(2024, c.month, 1).toString(Qt::ISODate) + " 00:00:00";
            // The month's last day is found from the first of the next month: for June, 2024-06-01
            // becomes 2024-07-01 and then 2024-06-30. This needs no table of month lengths.
            const QString to =
                QDate(2024, c.month, 1).addMonths(1).addDays(-1).toString(Qt::ISODate) +
                " 23:59:59";
            const Expected expected = expectedRecords(ledger, c.category, from, to);
            // The records added above already give each case at least two matches, so a list that
            // stopped at a single record would be noticed.
            QVERIFY(expected.count > 1);
            QCOMPARE(list.model().rowCount(), expected.count);
            QVERIFY2(list.message().startsWith(expected.income),
                     qPrintable(list.message() + QStringLiteral(" / ") + expected.income));
            QVERIFY2(list.message().contains(expected.expense), qPrintable(list.message()));
            QCOMPARE(named<QDateTimeEdit>(window, "dateFrom")->dateTime(),
                     QDateTime::fromString(from, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            QCOMPARE(named<QDateTimeEdit>(window, "dateTo")->dateTime(),
                     QDateTime::fromString(to, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            QTRY_VERIFY(window.isActiveWindow());
            if (c.category == QStringLiteral("餐饮")) {
                saveScreenshot(window, QStringLiteral("table-cell-list"));
            }
        }
    }
};

QTEST_MAIN(ChartToListTest)
#include "ChartToListTest.moc"
