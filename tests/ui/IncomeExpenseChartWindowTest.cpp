#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

#include "ChartLedger.h"
#include "ChartPageProbe.h"
#include "Screenshot.h"
#include "core/charts/ChartPages.h"
#include "core/charts/ComparisonTableModel.h"
#include "core/text/Gb18030.h"
#include "ui/charts/ChartImageSaver.h"
#include "ui/charts/ChartView.h"
#include "ui/charts/IncomeExpenseChartWindow.h"

namespace {

template <typename T>
T* named(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

QStringList comboItems(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) {
        items << box.itemText(i);
    }
    return items;
}

// The table as lines of cells joined by "|", the header first.
QStringList tableLines(const QAbstractItemModel& model) {
    QStringList lines;
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c) {
        header << model.headerData(c, Qt::Horizontal).toString();
    }
    lines << header.join(QLatin1Char('|'));
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c) {
            cells << model.index(r, c).data().toString();
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

QList<int> columnWidths(const QTableView& table) {
    QList<int> widths;
    for (int c = 0; c < table.model()->columnCount(); ++c) {
        widths << table.columnWidth(c);
    }
    return widths;
}

// A window opened on a ledger, shown, with its first drawing's totals in the table and its page
// loaded; a probe watches the window's view from the start.
struct OpenWindow {
    explicit OpenWindow(ChartLedger& ledger)
        : window(std::make_unique<IncomeExpenseChartWindow>(ledger.context, ledger.prompter)),
          probe(window->chartView()),
          loaded(window.get(), &IncomeExpenseChartWindow::pageLoaded),
          totals(window.get(), &IncomeExpenseChartWindow::totalsShown) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        waitForDrawing(1);
    }
    // Presses "确定" and waits for the drawing's totals and its page in the view.
    void draw() {
        named<QPushButton>(*window, "drawButton")->click();
        waitForDrawing(drawings + 1);
    }
    void waitForDrawing(int count) {
        drawings = count;
        QTRY_COMPARE_WITH_TIMEOUT(totals.size(), count, ChartPageProbe::kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= count, ChartPageProbe::kTimeoutMs);
        pages = static_cast<int>(loaded.size());
        QVERIFY(probe.waitForLoads(pages));
        QVERIFY(probe.waitForChart());
    }
    QTableView& table() const { return *named<QTableView>(*window, "valueTable"); }

    std::unique_ptr<IncomeExpenseChartWindow> window;
    ChartPageProbe probe;
    QSignalSpy loaded;
    QSignalSpy totals;
    int drawings = 0;
    int pages = 0;
};

// Clicks with the mouse on the middle of a bar, or on a point, of the chart in the window's view.
void clickItem(OpenWindow& open, int series, int index) {
    // A bar has its rectangle as the item's layout; a line keeps its points in the data's layout.
    const QString middle =
        QStringLiteral(
            "(function () { var d = echarts.getInstanceByDom(document.getElementById('main'))"
            ".getModel().getSeriesByIndex(%1).getData(); var l = d.getItemLayout(%2); var p = "
            "d.getLayout('points'); var x = l ? l.x + l.width / 2 : p ? p[2 * %2] : NaN; var y = "
            "l ? l.y + l.height / 2 : p ? p[2 * %2 + 1] : NaN; if (isNaN(x) || isNaN(y)) { "
            "return ''; } return Math.round(x - window.scrollX) + ',' + Math.round(y - "
            "window.scrollY); })()")
            .arg(series)
            .arg(index);
    QVERIFY(open.probe.waitUntil(middle + QStringLiteral(" !== ''")));
    const QStringList xy = open.probe.evaluate(middle).toString().split(QLatin1Char(','));
    QCOMPARE(xy.size(), 2);
    const QPoint at(xy[0].toInt(), xy[1].toInt());
    QWidget* input = open.window->chartView().view()->focusProxy();
    QVERIFY(input != nullptr);
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
}

// Receives the file addresses the window asks the system to open.
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QStringList widthsToText(const QList<int>& widths) {
    QStringList texts;
    for (const int w : widths) {
        texts << QString::number(w);
    }
    return texts;
}

}  // namespace

// The comparison chart window: its selectors, the value table with totals, the page fitted to
// the chart area, and its four chart kinds drawn by the real web engine.
class IncomeExpenseChartWindowTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { ChartView::prepareEngine(); }

private slots:
    // Opening: the days of this month as a simple bar chart of every category, the table with
    // its totals, the page as wide as the area plus 400 in a window narrower than 1000, and the
    // opening logged.
    void opensOnTheDaysOfThisMonth() {
        ChartLedger ledger;
        ledger.writeList(QStringLiteral("收支类别"), QStringLiteral("工资\r\n\r\n餐饮\r\n交通"));
        ledger.add("2024-06-03 09:00:00", "工资", 12000, 0);
        ledger.add("2024-06-03 12:00:00", "餐饮", 0, 25.5);
        ledger.add("2024-06-10 08:00:00", "交通", 0, 6);
        ledger.add("2024-06-10 12:00:00", "旅游", 0, 300);  // not in the list: a row of its own
        ledger.add("2024-06-30 23:59:59", "餐饮", 1.25, 0);
        ledger.add("2024-07-01 00:00:00", "餐饮", 0, 999);
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;

        QCOMPARE(window.windowTitle(), QStringLiteral("收入、支出的图表"));
        QCOMPARE(comboItems(*named<QComboBox>(window, "yearBox")),
                 (QStringList{"2019", "2020", "2021", "2022", "2023", "2024"}));
        QCOMPARE(named<QComboBox>(window, "yearBox")->currentText(), QStringLiteral("2024"));
        QVERIFY(named<QComboBox>(window, "monthBox")->isVisible());
        QVERIFY(named<QLabel>(window, "monthLabel")->isVisible());
        QCOMPARE(named<QComboBox>(window, "monthBox")->currentText(), QStringLiteral("6"));
        QCOMPARE(comboItems(*named<QComboBox>(window, "categoryBox")),
                 (QStringList{"全部", "工资", "餐饮", "交通"}));
        QVERIFY(named<QRadioButton>(window, "dayRadio")->isChecked());
        QVERIFY(named<QRadioButton>(window, "simpleBarRadio")->isChecked());
        QCOMPARE(ledger.logTexts(), QStringList{QStringLiteral("查看对比图表|")});

        const QStringList lines = tableLines(window.tableModel());
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith(QStringLiteral("类别|1日|2日|3日|")));
        QVERIFY(lines[0].endsWith(QStringLiteral("|29日|30日||合计")));
        auto row = [](const QString& name, const QMap<int, QString>& cells, const QString& total) {
            QStringList texts{name};
            for (int day = 1; day <= 30; ++day) {
                texts << cells.value(day);
            }
            texts << QString() << total;
            return texts.join(QLatin1Char('|'));
        };
        QCOMPARE(lines[1], row("工资", {{3, "12000"}}, "12000"));
        QCOMPARE(lines[2], row("餐饮", {{3, "-25.5"}, {30, "1.25"}}, ""));
        QCOMPARE(lines[3], row("交通", {{10, "-6"}}, ""));
        QCOMPARE(lines[4], row("旅游", {{10, "-300"}}, ""));
        QCOMPARE(lines[5], row("", {}, ""));
        QCOMPARE(lines[6], row("合计", {{3, "11974.5"}, {30, "1.25"}}, "12000"));
        QList<int> widths(33, 60);
        widths.first() = 200;
        widths[31] = 5;
        widths[32] = 70;
        QCOMPARE(widthsToText(columnWidths(open.table())), widthsToText(widths));
        QCOMPARE(window.tableModel()
                     .headerData(32, Qt::Horizontal, Qt::TextAlignmentRole)
                     .value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);

        // Chart area 920 × 335 in the 950 × 660 window (which fits a 1366 × 768 screen); the
        // daily page scrolls sideways, its foot left to the scroll bar.
        QCOMPARE(window.size(), QSize(950, 660));
        QCOMPARE(named<QWidget>(window, "chartArea")->size(), QSize(920, 335));
        const QString page = open.loaded.last().first().toString();
        QCOMPARE(ChartPages::chartSize(page).width, 1320);
        QCOMPARE(ChartPages::chartSize(page).height, 335 - ChartPages::kScrollBarReserve);
        QVERIFY(page.contains(QStringLiteral("<style>//body{overflow-x:hidden;}")));

        const QJsonArray series = open.probe.option()[QStringLiteral("series")].toArray();
        QCOMPARE(series.size(), 2);  // no balance in the simple bars
        QCOMPARE(series[1][QStringLiteral("data")].toArray()[9].toDouble(), 306.0);
        QCOMPARE(series[0][QStringLiteral("data")].toArray()[29].toDouble(), 1.25);
        QVERIFY2(open.probe.scriptErrors().isEmpty(),
                 qPrintable(open.probe.scriptErrors().join('\n')));
    }

    // A period click fills the selectors for it and draws nothing; "确定" draws it.
    void aPeriodClickFillsTheSelectorsOnly() {
        ChartLedger ledger;
        ledger.add("2020-02-01 09:00:00", "工资", 100, 0);
        ledger.add("2024-02-01 09:00:00", "工资", 200, 0);
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;

        named<QRadioButton>(window, "yearRadio")->click();
        QCOMPARE(comboItems(*named<QComboBox>(window, "yearBox")).first(), QStringLiteral("1"));
        QCOMPARE(comboItems(*named<QComboBox>(window, "yearBox")).last(), QStringLiteral("10"));
        QCOMPARE(named<QComboBox>(window, "yearBox")->currentText(), QStringLiteral("5"));
        QVERIFY(!named<QComboBox>(window, "monthBox")->isVisible());
        QVERIFY(!named<QLabel>(window, "monthLabel")->isVisible());
        QVERIFY(!window.isDrawing());                     // a drawing would have started at once
        QCOMPARE(window.tableModel().columnCount(), 33);  // still the days drawn at opening

        open.draw();
        QStringList lines = tableLines(window.tableModel());
        QCOMPARE(lines[0], QStringLiteral("类别|2020年|2021年|2022年|2023年|2024年||合计"));
        QCOMPARE(lines[1], QStringLiteral("工资|100||||200||300"));
        QCOMPARE(columnWidths(open.table()).mid(1, 5), QList<int>(5, 140));

        named<QRadioButton>(window, "quarterRadio")->click();
        QCOMPARE(named<QComboBox>(window, "yearBox")->currentText(), QStringLiteral("2024"));
        open.draw();
        lines = tableLines(window.tableModel());
        QCOMPARE(lines[0], QStringLiteral("类别|第1季度|第2季度|第3季度|第4季度||合计"));
        QCOMPARE(columnWidths(open.table()).mid(1, 4), QList<int>(4, 170));
    }

    // A one-category filter: one row, its total, no totals row. "隐藏空列" hides the bucket
    // columns whose last-row value truncates to 0 (0.6 among them); "显示空列" gives them their
    // period's width again.
    void emptyColumnsHideAndShowAgain() {
        ChartLedger ledger;
        ledger.add("2024-01-05 09:00:00", "餐饮", 0.6, 0);
        ledger.add("2024-02-05 09:00:00", "餐饮", 0, 20);
        ledger.add("2024-03-05 09:00:00", "餐饮", 7, 0);
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;
        named<QRadioButton>(window, "monthRadio")->click();
        named<QComboBox>(window, "categoryBox")->setCurrentText(QStringLiteral("餐饮"));
        open.draw();
        const QStringList lines = tableLines(window.tableModel());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1], QStringLiteral("餐饮|0.6|-20|7|||||||||||"));  // total -12.4: empty

        auto* menu = named<QMenu>(window, "tableMenu");
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("导出表格"));
        QVERIFY(menu->actions()[1]->isSeparator());
        QAction* toggle = menu->actions()[2];
        QCOMPARE(toggle->text(), QStringLiteral("隐藏空列"));
        toggle->trigger();
        QCOMPARE(toggle->text(), QStringLiteral("显示空列"));
        QList<int> hidden(12, 0);
        hidden[1] = 100;  // -20
        hidden[2] = 100;  // 7
        QCOMPARE(columnWidths(open.table()).mid(1, 12), hidden);
        QCOMPARE(columnWidths(open.table()).mid(13), (QList<int>{5, 70}));
        toggle->trigger();
        QCOMPARE(toggle->text(), QStringLiteral("隐藏空列"));
        QCOMPARE(columnWidths(open.table()).mid(1, 12), QList<int>(12, 100));
    }

    // The daily bars of a month label only the days with a value; on the page that scrolls
    // sideways the toolbox stays at the right edge of the part in view, and the stacked chart's
    // day labels stay above the scroll bar.
    void theDailyChartsAreReadable() {
        ChartLedger ledger;
        ledger.add("2024-06-03 09:00:00", "工资", 12000, 0);
        ledger.add("2024-06-03 12:00:00", "餐饮", 0, 25.5);
        ledger.add("2024-06-10 08:00:00", "交通", 0, 6);
        ledger.add("2024-06-30 23:59:59", "餐饮", 1.25, 0);
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;

        // The texts of the bars' labels (rich texts "value  {name|series}"), the empty ones left
        // out, whatever the animation.
        const QString labels = QStringLiteral(
            "(function () { var texts = []; echarts.getInstanceByDom(document.getElementById("
            "'main')).getZr().storage.getRoots().forEach(function (root) { root.traverse("
            "function (e) { var label = e.getTextContent && e.getTextContent(); if (label && "
            "!label.ignore && label.style.text) { texts.push(label.style.text); } }); }); "
            "return texts.sort().join(';'); })()");
        const QString expected =
            QStringLiteral("1.25  {name|收入};12000  {name|收入};25.5  {name|支出};6  {name|支出}");
        QVERIFY(open.probe.waitUntil(labels + QStringLiteral(" === ") +
                                     ChartPageProbe::jsString(expected)));

        // The toolbox's right edge, and the right edge of the page in view.
        const QString toolboxInView = QStringLiteral(
            "(function () { var chart = echarts.getInstanceByDom(document.getElementById('main'));"
            " var view = chart.getViewOfComponentModel(chart.getModel().getComponent('toolbox'));"
            " var box = view.group.getBoundingRect(); var right = view.group.x + box.x + "
            "box.width; var edge = window.scrollX + document.documentElement.clientWidth;"
            " return box.width > 0 && right <= edge && right >= edge - 40; })()");
        QVERIFY(open.probe
                    .evaluate(QStringLiteral("document.documentElement.scrollWidth > "
                                             "document.documentElement.clientWidth"))
                    .toBool());
        QVERIFY(open.probe.waitUntil(toolboxInView));

        // A click on the income bar of the 3rd asks for that day's records of every category.
        QSignalSpy asked(&window, &IncomeExpenseChartWindow::recordsAsked);
        using Ask = ChartClicks::RecordsAsk;
        clickItem(open, 0, 2);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, ChartPageProbe::kTimeoutMs);
        QCOMPARE(asked.last().first().value<Ask>(),
                 (Ask{Ask::Field::AnyCategory, QString(), QStringLiteral("2024-06-03 00:00:00"),
                      QStringLiteral("2024-06-03 23:59:59")}));

        open.probe.evaluate(QStringLiteral("window.scrollTo(200, 0); true"));
        QVERIFY(open.probe.waitUntil(QStringLiteral("window.scrollX === 200 && ") + toolboxInView));
        saveScreenshot(window, QStringLiteral("comparison-daily-bars"));

        named<QRadioButton>(window, "stackRadio")->click();
        open.draw();
        // The scroll bar takes the page's foot; the chart, its day labels included, ends above.
        QVERIFY(open.probe
                    .evaluate(QStringLiteral(
                        "document.documentElement.scrollWidth > "
                        "document.documentElement.clientWidth && "
                        "document.getElementById('main').getBoundingClientRect().bottom <= "
                        "document.documentElement.clientHeight"))
                    .toBool());
        QVERIFY(open.probe.waitUntil(toolboxInView));
        // A click on a point of the stacked lines asks for the records of its category that day:
        // on the 3rd the last series, "O'Brien的店", lies on top of those stacked under it.
        open.probe.evaluate(QStringLiteral("window.scrollTo(0, 0); true"));
        QVERIFY(open.probe.waitUntil(QStringLiteral("window.scrollX === 0")));
        clickItem(open, 9, 2);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, ChartPageProbe::kTimeoutMs);
        QCOMPARE(
            asked.last().first().value<Ask>(),
            (Ask{Ask::Field::Category, QStringLiteral("O'Brien的店"),
                 QStringLiteral("2024-06-03 00:00:00"), QStringLiteral("2024-06-03 23:59:59")}));
        QVERIFY2(open.probe.scriptErrors().isEmpty(),
                 qPrintable(open.probe.scriptErrors().join('\n')));
        saveScreenshot(window, QStringLiteral("comparison-daily-stack"));
    }

    // "保存图片" asks for a path, and the page's own renderer draws the chart at twice the size
    // of its element into that PNG, an earlier file replaced whole; a path that cannot be written
    // is told and leaves nothing behind.
    void saveImageWritesThePageAtTwiceItsSize() {
        ChartLedger ledger;
        ledger.fillYear();
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;
        const ChartPages::Size size = ChartPages::chartSize(open.loaded.last().first().toString());
        QCOMPARE(size.width, 1320);

        const QString path = ledger.dir.path() + QStringLiteral("/图表.png");
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier file");
        }
        ledger.prompter.queueSaveFile(path);
        QSignalSpy finished(&window.imageSaver(), &ChartImageSaver::finished);
        named<QPushButton>(window, "saveImageButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, ChartPageProbe::kTimeoutMs);
        QCOMPARE(finished.first().first().toBool(), true);
        const QList<ScriptedPrompter::Asked>& asked = ledger.prompter.asked;
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("保存图片"));
        QCOMPARE(asked.first().filters, QStringList{QStringLiteral("PNG图片 (*.png)")});
        QCOMPARE(asked.first().defaultSuffix, QStringLiteral("png"));
        QVERIFY(asked.first().start.endsWith(QStringLiteral("/收入、支出的图表.png")));
        QImage image;
        QVERIFY(image.load(path, "PNG"));
        QCOMPARE(image.size(), QSize(2 * size.width, 2 * size.height));
        // Drawn on white, with bars in it.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(image.convertToFormat(QImage::Format_Indexed8).colorCount() > 8);
        QVERIFY(ledger.prompter.shown.isEmpty());
        QCOMPARE(QDir(ledger.dir.path()).entryList({QStringLiteral("*.png*")}, QDir::Files),
                 QStringList{QStringLiteral("图表.png")});

        // A second save starts at the last path; a folder that is not there fails.
        ledger.prompter.queueSaveFile(ledger.dir.path() + QStringLiteral("/gone/图表.png"));
        named<QPushButton>(window, "saveImageButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, ChartPageProbe::kTimeoutMs);
        QCOMPARE(asked.last().start, path);
        QCOMPARE(finished.last().first().toBool(), false);
        QCOMPARE(ledger.prompter.lastText(), QStringLiteral("保存图片失败！"));
        QVERIFY(!QFileInfo::exists(ledger.dir.path() + QStringLiteral("/gone")));

        // A cancelled dialog saves nothing.
        ledger.prompter.queueSaveFile(QString());
        named<QPushButton>(window, "saveImageButton")->click();
        QCOMPARE(asked.size(), 3);
        QVERIFY(!window.imageSaver().isSaving());
    }

    // The window opens where it was last closed, at that size, brought inside the screen.
    void theWindowRemembersItsPlace() {
        ChartLedger ledger;
        {
            OpenWindow open(ledger);
            QCOMPARE(open.window->size(), QSize(950, 660));
            open.window->setGeometry(40, 60, 700, 500);
            QTRY_COMPARE(open.window->geometry(), QRect(40, 60, 700, 500));
            QVERIFY(open.window->close());
        }
        QCOMPARE(ledger.context.settingsStore().readSetting(QStringLiteral("收支图表窗口位置"),
                                                            QString()),
                 QStringLiteral("40,60,700,500"));
        IncomeExpenseChartWindow again(ledger.context, ledger.prompter);
        QCOMPARE(again.geometry(), QRect(40, 60, 700, 500));
        QCOMPARE(named<QWidget>(again, "chartArea")->size(), QSize(670, 175));

        // A place off the screen comes back inside it.
        ledger.context.settingsStore().writeSetting(QStringLiteral("收支图表窗口位置"),
                                                    QStringLiteral("90000,60,700,500"));
        IncomeExpenseChartWindow moved(ledger.context, ledger.prompter);
        const QRect free = moved.screen()->availableGeometry();
        QVERIFY(free.contains(moved.geometry()));
        QCOMPARE(moved.size(), QSize(700, 500));
    }

    // A double-click on the table moves the border by 100 pixels; a resize gives the chart the
    // window less 30 by less 325 and fits the page again a second later, no longer sideways.
    void theBorderMovesAndThePageFollowsTheWindow() {
        ChartLedger ledger;
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;
        QWidget* chart = named<QWidget>(window, "chartArea");
        QTableView& table = open.table();
        const int tableHeight = table.height();
        QCOMPARE(chart->height(), 335);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton);
        QCOMPARE(chart->height(), 235);
        QCOMPARE(table.height(), tableHeight + 100);
        QCOMPARE(table.y(), chart->y() + 235 + 2);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton);
        QCOMPARE(chart->height(), 135);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton);
        QCOMPARE(chart->height(), 235);

        const qsizetype pages = open.loaded.size();
        window.resize(1200, 700);
        QCoreApplication::processEvents();
        QCOMPARE(chart->size(), QSize(1170, 375));
        QCOMPARE(table.width(), 1170);
        QTRY_COMPARE_WITH_TIMEOUT(open.loaded.size(), pages + 1, ChartPageProbe::kTimeoutMs);
        const QString page = open.loaded.last().first().toString();
        QCOMPARE(ChartPages::chartSize(page).width, 1170);
        QCOMPARE(ChartPages::chartSize(page).height, 375);
        QVERIFY(page.contains(QStringLiteral("<style>body{overflow-x:hidden;}")));
    }

    // A click on a cell asks for its records once no double-click follows; a double-click
    // moves the border and asks for nothing, and the next click asks again.
    void aCellClickAsksForItsRecordsAndADoubleClickDoesNot() {
        ChartLedger ledger;
        ledger.fillYear();
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;
        QSignalSpy asked(&window, &IncomeExpenseChartWindow::recordsAsked);
        QTableView& table = open.table();
        const ComparisonTableModel& model = window.tableModel();
        auto cellPoint = [&](const char* row, int column) {
            const QModelIndex cell = model.index(
                static_cast<int>(model.rowNames().indexOf(QString::fromUtf8(row))), column);
            table.scrollTo(cell);
            return table.visualRect(cell).center();
        };
        using Ask = ChartClicks::RecordsAsk;

        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cellPoint("餐饮", 3));
        QVERIFY(window.cellAskPending());
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(
            asked.last().first().value<Ask>(),
            (Ask{Ask::Field::Category, QStringLiteral("餐饮"),
                 QStringLiteral("2024-06-03 00:00:00"), QStringLiteral("2024-06-03 23:59:59")}));

        QWidget* chart = named<QWidget>(window, "chartArea");
        const int chartHeight = chart->height();
        // Through the window system, as a user's double-click comes: a click, then the second
        // press as the double-click, and its release.
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {},
                           table.viewport()->mapTo(&window, cellPoint("交通", 5)));
        QCOMPARE(chart->height(), chartHeight - 100);
        QVERIFY(!window.cellAskPending());
        QCOMPARE(asked.size(), 1);

        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cellPoint("合计", 0));
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked.last().first().value<Ask>(),
                 (Ask{Ask::Field::AnyCategory, QString(), QStringLiteral("2024-06-01 00:00:00"),
                      QStringLiteral("2024-06-30 23:59:59")}));
    }

    // "确定" pressed again before a drawing ended: only the last drawing reaches the table.
    void theNewestDrawingWins() {
        ChartLedger ledger;
        ledger.fillYear();
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;
        QSignalSpy shown(&window, &IncomeExpenseChartWindow::drawingShown);
        named<QRadioButton>(window, "monthRadio")->click();
        window.drawComparison();
        named<QRadioButton>(window, "quarterRadio")->click();
        window.drawComparison();
        named<QRadioButton>(window, "yearRadio")->click();
        window.drawComparison();
        ledger.context.threadPool().waitForDone();
        QTRY_COMPARE(shown.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(window.tableModel().bucketCount(), 5);  // the years
    }

    // "导出表格" writes the whole table, the names and totals included, as an XLS file in the
    // folder XLS beside the program, and opens it.
    void exportWritesTheTable() {
        ChartLedger ledger;
        ledger.add("2024-06-03 09:00:00", "工资", 12000, 0);
        OpenWindow open(ledger);
        const QString path = ledger.dir.path() + QStringLiteral("/XLS/六月.xls");
        ledger.prompter.queueSaveFile(path);
        auto* menu = named<QMenu>(*open.window, "tableMenu");
        menu->actions()[0]->trigger();
        QTRY_COMPARE(ledger.prompter.opened.size(), 1);
        QCOMPARE(ledger.prompter.opened[0], path);
        QCOMPARE(ledger.prompter.asked.size(), 1);
        QCOMPARE(ledger.prompter.asked[0].start, ledger.dir.path() + QStringLiteral("/XLS"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The names, a period's title and the totals column, as the XLS file keeps its texts.
        for (const QString& text : {QStringLiteral("类别"), QStringLiteral("30日"),
                                    QStringLiteral("工资"), QStringLiteral("合计")}) {
            QVERIFY2(bytes.contains(toGb18030(text)) || bytes.contains(utf16(text)),
                     qPrintable(text));
        }
    }

    // The four kinds over a year of a household's records draw without a script error: the full
    // bars and the lines with three series, the simple bars with two, the stacked lines with one
    // series per category of the list (pictures when asked for).
    void theFourKindsDraw_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("series");
        QTest::addColumn<QString>("type");
        QTest::newRow("完整柱形图") << "fullBarRadio"
                                    << "monthRadio" << 3 << "bar";
        QTest::newRow("简单柱形图") << "simpleBarRadio"
                                    << "dayRadio" << 2 << "bar";
        QTest::newRow("曲线图") << "lineRadio"
                                << "quarterRadio" << 3 << "line";
        QTest::newRow("类别收支堆叠图") << "stackRadio"
                                        << "monthRadio" << 10 << "line";
    }
    void theFourKindsDraw() {
        QFETCH(QString, radio);
        QFETCH(QString, period);
        QFETCH(int, series);
        QFETCH(QString, type);
        ChartLedger ledger;
        ledger.fillYear();
        OpenWindow open(ledger);
        IncomeExpenseChartWindow& window = *open.window;
        window.resize(1280, 800);
        named<QRadioButton>(window, qPrintable(radio))->click();
        named<QRadioButton>(window, qPrintable(period))->click();
        open.draw();
        const QJsonArray drawn = open.probe.option()[QStringLiteral("series")].toArray();
        QCOMPARE(drawn.size(), series);
        for (const QJsonValue& one : drawn) {
            QCOMPARE(one[QStringLiteral("type")].toString(), type);
        }
        // The page shown is this drawing's: its x axis has this period's labels.
        QCOMPARE(open.probe.option()[QStringLiteral("xAxis")]
                     .toArray()[0][QStringLiteral("data")]
                     .toArray()
                     .size(),
                 window.tableModel().bucketCount());
        QVERIFY2(open.probe.scriptErrors().isEmpty(),
                 qPrintable(open.probe.scriptErrors().join('\n')));
        QTest::qWait(qEnvironmentVariableIsSet("ORLWEN_SCREENSHOT_DIR") ? 1500 : 0);
        saveScreenshot(window, QStringLiteral("comparison-") + radio);
    }
};

QTEST_MAIN(IncomeExpenseChartWindowTest)
#include "IncomeExpenseChartWindowTest.moc"
