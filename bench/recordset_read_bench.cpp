// Reading rows through the access layer (a RecordSet of the program's Database, columns by name
// resolved once per query) against the floor: a raw sqlite3_step loop over the same columns of
// the same rows, on a connection of its own.
//
// Each path is a benchmark of its own, its repetitions run together, apart from the others; the
// summary at the end gives the medians and the ratio of the two medians. The floor is read
// with the connection in the mode the program's Database uses (SQLITE_OPEN_NOMUTEX) and, for
// comparison, in SQLite's serialized mode (SQLITE_OPEN_FULLMUTEX).
//
//   recordset_read_bench [--records=100000,1000000] [benchmark flags]
//
// The ledgers are those of record_load_bench, generated under /tmp on first use.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchReport.h"
#include "LedgerGenerator.h"
#include "core/store/Database.h"

namespace {

constexpr const char* kQuery = "select id, addtime, lb, q1, q2, fl, bs, ljr from main_brov";

// Rows read, or -1 when the query failed.
int readRaw(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    int rows = 0;
    double sum = 0;
    size_t bytes = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        sum += static_cast<double>(sqlite3_column_int64(st, 0));
        for (int c : {1, 2, 5, 6, 7}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
        }
        sum += sqlite3_column_double(st, 3) - sqlite3_column_double(st, 4);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return rc == SQLITE_DONE ? rows : -1;
}

// Rows read, or -1 when the query failed.
int readRecordSet(Database& db) {
    RecordSet rs = db.query(QString::fromLatin1(kQuery));
    const int id = rs.columnIndex(QStringLiteral("id"));
    const int text[] = {rs.columnIndex(QStringLiteral("addtime")),
                        rs.columnIndex(QStringLiteral("lb")), rs.columnIndex(QStringLiteral("fl")),
                        rs.columnIndex(QStringLiteral("bs")),
                        rs.columnIndex(QStringLiteral("ljr"))};
    const int q1 = rs.columnIndex(QStringLiteral("q1"));
    const int q2 = rs.columnIndex(QStringLiteral("q2"));
    int rows = 0;
    double sum = 0;
    size_t bytes = 0;
    while (rs.next()) {
        ++rows;
        sum += static_cast<double>(rs.integerAt(id));
        for (int c : text) {
            bytes += static_cast<size_t>(rs.textAt(c).size());
        }
        sum += rs.realAt(q1) - rs.realAt(q2);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return rs.failed() ? -1 : rows;
}

void BM_RawStep(benchmark::State& state, int records, int mutexFlag) {
    const QByteArray path = LedgerGenerator::benchLedger(records).toUtf8();
    sqlite3* db = nullptr;
    if (path.isEmpty() || sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | mutexFlag,
                                          nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("cannot open the ledger");
        return;
    }
    int rows = readRaw(db);  // the file in the page cache
    for (auto _ : state) {
        rows = readRaw(db);
    }
    sqlite3_close(db);
    if (rows != records) {
        state.SkipWithError("the ledger does not read back whole");
        return;
    }
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_RecordSet(benchmark::State& state, int records) {
    Database db;
    const QString path = LedgerGenerator::benchLedger(records);
    if (path.isEmpty() || !db.open(path, false)) {
        state.SkipWithError("cannot open the ledger");
        return;
    }
    int rows = readRecordSet(db);  // the file in the page cache
    for (auto _ : state) {
        rows = readRecordSet(db);
    }
    if (rows != records) {
        state.SkipWithError("the ledger does not read back whole");
        return;
    }
    state.SetItemsProcessed(state.iterations() * records);
}

std::string rawName(int records, int mutexFlag) {
    return "raw_step/records:" + std::to_string(records) +
           (mutexFlag == SQLITE_OPEN_NOMUTEX ? "/nomutex" : "/fullmutex");
}

std::string recordSetName(int records) {
    return "recordset/records:" + std::to_string(records) + "/nomutex";
}

void printSummary(const BenchReport::Reporter& reporter, const std::vector<int>& sizes) {
    using BenchReport::medianText;
    using BenchReport::ratio;
    std::printf(
        "\nSummary: medians of the repetitions (min-max). ratio = recordset / "
        "raw_step, both nomutex, from the medians.\n");
    for (int records : sizes) {
        const BenchReport::Times raw = reporter.times(rawName(records, SQLITE_OPEN_NOMUTEX));
        const BenchReport::Times rawFull = reporter.times(rawName(records, SQLITE_OPEN_FULLMUTEX));
        const BenchReport::Times layer = reporter.times(recordSetName(records));
        const double noOverFull = ratio(raw.cpuMs, rawFull.cpuMs);
        std::printf("records:%d\n", records);
        std::printf("  raw_step (floor), wall:   %s\n", medianText(raw.wallMs).c_str());
        std::printf("  recordset, wall:          %s\n", medianText(layer.wallMs).c_str());
        std::printf("  ratio recordset/floor:    %.2f wall, %.2f CPU\n",
                    ratio(layer.wallMs, raw.wallMs), ratio(layer.cpuMs, raw.cpuMs));
        std::printf("  raw_step CPU, fullmutex:  %s\n", medianText(rawFull.cpuMs).c_str());
        std::printf("  raw_step CPU, nomutex:    %s  -> NOMUTEX saves %.1f%%\n",
                    medianText(raw.cpuMs).c_str(), noOverFull > 0 ? (1 - noOverFull) * 100 : 0.0);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    BenchReport::Arguments arguments = BenchReport::takeRecords(argc, argv, {100000, 1000000});
    const std::vector<int>& sizes = arguments.sizes;
    int appArgc = arguments.count;
    QCoreApplication app(appArgc, arguments.data());

    for (int records : sizes) {
        if (LedgerGenerator::benchLedger(records).isEmpty()) {
            std::fprintf(stderr, "cannot write the ledger of %d records\n", records);
            return 1;
        }
        // About half a second of reads per repetition.
        const int iterations = std::max(1, 500000 / records);
        for (int mutexFlag : {SQLITE_OPEN_NOMUTEX, SQLITE_OPEN_FULLMUTEX}) {
            BenchReport::registerTimed(rawName(records, mutexFlag), iterations,
                                       [records, mutexFlag](benchmark::State& state) {
                                           BM_RawStep(state, records, mutexFlag);
                                       });
        }
        BenchReport::registerTimed(
            recordSetName(records), iterations,
            [records](benchmark::State& state) { BM_RecordSet(state, records); });
    }

    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(appArgc, arguments.data(), reporter)) {
        return 1;
    }
    printSummary(reporter, sizes);
    benchmark::Shutdown();
    return 0;
}
