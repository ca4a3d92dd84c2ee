// The loan register at scale: its load, its sums and a sort by a column title as the register
// window runs them, against the floor of reading the same rows straight from SQLite.
//
// raw_read (the floor): a connection of its own (sqlite3_open_v2, read-only, no mutex), the
// statement of the view "所有" (every loan of account 1, loan time and id descending) with its
// value bound, stepping every row and touching every column the list shows. It is a benchmark of
// its own: its repetitions run together, apart from the other paths, and nothing else runs in its
// timed loop.
//
// window_load (the measured path): a LoanManagementWindow shown on the offscreen platform over
// the same ledger; one iteration is a click on "所有", from the click to the painted list with
// the four sums in the status bar. The sums are checked against SQLite's own sums of the ledger.
//
// sort (the measured path): on the loaded window, one iteration is a click on a column title,
// from the click to the painted list: the amount "借款金额", the name "名字" (a text) and the date
// "借款日期".
//
// cells_read (a figure, not a target): every shown cell of the loaded list read through the
// list's model, as the export reads the list on the window thread.
//
// Stalls: while a load or a sort runs, a timer on the window thread ticks every 5 ms and the
// longest gap between two ticks (from the click to the painted list) is the longest time the
// window could not answer the user. Figures: the longest of each repetition, their median and
// the longest of all.
//
// The ledger (10^5 loans and 10^5 repayments of one account, Chinese names, order numbers and
// remarks) is generated under /tmp on first use.
//
//   loan_register_bench [--records=100000] [benchmark flags]
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchReport.h"
#include "LoanLedgerGenerator.h"
#include "core/loans/LoanQuery.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "ui/common/Prompter.h"
#include "ui/loans/LoanManagementWindow.h"

namespace {

constexpr int kUserId = 1;
// The register's columns by their titles.
constexpr int kNameColumn = 2;
constexpr int kDateColumn = 3;
constexpr int kAmountColumn = 6;
// The timer that watches the window thread.
constexpr int kTickMs = 5;

// The statement of the view "所有" with both kinds ticked, as the register queries it.
const char* const kAllLoansSql =
    "SELECT id, name, jktime, ddh, lc, qqqq1, qqqq2, fl, bs FROM jk_main WHERE userid = ? "
    "ORDER BY jktime DESC, id DESC";

std::string benchName(const std::string& path, int loans) {
    return path + "/loans:" + std::to_string(loans);
}

// The longest stall of each repetition, by benchmark name.
std::map<std::string, std::vector<double>> g_stallsMs;

// ---------------------------------------------------------------------------------------------
// The floor

// Prepares, binds, steps every row reading every column the list shows, finalises. Returns the
// rows read, -1 on a failure.
int rawRead(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kAllLoansSql, -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_bind_int(st, 1, kUserId) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    int rows = 0;
    double amounts = 0;
    size_t bytes = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        bytes += static_cast<size_t>(sqlite3_column_int64(st, 0));
        for (int c : {1, 2, 3, 4, 7, 8}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
        }
        amounts += sqlite3_column_double(st, 5) + sqlite3_column_double(st, 6);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(amounts);
    benchmark::DoNotOptimize(bytes);
    return rc == SQLITE_DONE ? rows : -1;
}

void BM_RawRead(benchmark::State& state, int loans) {
    const QByteArray path = LoanLedgerGenerator::benchLedger(loans).toUtf8();
    sqlite3* db = nullptr;
    if (path.isEmpty() ||
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("cannot open the ledger");
        return;
    }
    int rows = rawRead(db);  // the file in the page cache
    for (auto _ : state) {
        rows = rawRead(db);
    }
    sqlite3_close(db);
    if (rows != loans) {
        state.SkipWithError("the ledger does not read back whole");
        return;
    }
    state.SetItemsProcessed(state.iterations() * loans);
}

// The four sums of the status bar as SQLite computes them over the ledger.
QString sqlTotalsText(const QString& path) {
    sqlite3* db = nullptr;
    LoanSums sums;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // Amounts that are no numbers count as 0, as in the list.
        sqlite3_prepare_v2(
            db,
            "SELECT lc = '借出', total(CASE WHEN typeof(qqqq1) IN ('integer', 'real') THEN qqqq1 "
            "END), total(CASE WHEN typeof(qqqq2) IN ('integer', 'real') THEN qqqq2 END) "
            "FROM jk_main WHERE userid = ? GROUP BY lc = '借出'",
            -1, &st, nullptr);
        sqlite3_bind_int(st, 1, kUserId);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_int(st, 0) == 1) {
                sums.lentTotal = sqlite3_column_double(st, 1);
                sums.lentOutstanding = sqlite3_column_double(st, 2);
            } else {
                sums.borrowedTotal = sqlite3_column_double(st, 1);
                sums.borrowedOutstanding = sqlite3_column_double(st, 2);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return LoanQuery::totalsText(sums);
}

// The register's query alone (LoanQuery::load on this thread, the program's Database): the read
// into the list's rows with the sums, without the worker, the window and the paint. A figure of
// its own to split the window's ratio; not a target.
void BM_QueryLoad(benchmark::State& state, int loans) {
    Database db;
    if (!db.open(LoanLedgerGenerator::benchLedger(loans), false)) {
        state.SkipWithError("cannot open the ledger");
        return;
    }
    bool lent = true;
    bool borrowed = true;
    const LoanView all = LoanView::ofKinds(LoanView::Kind::All, lent, borrowed);
    int rows = LoanQuery::load(db, kUserId, all).rows.size();  // the file in the page cache
    for (auto _ : state) {
        rows = LoanQuery::load(db, kUserId, all).rows.size();
    }
    if (rows != loans) {
        state.SkipWithError("the query did not read the ledger whole");
        return;
    }
    state.SetItemsProcessed(state.iterations() * loans);
}

// ---------------------------------------------------------------------------------------------
// The window path

// Answers every message box with OK or No: the benchmark never asks for one (nor for another
// dialog).
class SilentPrompter : public MessageBoxPrompter {
public:
    QMessageBox::StandardButton prompt(QWidget*, Icon, const QString&, const QString& text,
                                       QMessageBox::StandardButtons buttons) override {
        std::fprintf(stderr, "unexpected message: %s\n", text.toUtf8().constData());
        return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    }
};

// Counts the paints of the list's viewport: proof that the view drew the list.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A timer on the window thread that ticks every 5 ms; the longest gap between two ticks (the
// start and the end count as ticks) is the window thread's longest stall.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        m_longestNs = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Stops and gives the longest gap in milliseconds.
    double stop() {
        tick();
        m_timer.stop();
        return static_cast<double>(m_longestNs) / 1e6;
    }

private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
};

// The register window on the benchmark's ledger, logged in as account 1, shown offscreen.
class Register {
public:
    explicit Register(const QString& ledger) : m_context(m_programDir.path()) {
        m_opened = !ledger.isEmpty() && m_context.ledgerDb().open(ledger, false);
        m_context.setLoggedIn(QStringLiteral("测试账本"), kUserId);
        if (!m_opened) {
            return;
        }
        m_window = std::make_unique<LoanManagementWindow>(m_context, m_prompter);
        m_list = m_window->findChild<QTableView*>(QStringLiteral("loanList"));
        m_all = m_window->findChild<QPushButton*>(QStringLiteral("loanAll"));
        m_totals = m_window->findChild<QLabel*>(QStringLiteral("loanStatus1"));
        m_list->viewport()->installEventFilter(&m_paintCounter);
        // The first load (today's loans) ends before anything is measured.
        waitForLoad([] {});
        m_window->show();
        QCoreApplication::processEvents();
    }
    ~Register() {
        m_window.reset();
        m_context.teardown();
    }
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

    bool isOpen() const { return m_opened && m_list != nullptr && m_all != nullptr; }

    // A click on "所有", then the loaded list painted. Returns the rows shown.
    int loadAll() {
        waitForLoad([this] { m_all->click(); });
        QCoreApplication::processEvents();  // the view paints the new rows
        return m_list->model()->rowCount();
    }

    // A click on a column title, then the sorted list painted.
    void sortBy(int column) {
        emit m_list->horizontalHeader()->sectionClicked(column);
        QCoreApplication::processEvents();
    }

    // Every shown cell's text, read through the list's model as the export reads them; returns
    // their characters.
    qsizetype readCells() const {
        const QAbstractItemModel& model = *m_list->model();
        qsizetype characters = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 1; column < model.columnCount(); ++column) {
                characters += model.index(row, column).data().toString().size();
            }
        }
        return characters;
    }

    int paints() const { return m_paintCounter.paints; }
    QString totalsText() const { return m_totals->text(); }
    StallMeter& stalls() { return m_stalls; }

private:
    void waitForLoad(const std::function<void()>& start) {
        QEventLoop loop;
        const QMetaObject::Connection shown = QObject::connect(
            m_window.get(), &LoanManagementWindow::loansShown, &loop, &QEventLoop::quit);
        start();
        loop.exec();
        QObject::disconnect(shown);
    }

    QTemporaryDir m_programDir{QStringLiteral("/tmp/orlwen-loan-bench-XXXXXX")};
    AppContext m_context;
    SilentPrompter m_prompter;
    bool m_opened = false;
    std::unique_ptr<LoanManagementWindow> m_window;
    QTableView* m_list = nullptr;
    QPushButton* m_all = nullptr;
    QLabel* m_totals = nullptr;
    PaintCounter m_paintCounter;
    StallMeter m_stalls;
};

void BM_WindowLoad(benchmark::State& state, int loans) {
    const QString ledger = LoanLedgerGenerator::benchLedger(loans);
    Register window(ledger);
    if (!window.isOpen()) {
        state.SkipWithError("cannot open the register");
        return;
    }
    int rows = window.loadAll();  // the file in the page cache
    const int paintsBefore = window.paints();
    double longest = 0;
    for (auto _ : state) {
        window.stalls().start();
        rows = window.loadAll();
        longest = std::max(longest, window.stalls().stop());
    }
    if (rows != loans) {
        state.SkipWithError("the register did not load whole");
        return;
    }
    if (window.totalsText() != sqlTotalsText(ledger)) {
        state.SkipWithError("the register's sums differ from SQLite's");
        return;
    }
    g_stallsMs[benchName("window_load", loans)].push_back(longest);
    state.SetItemsProcessed(state.iterations() * loans);
    state.counters["paints_per_load"] = static_cast<double>(window.paints() - paintsBefore) /
                                        static_cast<double>(state.iterations());
    state.counters["longest_stall_ms"] = longest;
}

// Every shown cell of the loaded register read through its model, as an export reads the list.
void BM_CellsRead(benchmark::State& state, int loans) {
    Register window(LoanLedgerGenerator::benchLedger(loans));
    if (!window.isOpen() || window.loadAll() != loans) {
        state.SkipWithError("cannot load the register");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.readCells());
    }
    state.SetItemsProcessed(state.iterations() * loans);
}

std::string sortName(int loans, int column) {
    const char* title = column == kAmountColumn ? "amount"
                        : column == kNameColumn ? "name"
                                                : "date";
    return benchName(std::string("sort_") + title, loans);
}

void BM_Sort(benchmark::State& state, int loans, int column) {
    Register window(LoanLedgerGenerator::benchLedger(loans));
    if (!window.isOpen() || window.loadAll() != loans) {
        state.SkipWithError("cannot load the register");
        return;
    }
    const int paintsBefore = window.paints();
    double longest = 0;
    for (auto _ : state) {
        window.stalls().start();
        window.sortBy(column);
        longest = std::max(longest, window.stalls().stop());
    }
    g_stallsMs[sortName(loans, column)].push_back(longest);
    state.SetItemsProcessed(state.iterations() * loans);
    state.counters["paints_per_sort"] = static_cast<double>(window.paints() - paintsBefore) /
                                        static_cast<double>(state.iterations());
    state.counters["longest_stall_ms"] = longest;
}

// ---------------------------------------------------------------------------------------------
// The summary

void printSummary(const BenchReport::Reporter& reporter, const std::vector<int>& sizes) {
    using BenchReport::median;
    using BenchReport::medianText;
    using BenchReport::ratio;
    constexpr double kLoadTarget = 1.5;
    constexpr double kSortTargetMs = 200;
    constexpr double kStallTargetMs = 50;
    const auto stallText = [](const std::string& name) {
        const std::vector<double>& v = g_stallsMs[name];
        if (v.empty()) {
            return std::string("-");
        }
        const double longest = *std::max_element(v.begin(), v.end());
        char text[128];
        std::snprintf(text, sizeof text, "%.1f ms median, %.1f ms longest (target %.0f: %s)",
                      median(v), longest, kStallTargetMs,
                      longest <= kStallTargetMs ? "within" : "OVER");
        return std::string(text);
    };
    std::printf(
        "\nSummary: medians of the repetitions (min-max), wall time. ratio = window_load / "
        "raw_read from the medians. Stall: the longest gap of a 5 ms timer on the window thread "
        "in each repetition.\n");
    for (int loans : sizes) {
        const BenchReport::Times floor = reporter.times(benchName("raw_read", loans));
        const BenchReport::Times query = reporter.times(benchName("query_load", loans));
        const BenchReport::Times load = reporter.times(benchName("window_load", loans));
        const double loadRatio = ratio(load.wallMs, floor.wallMs);
        std::printf("loans:%d (and as many repayments)\n", loans);
        std::printf("  raw_read (floor):      %s\n", medianText(floor.wallMs).c_str());
        std::printf("  query_load (no window): %s  ratio %.2f\n", medianText(query.wallMs).c_str(),
                    ratio(query.wallMs, floor.wallMs));
        std::printf("  window_load:           %s\n", medianText(load.wallMs).c_str());
        std::printf("  ratio load/floor:      %.2f wall, %.2f CPU (target %.1f: %s)\n", loadRatio,
                    ratio(load.cpuMs, floor.cpuMs), kLoadTarget,
                    loadRatio > 0 && loadRatio <= kLoadTarget ? "within" : "OVER");
        std::printf("  load stall:            %s\n",
                    stallText(benchName("window_load", loans)).c_str());
        std::printf("  cells_read (as export): %s\n",
                    medianText(reporter.times(benchName("cells_read", loans)).wallMs).c_str());
        for (int column : {kAmountColumn, kNameColumn, kDateColumn}) {
            const std::string name = sortName(loans, column);
            const BenchReport::Times sort = reporter.times(name);
            const double ms = median(sort.wallMs);
            std::printf("  %-22s %s (target %.0f ms: %s)\n",
                        (name.substr(0, name.find('/')) + ":").c_str(),
                        medianText(sort.wallMs).c_str(), kSortTargetMs,
                        !sort.wallMs.empty() && ms <= kSortTargetMs ? "within" : "OVER");
            std::printf("  %-22s %s\n", "  its stall:", stallText(name).c_str());
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/wqy");
    }
    BenchReport::Arguments arguments = BenchReport::takeRecords(argc, argv, {100000});
    QApplication app(arguments.count, arguments.data());

    for (int loans : arguments.sizes) {
        if (LoanLedgerGenerator::benchLedger(loans).isEmpty()) {
            std::fprintf(stderr, "cannot write the ledger of %d loans\n", loans);
            return 1;
        }
        // About half a second of work per repetition at the old speed, at least three clicks.
        const int iterations = std::max(3, 300000 / loans);
        BenchReport::registerTimed(benchName("raw_read", loans), iterations,
                                   [loans](benchmark::State& state) { BM_RawRead(state, loans); });
        BenchReport::registerTimed(
            benchName("query_load", loans), iterations,
            [loans](benchmark::State& state) { BM_QueryLoad(state, loans); });
        BenchReport::registerTimed(
            benchName("window_load", loans), iterations,
            [loans](benchmark::State& state) { BM_WindowLoad(state, loans); });
        BenchReport::registerTimed(
            benchName("cells_read", loans), iterations,
            [loans](benchmark::State& state) { BM_CellsRead(state, loans); });
        for (int column : {kAmountColumn, kNameColumn, kDateColumn}) {
            BenchReport::registerTimed(
                sortName(loans, column), iterations,
                [loans, column](benchmark::State& state) { BM_Sort(state, loans, column); });
        }
    }

    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(arguments.count, arguments.data(), reporter)) {
        return 1;
    }
    printSummary(reporter, arguments.sizes);
    benchmark::Shutdown();
    return 0;
}
