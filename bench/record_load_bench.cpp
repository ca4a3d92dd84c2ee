// Loading the record list the way the main window does (query on a worker, rows into the
// compact list model in batches on the window's thread, totals and their text) against the
// floor: a raw sqlite3_step loop over the same statement reading the same columns of the same
// rows. Reports the ratio of the two and the resident memory per record of the loaded list
// above the empty list. The ledgers are generated under /tmp on first use.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <malloc.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>

#include <sqlite3.h>

#include "LedgerGenerator.h"
#include "core/recordlist/RecordListModel.h"
#include "core/recordlist/RecordListOps.h"
#include "core/recordlist/RecordLoader.h"
#include "core/recordlist/RecordQuery.h"
#include "core/store/Database.h"

namespace {

QString ledgerPath(int records) {
    const QString path = QStringLiteral("/tmp/orlwen-bench-ledger-%1.brov").arg(records);
    if (!QFileInfo::exists(path)) {
        LedgerGenerator::generate(path, records);
    }
    return path;
}

// The statement of "所有记录" in the default order: every record of the ledger.
BuiltQuery allRecordsQuery() {
    return RecordQuery::build(RecordFilter{}, SortState{}, false, 1);
}

long residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The floor: step through the rows and touch every column the list shows.
double rawLoad(sqlite3* db, const BuiltQuery& q) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
    sqlite3_bind_int64(st, 1, q.params.value(0).toLongLong());  // the account: all records
    double income = 0;
    double expense = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        bytes += static_cast<size_t>(sqlite3_column_int64(st, 0));
        for (int c : {1, 2, 5, 6, 7}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
        }
        income += sqlite3_column_double(st, 3);
        expense += sqlite3_column_double(st, 4);
    }
    sqlite3_finalize(st);
    return income - expense + static_cast<double>(bytes);
}

// The real path: worker, batches into the model, totals text. Returns the rows loaded.
int realLoad(Database& db, RecordListModel& model, const BuiltQuery& q) {
    RecordLoader loader(db, model);
    QEventLoop loop;
    LoadResult result;
    QObject::connect(&loader, &RecordLoader::finished, &loop, [&](const LoadResult& r) {
        result = r;
        loop.quit();
    });
    loader.start(q);
    loop.exec();
    benchmark::DoNotOptimize(RecordListOps::totalsText(result.income, result.expense, 0));
    return result.rows;
}

void BM_RecordListLoad(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    Database db;
    if (!db.open(ledgerPath(records), false)) {
        state.SkipWithError("no ledger");
        return;
    }
    const BuiltQuery q = allRecordsQuery();
    // Warm the page cache for both paths.
    benchmark::DoNotOptimize(rawLoad(db.handle(), q));

    using Clock = std::chrono::steady_clock;
    // Memory of the loaded list above the empty list, measured before the timed loop so
    // that no memory freed by earlier loads is counted as the list's.
    {
        malloc_trim(0);
        RecordListModel measured;
        const long empty = residentBytes();
        const int loadedRows = realLoad(db, measured, q);
        const long loaded = residentBytes();
        malloc_trim(0);  // what the allocator still holds from the freed batches is not the list's
        const long trimmed = residentBytes();
        state.counters["bytes_per_record"] = static_cast<double>(trimmed - empty) / loadedRows;
        state.counters["bytes_per_record_untrimmed"] =
            static_cast<double>(loaded - empty) / loadedRows;

        // The after-load colouring runs on the window's thread: how long it takes on this list.
        const auto h0 = Clock::now();
        benchmark::DoNotOptimize(RecordListOps::rowsToHighlight(2, measured));
        const auto h1 = Clock::now();
        benchmark::DoNotOptimize(RecordListOps::rowsToHighlight(3, measured));
        const auto h2 = Clock::now();
        state.counters["colour_by_day_ms"] =
            std::chrono::duration<double, std::milli>(h1 - h0).count();
        state.counters["colour_expense_ms"] =
            std::chrono::duration<double, std::milli>(h2 - h1).count();
    }

    Clock::duration rawTime{};
    Clock::duration loadTime{};
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(rawLoad(db.handle(), q));
        const auto t1 = Clock::now();
        RecordListModel model;
        rows = realLoad(db, model, q);
        const auto t2 = Clock::now();
        rawTime += t1 - t0;
        loadTime += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    state.counters["raw_ms"] =
        std::chrono::duration<double, std::milli>(rawTime).count() / iterations;
    state.counters["load_ms"] =
        std::chrono::duration<double, std::milli>(loadTime).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(loadTime).count() /
                              std::chrono::duration<double>(rawTime).count();
}

}  // namespace

BENCHMARK(BM_RecordListLoad)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
