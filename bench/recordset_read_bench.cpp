// Reading rows through the access layer (RecordSet, columns by name resolved once per query)
// against the floor: a raw sqlite3_step loop over the same columns of the same rows.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>

#include <sqlite3.h>

#include "core/store/Database.h"
#include "core/store/Schema.h"

namespace {

constexpr const char* kQuery = "select id, addtime, lb, q1, q2, fl, bs, ljr from main_brov";

const QString& ledgerPath(int rows) {
    static QString path;
    static int madeRows = -1;
    if (madeRows == rows) {
        return path;
    }
    path = QDir::tempPath() + QStringLiteral("/orlwen-recordset-bench-%1.brov").arg(rows);
    QFile::remove(path);
    Schema::createLedgerFile(path);
    Database db;
    db.open(path, false);
    Transaction tx(db);
    const QString categories[] = {"餐饮", "交通", "工资", "房租", "日用品"};
    for (int i = 0; i < rows; ++i) {
        db.execute(
            QStringLiteral("insert into main_brov (addtime, lb, q1, q2, fl, bs, userid, ljr) "
                           "values (?, ?, ?, ?, ?, ?, 1, ?)"),
            {QStringLiteral("2024-05-01 08:30:00"), categories[i % 5], i % 7 == 0 ? 5000.0 : 0.0,
             12.5 + i % 100, QStringLiteral("支付宝"), QStringLiteral("午饭和同事一起"),
             QStringLiteral("小王")});
    }
    tx.commit();
    madeRows = rows;
    return path;
}

double readRaw(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    double sum = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += static_cast<double>(sqlite3_column_int64(st, 0));
        for (int c : {1, 2, 5, 6, 7}) {
            bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        }
        sum += sqlite3_column_double(st, 3) - sqlite3_column_double(st, 4);
    }
    sqlite3_finalize(st);
    return sum + static_cast<double>(bytes);
}

double readRecordSet(Database& db) {
    RecordSet rs = db.query(QString::fromLatin1(kQuery));
    const int id = rs.columnIndex(QStringLiteral("id"));
    const int text[] = {rs.columnIndex(QStringLiteral("addtime")),
                        rs.columnIndex(QStringLiteral("lb")), rs.columnIndex(QStringLiteral("fl")),
                        rs.columnIndex(QStringLiteral("bs")),
                        rs.columnIndex(QStringLiteral("ljr"))};
    const int q1 = rs.columnIndex(QStringLiteral("q1"));
    const int q2 = rs.columnIndex(QStringLiteral("q2"));
    double sum = 0;
    size_t bytes = 0;
    while (rs.next()) {
        sum += static_cast<double>(rs.integerAt(id));
        for (int c : text) {
            bytes += static_cast<size_t>(rs.textAt(c).size());
        }
        sum += rs.realAt(q1) - rs.realAt(q2);
    }
    return sum + static_cast<double>(bytes);
}

void BM_RawStep(benchmark::State& state) {
    const QByteArray path = ledgerPath(static_cast<int>(state.range(0))).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readRaw(db));
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecordSet(benchmark::State& state) {
    Database db;
    db.open(ledgerPath(static_cast<int>(state.range(0))), false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readRecordSet(db));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both paths in one run, alternating, so the ratio is measured under the same conditions.
void BM_RecordSetOverRawRatio(benchmark::State& state) {
    const QString& path = ledgerPath(static_cast<int>(state.range(0)));
    const QByteArray utf8 = path.toUtf8();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(utf8.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    Database db;
    db.open(path, false);
    using Clock = std::chrono::steady_clock;
    Clock::duration rawTime{}, layerTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(readRaw(raw));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(readRecordSet(db));
        auto t2 = Clock::now();
        rawTime += t1 - t0;
        layerTime += t2 - t1;
    }
    sqlite3_close(raw);
    state.counters["ratio"] = std::chrono::duration<double>(layerTime).count() /
                              std::chrono::duration<double>(rawTime).count();
}

}  // namespace

BENCHMARK(BM_RawStep)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordSet)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordSetOverRawRatio)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
