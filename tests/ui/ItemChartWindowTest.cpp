#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

#include "ChartLedger.h"
#include "ChartPageProbe.h"
#include "Screenshot.h"
#include "ui/charts/ChartView.h"
#include "ui/charts/ItemChartWindow.h"

namespace {

template <typename T>
T* named(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// The pie's slices as "name=value", in order.
QStringList slices(const QJsonObject& option) {
    QStringList texts;
    const QJsonArray data =
        option[QStringLiteral("series")].toArray()[0][QStringLiteral("data")].toArray();
    for (const QJsonValue& slice : data) {
        texts << slice[QStringLiteral("name")].toString() + QLatin1Char('=') +
                     QString::number(slice[QStringLiteral("value")].toDouble());
    }
    return texts;
}

// The middle of a slice's ring, where the pie's layout put it; a null point while it has none.
QPoint sliceMiddle(ChartPageProbe& probe, int slice) {
    const QString middle = QStringLiteral(
                               "(function () { var l = echarts.getInstanceByDom("
                               "document.getElementById('main')).getModel()"
                               ".getSeriesByIndex(0).getData().getItemLayout(%1); "
                               "if (!l) { return ''; } var a = (l.startAngle + "
                               "l.endAngle) / 2; var r = (l.r0 + l.r) / 2; return "
                               "Math.round(l.cx + Math.cos(a) * r) + ',' + "
                               "Math.round(l.cy + Math.sin(a) * r); })()")
                               .arg(slice);
    if (!probe.waitUntil(middle + QStringLiteral(" !== ''"))) {
        return {};
    }
    const QStringList xy = probe.evaluate(middle).toString().split(QLatin1Char(','));
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
}

QString seriesName(const QJsonObject& option) {
    return option[QStringLiteral("series")].toArray()[0][QStringLiteral("name")].toString();
}

}  // namespace

// The item chart window over a small ledger, with its pie drawn by the real web engine.
class ItemChartWindowTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { ChartView::prepareEngine(); }

private slots:
    // Opening: the title, this month up to the end of today, categories and income; the pie of
    // this month's income by category is drawn, and the opening is logged.
    void opensOnThisMonthsIncomeByCategory() {
        ChartLedger ledger;
        ledger.add("2024-05-31 23:59:59", "工资", 999, 0);  // last month
        ledger.add("2024-06-01 00:00:00", "工资", 12000, 0);
        ledger.add("2024-06-10 09:00:00", "奖金", 5000, 0);
        ledger.add("2024-06-12 12:00:00", "餐饮", 0, 35.5);
        ledger.add("2024-06-20 23:59:59", "", 8.5, 0);      // today's last second, no category
        ledger.add("2024-06-21 00:00:00", "工资", 777, 0);  // tomorrow
        ledger.add("2024-06-11 10:00:00", "工资", 555, 0, "现金", 4);  // another ledger

        ItemChartWindow window(ledger.context, ledger.prompter);
        ChartPageProbe probe(window.chartView());
        QSignalSpy loaded(&window, &ItemChartWindow::pageLoaded);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Orlwen记账本 - 项目图表"));
        QCOMPARE(named<QDateTimeEdit>(window, "fromBox")->dateTime(),
                 QDateTime(QDate(2024, 6, 1), QTime(0, 0, 0)));
        QCOMPARE(named<QDateTimeEdit>(window, "toBox")->dateTime(),
                 QDateTime(QDate(2024, 6, 20), QTime(23, 59, 59)));
        QCOMPARE(named<QDateTimeEdit>(window, "toBox")->displayFormat(),
                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(named<QRadioButton>(window, "byCategory")->isChecked());
        QCOMPARE(named<QComboBox>(window, "amountBox")->currentText(), QStringLiteral("收入"));
        QCOMPARE(ledger.logTexts(), QStringList{QStringLiteral("查看项目图表|")});

        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(1));
        QVERIFY(probe.waitForChart());
        const QJsonObject option = probe.option();
        QCOMPARE(slices(option),
                 (QStringList{"Orlwen未知=8.5", "奖金=5000", "工资=12000", "餐饮=0"}));
        QCOMPARE(seriesName(option), QStringLiteral("收入"));
        QVERIFY2(probe.scriptErrors().isEmpty(), qPrintable(probe.scriptErrors().join('\n')));
        QVERIFY(window.pageText().contains(QStringLiteral("width:826px;height:512px")));
    }

    // A mouse click on a slice asks for that slice's records: its category over the range shown,
    // the slice of records without a category as the empty name.
    void aClickOnASliceAsksForItsRecords() {
        ChartLedger ledger;
        ledger.add("2024-06-01 00:00:00", "工资", 12000, 0);
        ledger.add("2024-06-10 09:00:00", "奖金", 5000, 0);
        ledger.add("2024-06-20 23:59:59", "", 3000, 0);
        ItemChartWindow window(ledger.context, ledger.prompter);
        ChartPageProbe probe(window.chartView());
        QSignalSpy loaded(&window, &ItemChartWindow::pageLoaded);
        QSignalSpy asked(&window, &ItemChartWindow::recordsAsked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(1));
        QVERIFY(probe.waitForChart());
        QCOMPARE(slices(probe.option()),
                 (QStringList{"Orlwen未知=3000", "奖金=5000", "工资=12000"}));

        using Ask = ChartClicks::RecordsAsk;
        const struct {
            int slice;
            Ask expected;
        } cases[] = {
            {2, Ask{Ask::Field::Category, QStringLiteral("工资"),
                    QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("2024-06-20 23:59:59")}},
            {0, Ask{Ask::Field::Category, QString(), QStringLiteral("2024-06-01 00:00:00"),
                    QStringLiteral("2024-06-20 23:59:59")}},
        };
        QWidget* input = window.chartView().view()->focusProxy();
        QVERIFY(input != nullptr);
        for (const auto& c : cases) {
            const QPoint at = sliceMiddle(probe, c.slice);
            QVERIFY(!at.isNull());
            const qsizetype before = asked.size();
            QTest::mouseMove(input, at);
            QTest::mouseClick(input, Qt::LeftButton, {}, at);
            QTRY_COMPARE_WITH_TIMEOUT(asked.size(), before + 1, ChartPageProbe::kTimeoutMs);
            QCOMPARE(asked.last().first().value<Ask>(), c.expected);
        }
    }

    // The window fits a 1366 × 768 screen with its frame and a panel, and opens where it was
    // last closed, at that size; a place off the screen comes back inside the screen.
    void theWindowRemembersItsPlace() {
        ChartLedger ledger;
        const QString key = QStringLiteral("项目图表窗口位置");
        {
            ItemChartWindow window(ledger.context, ledger.prompter);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY2(
                window.width() + 8 <= 1366 && window.height() + 38 <= 768 - 48,
                qPrintable(QStringLiteral("%1 × %2").arg(window.width()).arg(window.height())));
            window.setGeometry(30, 50, 900, 560);
            QTRY_COMPARE(window.geometry(), QRect(30, 50, 900, 560));
            QVERIFY(window.close());
        }
        QCOMPARE(ledger.context.settingsStore().readSetting(key, QString()),
                 QStringLiteral("30,50,900,560"));
        // The test screen is 800 × 600: places it holds.
        ledger.context.settingsStore().writeSetting(key, QStringLiteral("30,50,760,540"));
        ItemChartWindow again(ledger.context, ledger.prompter);
        QCOMPARE(again.geometry(), QRect(30, 50, 760, 540));

        ledger.context.settingsStore().writeSetting(key, QStringLiteral("90000,-4000,760,540"));
        ItemChartWindow moved(ledger.context, ledger.prompter);
        const QRect free = moved.screen()->availableGeometry();
        QVERIFY2(free.contains(moved.geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
        QCOMPARE(moved.size(), QSize(760, 540));
        // The comparison window's place is its own.
        QCOMPARE(ledger.context.settingsStore().readSetting(QStringLiteral("收支图表窗口位置"),
                                                            QString()),
                 QString());
    }

    // Changing the controls draws nothing; "查看" draws the expense by money account, and a
    // range whose start lies after its end gives an empty pie without a script error.
    void onlyViewDrawsAgain() {
        ChartLedger ledger;
        ledger.add("2024-06-12 12:00:00", "餐饮", 0, 35.5, "微信");
        ledger.add("2024-06-13 12:00:00", "餐饮", 0, 20, "现金");
        ledger.add("2024-06-14 12:00:00", "O'Brien的店", 0, 4.5, "现金");
        ItemChartWindow window(ledger.context, ledger.prompter);
        ChartPageProbe probe(window.chartView());
        QSignalSpy loaded(&window, &ItemChartWindow::pageLoaded);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(1));
        QVERIFY(probe.waitForChart());
        QCOMPARE(slices(probe.option()), (QStringList{"O'Brien的店=0", "餐饮=0"}));

        named<QRadioButton>(window, "byAccount")->click();
        named<QComboBox>(window, "amountBox")->setCurrentText(QStringLiteral("支出"));
        named<QDateTimeEdit>(window, "fromBox")->setDateTime(QDateTime(QDate(2024, 1, 1), {}));
        // A drawing would have started at once: none runs, and the first page is the only one.
        QVERIFY(!window.isDrawing());
        QCOMPARE(loaded.size(), 1);

        named<QPushButton>(window, "viewButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForChart());
        QTRY_COMPARE_WITH_TIMEOUT(slices(probe.option()), (QStringList{"微信=35.5", "现金=24.5"}),
                                  ChartPageProbe::kTimeoutMs);
        QCOMPARE(seriesName(probe.option()), QStringLiteral("支出"));

        named<QDateTimeEdit>(window, "fromBox")->setDateTime(QDateTime(QDate(2024, 7, 1), {}));
        named<QPushButton>(window, "viewButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 3, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(3));
        QVERIFY(probe.waitForChart());
        QVERIFY(slices(probe.option()).isEmpty());
        QVERIFY2(probe.scriptErrors().isEmpty(), qPrintable(probe.scriptErrors().join('\n')));
    }

    // By handler: a month of a family's expenses divides among its members, the records without
    // a handler as Orlwen未知; a click on a member's slice asks for that member's records.
    void byHandlerShowsEachFamilyMember() {
        ChartLedger ledger;
        const struct {
            const char* time;
            const char* category;
            double expense;
            const char* account;
            const char* handler;
        } records[] = {
            {"2024-06-01 08:10:00", "餐饮", 26.5, "微信", "爸爸"},
            {"2024-06-02 18:40:00", "餐饮", 312.8, "银行卡", "妈妈"},
            {"2024-06-03 07:30:00", "交通", 4, "现金", "小明"},
            {"2024-06-05 20:00:00", "服饰", 459, "支付宝", "妈妈"},
            {"2024-06-08 10:00:00", "交通", 180, "微信", "爸爸"},
            {"2024-06-09 16:20:00", "学习", 128, "支付宝", "小明"},
            {"2024-06-12 12:00:00", "零食", 15.5, "现金", "小明"},
            {"2024-06-15 09:00:00", "日用", 64.3, "现金", ""},
            {"2024-06-18 19:00:00", "医疗", 88, "银行卡", "爸爸"},
            {"2024-05-31 12:00:00", "餐饮", 999, "现金", "爸爸"},  // last month
        };
        for (const auto& r : records) {
            ledger.add(QString::fromUtf8(r.time), QString::fromUtf8(r.category), 0, r.expense,
                       QString::fromUtf8(r.account));
            QVERIFY(ledger.context.ledgerDb().execute(
                QStringLiteral("UPDATE main_brov SET ljr = ? WHERE addtime = ?"),
                {QString::fromUtf8(r.handler), QString::fromUtf8(r.time)}));
        }
        ItemChartWindow window(ledger.context, ledger.prompter);
        ChartPageProbe probe(window.chartView());
        QSignalSpy loaded(&window, &ItemChartWindow::pageLoaded);
        QSignalSpy asked(&window, &ItemChartWindow::recordsAsked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(1));

        QRadioButton* byHandler = named<QRadioButton>(window, "byHandler");
        QVERIFY(byHandler != nullptr);
        QCOMPARE(byHandler->text(), QStringLiteral("经手人"));
        QVERIFY(!byHandler->isChecked());
        byHandler->click();
        QVERIFY(!named<QRadioButton>(window, "byCategory")->isChecked());
        named<QComboBox>(window, "amountBox")->setCurrentText(QStringLiteral("支出"));
        named<QPushButton>(window, "viewButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(2));
        QVERIFY(probe.waitForChart());
        QTRY_COMPARE_WITH_TIMEOUT(
            slices(probe.option()),
            (QStringList{"Orlwen未知=64.3", "妈妈=771.8", "小明=147.5", "爸爸=294.5"}),
            ChartPageProbe::kTimeoutMs);
        QCOMPARE(seriesName(probe.option()), QStringLiteral("支出"));
        QVERIFY2(probe.scriptErrors().isEmpty(), qPrintable(probe.scriptErrors().join('\n')));

        // Let the pie's opening animation end before the picture.
        QTest::qWait(qEnvironmentVariableIsSet("ORLWEN_SCREENSHOT_DIR") ? 1500 : 0);
        saveScreenshot(window, QStringLiteral("item-chart-expense-handler"));

        using Ask = ChartClicks::RecordsAsk;
        QWidget* input = window.chartView().view()->focusProxy();
        QVERIFY(input != nullptr);
        const QPoint at = sliceMiddle(probe, 1);
        QVERIFY(!at.isNull());
        QTest::mouseMove(input, at);
        QTest::mouseClick(input, Qt::LeftButton, {}, at);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, ChartPageProbe::kTimeoutMs);
        QCOMPARE(
            asked.last().first().value<Ask>(),
            (Ask{Ask::Field::Handler, QStringLiteral("妈妈"), QStringLiteral("2024-06-01 00:00:00"),
                 QStringLiteral("2024-06-20 23:59:59")}));
    }

    // Several quick drawings: only the last one's page is loaded.
    void theNewestDrawingWins() {
        ChartLedger ledger;
        ledger.fillYear();
        ItemChartWindow window(ledger.context, ledger.prompter);
        QSignalSpy loaded(&window, &ItemChartWindow::pageLoaded);
        named<QComboBox>(window, "amountBox")->setCurrentText(QStringLiteral("支出"));
        named<QDateTimeEdit>(window, "fromBox")->setDateTime(QDateTime(QDate(2023, 1, 1), {}));
        for (int i = 0; i < 5; ++i) {
            window.drawItemChart();
        }
        named<QRadioButton>(window, "byAccount")->setChecked(true);
        window.drawItemChart();
        // Once every worker has ended and handed back its result, the last drawing's page (by
        // money account) is the only one loaded.
        ledger.context.threadPool().waitForDone();
        QTRY_VERIFY(!loaded.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(loaded.size(), 1);
        QVERIFY(loaded.first().first().toString().contains(QStringLiteral("name:'支付宝'")));
    }

    // A year of a household's spending, as a user sees it (a picture when asked for).
    void aYearOfExpenses() {
        ChartLedger ledger;
        ledger.fillYear();
        ItemChartWindow window(ledger.context, ledger.prompter);
        ChartPageProbe probe(window.chartView());
        QSignalSpy loaded(&window, &ItemChartWindow::pageLoaded);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(1));
        named<QComboBox>(window, "amountBox")->setCurrentText(QStringLiteral("支出"));
        named<QDateTimeEdit>(window, "fromBox")->setDateTime(QDateTime(QDate(2023, 7, 1), {}));
        named<QPushButton>(window, "viewButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, ChartPageProbe::kTimeoutMs);
        QVERIFY(probe.waitForLoads(2));
        QVERIFY(probe.waitForChart());
        const QStringList shown = slices(probe.option());
        QVERIFY(shown.first().startsWith(QStringLiteral("Orlwen未知=")));
        QVERIFY(shown.contains(QStringLiteral("工资=0")));  // income only: a slice of 0
        QVERIFY(shown.last().startsWith(QStringLiteral("餐饮=")));
        QVERIFY2(probe.scriptErrors().isEmpty(), qPrintable(probe.scriptErrors().join('\n')));
        // Let the pie's opening animation end before the picture.
        QTest::qWait(qEnvironmentVariableIsSet("ORLWEN_SCREENSHOT_DIR") ? 1500 : 0);
        saveScreenshot(window, QStringLiteral("item-chart-expense-year"));
    }
};

QTEST_MAIN(ItemChartWindowTest)
#include "ItemChartWindowTest.moc"
