// The comparison chart of ten years measured as the user waits for it, the page included: the
// real "收入、支出的图表" window on a generated ledger, "年" and ten years chosen, "确定" pressed,
// and the time from that click to the chart page finished loading in the window's web view
// (ChartView::loadFinished: the page parsed, the chart script run, the chart drawn), and to the
// chart's canvas being there (asked from the page). The window's first drawing, when it opens,
// starts the web engine and is not timed.
//
// The floor is the comparison's sums from one SQL GROUP BY (the query of chart_aggregation_bench's
// "years" floor), stepped raw on a connection of its own, run in this process before the window
// opens, after one read that brings the file into the page cache.
//
//   chart_page_tool [--records=1000000] [--runs=3]
//
// Runs on whatever platform Qt is given (under Xvfb as bench/chart_page_e2e.sh runs it, or
// QT_QPA_PLATFORM=offscreen). Prints the machine's cores and load, each run, then the medians
// with their ranges and the ratio to the floor's median. The ledger is record_load_bench's,
// generated under /tmp on first use (records of account 1 spread evenly over 2014 … 2023).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchReport.h"
#include "LedgerGenerator.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"
#include "core/text/Gb18030.h"
#include "ui/charts/ChartView.h"
#include "ui/charts/IncomeExpenseChartWindow.h"
#include "ui/common/Prompter.h"

namespace {

constexpr int kUserId = 1;
constexpr const char* kFloorSql =
    "SELECT substr(addtime, 1, 4), lb, TOTAL(q1), TOTAL(q2) FROM main_brov WHERE addtime >= ?1 "
    "AND addtime <= ?2 AND userid = ?3 GROUP BY 1, 2";
constexpr const char* kFrom = "2014-01-01 00:00:00";
constexpr const char* kTo = "2023-12-31 23:59:59";

// The generator's categories, as the category list of a ledger like it would hold them.
const char* const kCategories[] = {
    "工资",     "奖金",     "兼职收入", "理财收益", "报销",     "红包收入", "退款",
    "其他收入", "餐饮",     "早餐",     "午餐",     "晚餐",     "买菜",     "水果零食",
    "交通",     "打车",     "地铁公交", "加油",     "停车费",   "房租",     "水电燃气",
    "物业费",   "话费网费", "日用品",   "服饰鞋包", "化妆护肤", "医疗药品", "教育培训",
    "书籍",     "娱乐",     "旅游",     "运动健身", "人情往来", "红包",     "孝敬父母",
    "宠物",     "数码电器", "家居",     "保险",     "维修",     "快递",     "其他支出"};

// Answers every message box with OK or No: the tool never asks for one.
class SilentPrompter : public MessageBoxPrompter {
public:
    QMessageBox::StandardButton prompt(QWidget*, Icon, const QString&, const QString& text,
                                       QMessageBox::StandardButtons buttons) override {
        std::fprintf(stderr, "unexpected message: %s\n", text.toUtf8().constData());
        return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// "median (min-max)".
std::string summary(const std::vector<double>& values) {
    if (values.empty()) {
        return "-";
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.0f (%.0f-%.0f)", median(values),
                  *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

// One read of the floor: every group stepped, every column read. Returns the groups, -1 on a
// failure.
int floorRead(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kFloorSql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    sqlite3_bind_text(st, 1, kFrom, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, kTo, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, kUserId);
    int groups = 0;
    double sum = 0;
    size_t bytes = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++groups;
        bytes += static_cast<size_t>(sqlite3_column_bytes(st, 0)) +
                 static_cast<size_t>(sqlite3_column_bytes(st, 1));
        sum += sqlite3_column_double(st, 2) + sqlite3_column_double(st, 3);
    }
    sqlite3_finalize(st);
    asm volatile("" : : "r,m"(sum), "r,m"(bytes) : "memory");
    return rc == SQLITE_DONE ? groups : -1;
}

std::vector<double> floorTimes(const QString& path, int runs) {
    sqlite3* db = nullptr;
    std::vector<double> ms;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        floorRead(db) <= 0) {
        sqlite3_close(db);
        return ms;
    }
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        floorRead(db);
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    sqlite3_close(db);
    return ms;
}

// Runs the event loop until done() holds or timeoutMs passed; false on the time-out.
template <typename Done>
bool waitUntil(Done done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Whether the page's chart has drawn (its ECharts instance and canvas exist); asks the page and
// waits for the answer.
bool chartDrawn(QWebEnginePage& page) {
    bool answered = false;
    bool drawn = false;
    page.runJavaScript(
        QStringLiteral("(function() { var el = document.getElementById('main');"
                       " var chart = el && window.echarts && echarts.getInstanceByDom(el);"
                       " return !!chart && el.querySelector('canvas, svg') !== null; })()"),
        [&](const QVariant& value) {
            drawn = value.toBool();
            answered = true;
        });
    waitUntil([&] { return answered; });
    return drawn;
}

int intArg(int argc, char** argv, const char* name, int fallback) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            return std::max(1, std::atoi(argv[i] + prefix.size()));
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int records = intArg(argc, argv, "records", 1000000);
    const int runs = intArg(argc, argv, "runs", 3);
    ChartView::prepareEngine();
    QApplication app(argc, argv);
    BenchReport::printMachine();

    const QString ledger = LedgerGenerator::benchLedger(records);
    if (ledger.isEmpty()) {
        std::fprintf(stderr, "cannot make the ledger\n");
        return 1;
    }
    const std::vector<double> floor = floorTimes(ledger, runs);
    if (floor.empty()) {
        std::fprintf(stderr, "cannot read %s\n", ledger.toUtf8().constData());
        return 1;
    }

    QTemporaryDir programDir(QStringLiteral("/tmp/orlwen-chart-page-XXXXXX"));
    AppContext context(programDir.path());
    QDir().mkpath(context.dataDir());
    {
        QStringList lines;
        for (const char* category : kCategories) {
            lines << QString::fromUtf8(category);
        }
        QFile list(ChoiceListFiles::listFilePath(context.dataDir(), ChoiceListFiles::kCategories));
        if (!list.open(QIODevice::WriteOnly) ||
            list.write(toGb18030(lines.join(QStringLiteral("\r\n")))) < 0) {
            std::fprintf(stderr, "cannot write the category list\n");
            return 1;
        }
    }
    if (!context.ledgerDb().open(ledger, false)) {
        std::fprintf(stderr, "cannot open %s\n", ledger.toUtf8().constData());
        return 1;
    }
    context.setLoggedIn(QStringLiteral("测试账本"), kUserId);
    // The ten years up to the ledger's last.
    context.now = [] { return QDateTime(QDate(2023, 12, 31), QTime(12, 0)); };

    SilentPrompter prompter;
    std::vector<double> loadedMs;
    std::vector<double> drawnMs;
    std::vector<double> sumsMs;
    {
        IncomeExpenseChartWindow window(context, prompter);
        int pagesFinished = 0;
        bool lastOk = false;
        QObject::connect(&window.chartView(), &ChartView::loadFinished, [&](bool ok) {
            ++pagesFinished;
            lastOk = ok;
        });
        int drawings = 0;
        QObject::connect(&window, &IncomeExpenseChartWindow::drawingShown, [&] { ++drawings; });
        window.show();
        // The opening drawing: the engine's first start.
        if (!waitUntil([&] { return pagesFinished >= 1 && !window.isDrawing(); })) {
            std::fprintf(stderr, "the window's first page did not load\n");
            return 1;
        }
        window.findChild<QRadioButton*>(QStringLiteral("yearRadio"))->click();
        window.findChild<QComboBox*>(QStringLiteral("yearBox"))
            ->setCurrentText(QStringLiteral("10"));
        auto* draw = window.findChild<QPushButton*>(QStringLiteral("drawButton"));
        for (int run = 0; run < runs; ++run) {
            const int pagesBefore = pagesFinished;
            const int drawingsBefore = drawings;
            QElapsedTimer clock;
            clock.start();
            draw->click();
            if (!waitUntil([&] { return drawings > drawingsBefore; })) {
                std::fprintf(stderr, "the drawing did not finish\n");
                return 1;
            }
            sumsMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            if (!waitUntil([&] { return pagesFinished > pagesBefore; }) || !lastOk) {
                std::fprintf(stderr, "the page did not load\n");
                return 1;
            }
            loadedMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            if (!waitUntil([&] { return chartDrawn(*window.chartView().page()); })) {
                std::fprintf(stderr, "the chart was not drawn\n");
                return 1;
            }
            drawnMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            std::printf(
                "run %d: sums in the window %.1f ms, page finished %.1f ms, chart drawn %.1f "
                "ms after the click\n",
                run + 1, sumsMs.back(), loadedMs.back(), drawnMs.back());
        }
    }
    context.teardown();

    const double floorMedian = median(floor);
    std::printf("records %d, ten years (2014-2023)\n", records);
    std::printf("floor (GROUP BY read alone): %s ms\n", summary(floor).c_str());
    std::printf("sums in the window:          %s ms = %.2f x the floor\n", summary(sumsMs).c_str(),
                median(sumsMs) / floorMedian);
    std::printf("page finished:               %s ms = %.2f x the floor\n",
                summary(loadedMs).c_str(), median(loadedMs) / floorMedian);
    std::printf("chart drawn (asked):         %s ms = %.2f x the floor\n", summary(drawnMs).c_str(),
                median(drawnMs) / floorMedian);
    return 0;
}
