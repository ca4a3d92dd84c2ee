// The record list's load as the main window runs it, against the floor of reading the same rows
// straight from SQLite.
//
// window_load (the measured path): the RecordLoader runs the list's query on a worker and hands
// the rows in batches to a RecordListModel shown in a QTableView with the window's row delegate
// (offscreen platform); after the last batch come the totals text and the window's after-load
// step (row colouring), and the view paints. One iteration is one reload of the list, from the
// start of the load to the painted view.
//
// raw_read (the floor): a connection of its own (sqlite3_open_v2), the fixed query of
// ListReadFloor.h (the plain "ORDER BY addtime DESC" read, written in the bench and never built
// by the code under test), stepping every row and touching every column the list shows. It is a
// benchmark of its own: its repetitions run together, apart from the other paths, and nothing else
// runs in its timed loop.
//
// Threading mode: the program opens its connection with SQLITE_OPEN_NOMUTEX, its own lock
// serialising every call. Both paths are measured in that mode ("nomutex") and with the
// connection in SQLite's serialized mode ("fullmutex") to show what the change saves. For the
// window load this program is linked with --wrap=sqlite3_open_v2, so the program's Database can
// be opened in serialized mode without changing it. CPU times are those of the whole process
// (worker and window thread together).
//
// Memory: measured in processes of their own (this program with --memory=N), several runs:
// resident memory as the program keeps it (nothing trimmed), above the baseline of the shown
// window before the model existed, after the first load and at the peak (VmHWM) over reloads
// and sorts, split into anonymous and file-backed pages and malloc's in-use and held bytes.
//
// The run ends with a summary computed from the medians of the repetitions and runs.
//
//   record_load_bench [--records=100000,1000000] [--memory_runs=5] [benchmark flags]
//   taskset -c 0,1 record_load_bench ...     the same pinned to two cores
//
// The run starts by printing the machine's core count, the cores this process may run on and
// the load average: a figure means little without them. The window's whole path, from the
// login to the totals painted in the real program, is measured by bench/e2e_load.sh.
//
// The ledgers are generated under /tmp on first use.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <sqlite3.h>

#include "BenchReport.h"
#include "LedgerGenerator.h"
#include "ListReadFloor.h"
#include "core/recordlist/ListStatusTexts.h"
#include "core/recordlist/RecordListModel.h"
#include "core/recordlist/RecordLoader.h"
#include "core/recordlist/RecordQuery.h"
#include "core/recordlist/RowHighlighting.h"
#include "core/store/Database.h"
#include "core/store/Statement.h"
#include "ui/mainwin/RowStyleDelegate.h"

namespace {

// While set, every connection this process opens is put in serialized mode, whatever flags its
// opener gives.
std::atomic<bool> g_serializeConnections{false};
// Whether the connection opened last has SQLite's mutex (is in serialized mode).
std::atomic<bool> g_lastOpenedSerialized{false};

}  // namespace

// The linker sends every call of sqlite3_open_v2 in this program here (see CMakeLists.txt).
extern "C" int __real_sqlite3_open_v2(const char* filename, sqlite3** db, int flags,
                                      const char* vfs);
extern "C" int __wrap_sqlite3_open_v2(const char* filename, sqlite3** db, int flags,
                                      const char* vfs) {
    if (g_serializeConnections.load()) {
        flags = (flags & ~SQLITE_OPEN_NOMUTEX) | SQLITE_OPEN_FULLMUTEX;
    }
    const int rc = __real_sqlite3_open_v2(filename, db, flags, vfs);
    g_lastOpenedSerialized.store(rc == SQLITE_OK && sqlite3_db_mutex(*db) != nullptr);
    return rc;
}

namespace {

enum class Mode { NoMutex, FullMutex };

const char* modeName(Mode mode) {
    return mode == Mode::NoMutex ? "nomutex" : "fullmutex";
}

std::string benchName(const char* path, int records, Mode mode) {
    return std::string(path) + "/records:" + std::to_string(records) + "/" + modeName(mode);
}

// The statement of "所有记录" in the default order: every record of account 1.
BuiltQuery allRecordsQuery() {
    return RecordQuery::build(RecordFilter{}, SortState{}, false, 1);
}

// ---------------------------------------------------------------------------------------------
// The floor

void BM_RawRead(benchmark::State& state, int records, Mode mode) {
    const QByteArray path = LedgerGenerator::benchLedger(records).toUtf8();
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY |
                      (mode == Mode::NoMutex ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX);
    if (path.isEmpty() || sqlite3_open_v2(path.constData(), &db, flags, nullptr) != SQLITE_OK ||
        g_lastOpenedSerialized.load() != (mode == Mode::FullMutex)) {
        sqlite3_close(db);
        state.SkipWithError("cannot open the ledger in this mode");
        return;
    }
    int rows = ListReadFloor::read(db);  // the file in the page cache
    for (auto _ : state) {
        rows = ListReadFloor::read(db);
    }
    sqlite3_close(db);
    if (rows != records) {
        state.SkipWithError("the ledger does not read back whole");
        return;
    }
    state.SetItemsProcessed(state.iterations() * records);
}

// ---------------------------------------------------------------------------------------------
// The window path

// The after-load step of the main window (its finishRecordList): every row in the plain style,
// then the rows the colouring mode picks in the highlight colours. Mode 2 (alternate runs of
// equal days) reads every row's date.
void colourRows(RecordListModel& model) {
    constexpr int kColourMode = 2;
    if (model.rowStyleCount() == 0) {
        model.addRowStyle(RowStyle{0, 0xFFFFFF});
    }
    model.setAllRowStyles(1);
    const int highlight = model.addRowStyle(RowStyle{0x000000, 0xFFE0C0});
    model.setRowStyles(RowHighlighting::rowsToHighlight(kColourMode, model), highlight);
}

// Counts the paints of the list's viewport: proof that the view drew the loaded list.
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

// The main window's record list as far as a load goes: the table view set up as the window sets
// it up, shown, and once attached the model and its loader.
class ListWindow {
public:
    explicit ListWindow(Database& db) : m_db(db) {
        m_view.setItemDelegate(new RowStyleDelegate(&m_view));
        m_view.setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_view.setWordWrap(false);
        m_view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view.verticalHeader()->hide();
        m_view.verticalHeader()->setDefaultSectionSize(22);
        m_view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view.horizontalHeader()->setStretchLastSection(false);
        m_view.horizontalHeader()->setMinimumSectionSize(0);
        m_view.viewport()->installEventFilter(&m_paintCounter);
        m_view.resize(1000, 560);
        m_view.show();
        QCoreApplication::processEvents();
    }
    ~ListWindow() {
        // The loader waits for its worker; then the model can go.
        m_loader.reset();
        m_view.setModel(nullptr);
        m_model.reset();
    }
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    // The model in the view and its loader.
    void attachModel() {
        m_model = std::make_unique<RecordListModel>();
        m_view.setModel(m_model.get());
        constexpr int kColumnWidths[] = {0, 60, 150, 150, 100, 100, 150, 125, 150};
        for (int column = 0; column < 9; ++column) {
            m_view.setColumnWidth(column, kColumnWidths[column]);
        }
        m_view.setColumnHidden(RecordListModel::IdColumn, true);
        m_loader = std::make_unique<RecordLoader>(m_db, *m_model);
    }

    // One load as the window runs it: the batches arrive while the event loop runs; after the
    // last one the totals text and the after-load step, then the view paints. Returns the rows
    // loaded, -1 when the query failed.
    int load(const BuiltQuery& q) {
        QEventLoop loop;
        LoadResult result;
        const QMetaObject::Connection done = QObject::connect(
            m_loader.get(), &RecordLoader::finished, &loop, [&result, &loop](const LoadResult& r) {
                result = r;
                loop.quit();
            });
        m_loader->start(q);
        loop.exec();
        QObject::disconnect(done);
        m_totals = ListStatusTexts::totalsText(result.income, result.expense, 0);
        colourRows(*m_model);
        QCoreApplication::processEvents();  // the view repaints the coloured rows
        return result.ok ? result.rows : -1;
    }

    // A header click on a list that holds its whole filter, as the window's controller runs it:
    // the titles, the rows sorted in memory, the after-load step, the view's repaint.
    void sortInMemory(const SortState& sort) {
        m_model->setColumnTitles(RecordQuery::columnTitles(sort));
        m_model->sortRows(sort.column, sort.ascending);
        colourRows(*m_model);
        QCoreApplication::processEvents();
    }

    const RecordListModel& model() const { return *m_model; }
    RecordLoader& loader() { return *m_loader; }

    int paints() const { return m_paintCounter.paints; }

private:
    Database& m_db;
    PaintCounter m_paintCounter;
    QTableView m_view;
    std::unique_ptr<RecordListModel> m_model;
    std::unique_ptr<RecordLoader> m_loader;
    QString m_totals;
};

// Opens the program's Database on the ledger in the given mode; false when it did not open in
// that mode.
bool openLedger(Database& db, const QString& path, Mode mode) {
    g_serializeConnections.store(mode == Mode::FullMutex);
    const bool opened = !path.isEmpty() && db.open(path, false);
    g_serializeConnections.store(false);
    return opened && g_lastOpenedSerialized.load() == (mode == Mode::FullMutex);
}

void BM_WindowLoad(benchmark::State& state, int records, Mode mode) {
    Database db;
    if (!openLedger(db, LedgerGenerator::benchLedger(records), mode)) {
        state.SkipWithError("cannot open the ledger in this mode");
        return;
    }
    ListWindow window(db);
    window.attachModel();
    const BuiltQuery q = allRecordsQuery();
    int rows = window.load(q);  // the file in the page cache, the view's first paint
    const int paintsBefore = window.paints();
    // From the start of a load to its first rows in the list.
    QElapsedTimer clock;
    std::vector<double> firstRowsMs;
    const QMetaObject::Connection first =
        QObject::connect(&window.loader(), &RecordLoader::rowsLoaded, [&](quint64, int shown) {
            if (shown <= static_cast<int>(PackedRecordStore::kDefaultChunkRows)) {
                firstRowsMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            }
        });
    for (auto _ : state) {
        clock.start();
        rows = window.load(q);
    }
    QObject::disconnect(first);
    if (!firstRowsMs.empty()) {
        state.counters["first_rows_ms"] = BenchReport::median(firstRowsMs);
    }
    if (rows != records) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["paints_per_load"] = static_cast<double>(window.paints() - paintsBefore) /
                                        static_cast<double>(state.iterations());
}

// ---------------------------------------------------------------------------------------------
// The header sort

// The columns whose header click is measured: an amount and a text column (and the remark,
// whose texts are the row's own).
constexpr int kSortedColumns[] = {RecordListModel::ExpenseColumn, RecordListModel::CategoryColumn,
                                  RecordListModel::RemarkColumn};

const char* columnName(int column) {
    switch (column) {
        case RecordListModel::ExpenseColumn:
            return "expense";
        case RecordListModel::CategoryColumn:
            return "category";
        default:
            return "remark";
    }
}

std::string sortBenchName(const char* path, int records, int column) {
    return std::string(path) + "/" + columnName(column) + "/records:" + std::to_string(records);
}

// A click on the header of a loaded list, to the repainted view. Clicks alternate the direction
// as the same header clicked again does. requery: the way a click went before, the list loaded
// again in the new order; else the rows sorted in memory.
void BM_HeaderClick(benchmark::State& state, int records, int column, bool requery) {
    Database db;
    if (!openLedger(db, LedgerGenerator::benchLedger(records), Mode::NoMutex)) {
        state.SkipWithError("cannot open the ledger");
        return;
    }
    ListWindow window(db);
    window.attachModel();
    if (window.load(allRecordsQuery()) != records) {
        state.SkipWithError("the list did not load whole");
        return;
    }
    SortState sort;
    for (auto _ : state) {
        sort.setSortColumn(column);
        if (requery) {
            window.load(RecordQuery::build(RecordFilter{}, sort, false, 1));
        } else {
            window.sortInMemory(sort);
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
}

// The floor: std::stable_sort of the same keys in a plain vector (the numbers, or the texts as
// QString), in the list's default order so ties keep it. Copying the keys is not timed.
void BM_SortFloor(benchmark::State& state, int records, int column) {
    Database db;
    if (!openLedger(db, LedgerGenerator::benchLedger(records), Mode::NoMutex)) {
        state.SkipWithError("cannot open the ledger");
        return;
    }
    const char* field = column == RecordListModel::ExpenseColumn    ? "q2"
                        : column == RecordListModel::CategoryColumn ? "lb"
                                                                    : "bs";
    Statement st(db,
                 QStringLiteral("SELECT %1 FROM main_brov WHERE userid = 1 ORDER BY addtime DESC, "
                                "id DESC")
                     .arg(QLatin1String(field)));
    std::vector<double> numbers;
    std::vector<QString> texts;
    while (st.step()) {
        if (column == RecordListModel::ExpenseColumn) {
            numbers.push_back(st.realAt(0));
        } else {
            texts.push_back(st.textAt(0));
        }
    }
    bool ascending = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> n = numbers;
        std::vector<QString> t = texts;
        state.ResumeTiming();
        if (column == RecordListModel::ExpenseColumn) {
            if (ascending) {
                std::stable_sort(n.begin(), n.end());
            } else {
                std::stable_sort(n.begin(), n.end(), std::greater<>());
            }
        } else if (ascending) {
            std::stable_sort(t.begin(), t.end());
        } else {
            std::stable_sort(t.begin(), t.end(), std::greater<>());
        }
        ascending = !ascending;
        benchmark::DoNotOptimize(n.data());
        benchmark::DoNotOptimize(t.data());
        state.PauseTiming();
        n = {};
        t = {};
        state.ResumeTiming();
    }
}

// ---------------------------------------------------------------------------------------------
// Memory

struct MemoryStatus {
    double residentKb = 0;  // VmRSS
    double peakKb = 0;      // VmHWM
    double anonKb = 0;      // RssAnon: the heap, stacks
    double fileKb = 0;      // RssFile: pages of code, fonts and other mapped files
    double heapInUse = 0;   // bytes allocated by malloc, all arenas
    double heapFree = 0;    // bytes freed but still held by malloc (resident or not)
};

MemoryStatus memoryStatus() {
    MemoryStatus status;
    std::ifstream in("/proc/self/status");
    std::string line;
    // Lines such as "VmHWM:\t  123456 kB".
    const auto read = [&line](const char* key, double& value) {
        const size_t length = std::strlen(key);
        if (line.compare(0, length, key) == 0) {
            value = std::atof(line.c_str() + length);
        }
    };
    while (std::getline(in, line)) {
        read("VmRSS:", status.residentKb);
        read("VmHWM:", status.peakKb);
        read("RssAnon:", status.anonKb);
        read("RssFile:", status.fileKb);
    }
    const struct mallinfo2 heap = mallinfo2();
    status.heapInUse = static_cast<double>(heap.uordblks + heap.hblkhd);
    status.heapFree = static_cast<double>(heap.fordblks);
    return status;
}

// Sets the peak (VmHWM) back to the present resident size; false when the kernel refused.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.close();
    return !out.fail();
}

// The memory process: the window shown and empty, then the model, the first load, and reloads
// and sorts. Prints one line "memory records=N key=value ..." of bytes per record above the
// baseline; returns the exit code.
int measureMemory(int records) {
    Database db;
    if (!openLedger(db, LedgerGenerator::benchLedger(records), Mode::NoMutex)) {
        std::fprintf(stderr, "memory: cannot open the ledger of %d records\n", records);
        return 1;
    }
    ListWindow window(db);
    const MemoryStatus baseline = memoryStatus();
    const bool peakReset = resetPeak();
    window.attachModel();

    // All records; header clicks on category and twice on expense (descending, then
    // ascending), sorted in memory; all records again six times.
    bool whole = window.load(allRecordsQuery()) == records;
    const MemoryStatus loaded = memoryStatus();
    SortState sort;
    for (int column : {RecordListModel::CategoryColumn, RecordListModel::ExpenseColumn,
                       RecordListModel::ExpenseColumn}) {
        sort.setSortColumn(column);
        window.sortInMemory(sort);
        whole = window.model().rowCount() == records && whole;
    }
    for (int i = 0; i < 6; ++i) {
        whole = window.load(allRecordsQuery()) == records && whole;
    }
    const MemoryStatus end = memoryStatus();
    if (!whole) {
        std::fprintf(stderr, "memory: a load of %d records did not load whole\n", records);
        return 1;
    }
    const auto kb = [records](double now, double before) {
        return (now - before) * 1024.0 / records;
    };
    const auto bytes = [records](double now, double before) { return (now - before) / records; };
    std::printf(
        "memory records=%d baseline_mb=%.1f peak_reset=%d load=%.1f load_anon=%.1f "
        "load_file=%.1f load_malloc=%.1f load_held=%.1f peak=%.1f kept=%.1f kept_anon=%.1f "
        "kept_file=%.1f kept_malloc=%.1f kept_held=%.1f sqlite_kept=%.1f sqlite_peak=%.1f\n",
        records, baseline.residentKb / 1024.0, peakReset ? 1 : 0,
        kb(loaded.residentKb, baseline.residentKb), kb(loaded.anonKb, baseline.anonKb),
        kb(loaded.fileKb, baseline.fileKb), bytes(loaded.heapInUse, baseline.heapInUse),
        bytes(loaded.heapFree, baseline.heapFree),
        kb(std::max(end.peakKb, end.residentKb), baseline.residentKb),
        kb(end.residentKb, baseline.residentKb), kb(end.anonKb, baseline.anonKb),
        kb(end.fileKb, baseline.fileKb), bytes(end.heapInUse, baseline.heapInUse),
        bytes(end.heapFree, baseline.heapFree),
        static_cast<double>(sqlite3_memory_used()) / records,
        static_cast<double>(sqlite3_memory_highwater(0)) / records);
    std::fflush(stdout);
    return 0;
}

// Runs this program with --memory=N, runs times, each in a fresh process, and prints the
// medians of its figures.
void runMemoryProcesses(int records, int runs) {
    // Bytes per record at the peak: 100 for a million records, 200 for fewer (fixed costs weigh
    // more in a short list).
    const double kBudget = records >= 1000000 ? 100 : 200;
    std::map<std::string, std::vector<double>> figures;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--memory=%1").arg(records)});
        process.waitForFinished(-1);
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
            if (!line.startsWith(QStringLiteral("memory "))) {
                continue;
            }
            for (const QString& pair : line.split(' ', Qt::SkipEmptyParts).mid(1)) {
                const qsizetype eq = pair.indexOf('=');
                if (eq > 0) {
                    figures[pair.left(eq).toStdString()].push_back(pair.mid(eq + 1).toDouble());
                }
            }
        }
    }
    using BenchReport::median;
    const auto range = [&figures](const char* key) {
        const std::vector<double>& v = figures[key];
        char text[64];
        std::snprintf(text, sizeof text, "%6.1f (%.1f-%.1f)", median(v),
                      *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    const auto m = [&figures](const char* key) { return median(figures[key]); };
    if (figures["peak"].empty()) {
        std::printf("records:%d  the memory process failed\n", records);
        return;
    }
    std::printf(
        "records:%d  (baseline %.1f MB, %zu runs%s)\n", records, m("baseline_mb"),
        figures["peak"].size(),
        m("peak_reset") < 1 ? "; the peak could not be reset, it may include start-up" : "");
    std::printf(
        "  after the first load:        %s  anonymous %.1f, file-backed %.1f; malloc in use %.1f, "
        "freed but held %.1f\n",
        range("load").c_str(), m("load_anon"), m("load_file"), m("load_malloc"), m("load_held"));
    std::printf("  peak over 7 loads, 3 sorts:  %s  budget %.0f: %s\n", range("peak").c_str(),
                kBudget, m("peak") <= kBudget ? "within" : "OVER");
    std::printf(
        "  kept after the last load:    %s  anonymous %.1f, file-backed %.1f; malloc in use %.1f, "
        "freed but held %.1f\n",
        range("kept").c_str(), m("kept_anon"), m("kept_file"), m("kept_malloc"), m("kept_held"));
    std::printf("  SQLite's own heap:           %6.1f at the end, %.1f at its peak\n",
                m("sqlite_kept"), m("sqlite_peak"));
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// The summary

void printSummary(const BenchReport::Reporter& reporter, const std::vector<int>& sizes) {
    using BenchReport::medianText;
    using BenchReport::ratio;
    std::printf(
        "\nSummary: medians of the repetitions (min-max). ratio = window_load / "
        "raw_read, both nomutex, from the medians; CPU = the whole process's.\n");
    for (int records : sizes) {
        const BenchReport::Times floor =
            reporter.times(benchName("raw_read", records, Mode::NoMutex));
        const BenchReport::Times window =
            reporter.times(benchName("window_load", records, Mode::NoMutex));
        const BenchReport::Times floorFull =
            reporter.times(benchName("raw_read", records, Mode::FullMutex));
        const BenchReport::Times windowFull =
            reporter.times(benchName("window_load", records, Mode::FullMutex));
        std::printf("records:%d\n", records);
        std::printf("  raw_read (floor), wall:     %s\n", medianText(floor.wallMs).c_str());
        std::printf("  window_load, wall:          %s\n", medianText(window.wallMs).c_str());
        std::printf("  ratio window/floor:         %.2f wall, %.2f CPU\n",
                    ratio(window.wallMs, floor.wallMs), ratio(window.cpuMs, floor.cpuMs));
        const auto saving = [](const std::vector<double>& full, const std::vector<double>& no) {
            const double r = ratio(no, full);
            return r > 0 ? (1 - r) * 100 : 0.0;
        };
        std::printf("  raw_read CPU, fullmutex:    %s\n", medianText(floorFull.cpuMs).c_str());
        std::printf("  raw_read CPU, nomutex:      %s  -> NOMUTEX saves %.1f%%\n",
                    medianText(floor.cpuMs).c_str(), saving(floorFull.cpuMs, floor.cpuMs));
        std::printf("  window_load CPU, fullmutex: %s\n", medianText(windowFull.cpuMs).c_str());
        std::printf("  window_load CPU, nomutex:   %s  -> NOMUTEX saves %.1f%%\n",
                    medianText(window.cpuMs).c_str(), saving(windowFull.cpuMs, window.cpuMs));
        for (int column : kSortedColumns) {
            const BenchReport::Times sortFloor =
                reporter.times(sortBenchName("sort_floor", records, column));
            const BenchReport::Times sorted =
                reporter.times(sortBenchName("header_sort", records, column));
            const BenchReport::Times requery =
                reporter.times(sortBenchName("requery", records, column));
            std::printf(
                "  header click, %-8s:     %s  floor (stable_sort) %s  ratio %.2f; "
                "loading again took %s\n",
                columnName(column), medianText(sorted.wallMs).c_str(),
                medianText(sortFloor.wallMs).c_str(), ratio(sorted.wallMs, sortFloor.wallMs),
                medianText(requery.wallMs).c_str());
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // This program's own flags; the rest goes to the benchmark library.
    std::vector<int> sizes = {100000, 1000000};
    int memoryRecords = 0;
    int memoryRuns = 5;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) {
            sizes = BenchReport::parseSizes(argv[i] + 10);
        } else if (std::strncmp(argv[i], "--memory=", 9) == 0) {
            memoryRecords = std::atoi(argv[i] + 9);
        } else if (std::strncmp(argv[i], "--memory_runs=", 14) == 0) {
            memoryRuns = std::atoi(argv[i] + 14);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int appArgc = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    QApplication app(appArgc, rest.data());
    if (memoryRecords > 0) {
        return measureMemory(memoryRecords);
    }
    BenchReport::printMachine();

    for (int records : sizes) {
        if (LedgerGenerator::benchLedger(records).isEmpty()) {
            std::fprintf(stderr, "cannot write the ledger of %d records\n", records);
            return 1;
        }
        // About half a second of loads per repetition.
        const int iterations = std::max(1, 500000 / records);
        for (Mode mode : {Mode::NoMutex, Mode::FullMutex}) {
            BenchReport::registerTimed(
                benchName("raw_read", records, mode), iterations,
                [records, mode](benchmark::State& state) { BM_RawRead(state, records, mode); });
            BenchReport::registerTimed(
                benchName("window_load", records, mode), iterations,
                [records, mode](benchmark::State& state) { BM_WindowLoad(state, records, mode); });
        }
    }

    for (int records : sizes) {
        const int iterations = std::max(2, 2000000 / records);
        for (int column : kSortedColumns) {
            BenchReport::registerTimed(sortBenchName("sort_floor", records, column), iterations,
                                       [records, column](benchmark::State& state) {
                                           BM_SortFloor(state, records, column);
                                       });
            BenchReport::registerTimed(sortBenchName("header_sort", records, column), iterations,
                                       [records, column](benchmark::State& state) {
                                           BM_HeaderClick(state, records, column, false);
                                       });
            BenchReport::registerTimed(sortBenchName("requery", records, column),
                                       std::max(1, 200000 / records),
                                       [records, column](benchmark::State& state) {
                                           BM_HeaderClick(state, records, column, true);
                                       });
        }
    }

    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(appArgc, rest.data(), reporter)) {
        return 1;
    }
    printSummary(reporter, sizes);
    BenchReport::printMachine();
    if (memoryRuns > 0) {
        std::printf(
            "\nResident memory of the list, bytes per record above the shown window before the "
            "model existed: own process per run, nothing trimmed; medians (min-max).\n");
        for (int records : sizes) {
            runMemoryProcesses(records, memoryRuns);
        }
    }
    benchmark::Shutdown();
    return 0;
}
