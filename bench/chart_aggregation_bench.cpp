// The charts' sums over a large ledger against the floor: the same sums from one SQL GROUP BY,
// stepped raw on a connection of its own.
//
//   item:        the item chart's slices (expense by category) over the whole ledger
//   years:       the comparison chart's run of ten years (series and the category cells)
//   months:      the comparison chart's months of one year (a tenth of the ledger)
//
// Each path is a benchmark of its own, its repetitions run together, apart from the others; the
// summary at the end gives the medians and the ratio of each path to its floor.
//
//   chart_aggregation_bench [--records=1000000] [benchmark flags]
//
// The ledgers are those of record_load_bench, generated under /tmp on first use (records of
// account 1 spread evenly over 2014 … 2023).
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
#include "core/charts/ComparisonAggregation.h"
#include "core/charts/ItemSlices.h"
#include "core/store/Database.h"

namespace {

constexpr const char* kFrom = "2014-01-01 00:00:00";
constexpr const char* kTo = "2023-12-31 23:59:59";
constexpr int kUserId = 1;

struct Floor {
    const char* name;
    const char* sql;  // parameters: from, to, user
    const char* from;
    const char* to;
};

const Floor kFloors[] = {
    {"item",
     "SELECT lb, TOTAL(q2) FROM main_brov WHERE addtime >= ?1 AND addtime <= ?2 AND "
     "userid = ?3 GROUP BY lb",
     kFrom, kTo},
    {"years",
     "SELECT substr(addtime, 1, 4), lb, TOTAL(q1), TOTAL(q2) FROM main_brov WHERE addtime >= ?1 "
     "AND addtime <= ?2 AND userid = ?3 GROUP BY 1, 2",
     kFrom, kTo},
    {"months",
     "SELECT substr(addtime, 6, 2), lb, TOTAL(q1), TOTAL(q2) FROM main_brov WHERE addtime >= "
     "?1 AND addtime <= ?2 AND userid = ?3 GROUP BY 1, 2",
     "2019-01-01 00:00:00", "2019-12-31 23:59:59"},
};

// Groups read, or -1 when the query failed.
int groupBy(sqlite3* db, const Floor& floor) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, floor.sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    sqlite3_bind_text(st, 1, floor.from, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, floor.to, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, kUserId);
    int groups = 0;
    double sum = 0;
    int rc = SQLITE_ROW;
    const int columns = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++groups;
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            } else {
                sum += sqlite3_column_double(st, c);
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rc == SQLITE_DONE ? groups : -1;
}

void BM_Floor(benchmark::State& state, int records, const Floor& floor) {
    const QByteArray path = LedgerGenerator::benchLedger(records).toUtf8();
    sqlite3* db = nullptr;
    if (path.isEmpty() ||
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("cannot open the ledger");
        return;
    }
    int groups = groupBy(db, floor);  // the file in the page cache
    for (auto _ : state) {
        groups = groupBy(db, floor);
    }
    sqlite3_close(db);
    if (groups <= 0) {
        state.SkipWithError("the floor read no groups");
    }
}

ComparisonAggregation::Request comparison(ComparisonAggregation::Period period) {
    ComparisonAggregation::Request request;
    request.userId = kUserId;
    request.period = period;
    request.year = 2019;
    request.month = 1;
    request.yearCount = 10;
    request.currentYear = 2023;
    request.filter = ComparisonAggregation::kAllCategories;
    // The generator's categories, as a category list would give them.
    request.rows = ComparisonAggregation::tableRows(
        ComparisonAggregation::kAllCategories,
        {"工资",     "奖金",     "兼职收入", "理财收益", "报销",     "红包收入", "退款",
         "其他收入", "餐饮",     "早餐",     "午餐",     "晚餐",     "买菜",     "水果零食",
         "交通",     "打车",     "地铁公交", "加油",     "停车费",   "房租",     "水电燃气",
         "物业费",   "话费网费", "日用品",   "服饰鞋包", "化妆护肤", "医疗药品", "教育培训",
         "书籍",     "娱乐",     "旅游",     "运动健身", "人情往来", "红包",     "孝敬父母",
         "宠物",     "数码电器", "家居",     "保险",     "维修",     "快递",     "其他支出"});
    return request;
}

void BM_Program(benchmark::State& state, int records, const std::string& which) {
    Database db;
    const QString path = LedgerGenerator::benchLedger(records);
    if (path.isEmpty() || !db.open(path, false)) {
        state.SkipWithError("cannot open the ledger");
        return;
    }
    auto once = [&]() -> bool {
        if (which == "item") {
            const QList<ChartPages::Slice> slices =
                ItemSlices::sum(db, {kUserId, QString::fromLatin1(kFrom), QString::fromLatin1(kTo),
                                     ItemSlices::Grouping::Category, ItemSlices::Amount::Expense});
            benchmark::DoNotOptimize(slices.data());
            return !slices.isEmpty();
        }
        const ComparisonAggregation::Result result = ComparisonAggregation::aggregate(
            db, comparison(which == "years" ? ComparisonAggregation::Period::Year
                                            : ComparisonAggregation::Period::Month));
        benchmark::DoNotOptimize(result.cells.data());
        return result.completed;
    };
    bool ok = once();  // the file in the page cache
    for (auto _ : state) {
        ok = once();
    }
    if (!ok) {
        state.SkipWithError("the sums failed");
    }
}

std::string floorName(const std::string& which, int records) {
    return which + "/group_by_floor/records:" + std::to_string(records);
}

std::string programName(const std::string& which, int records) {
    return which + "/program/records:" + std::to_string(records);
}

void printSummary(const BenchReport::Reporter& reporter, const std::vector<int>& sizes) {
    using BenchReport::medianText;
    using BenchReport::ratio;
    std::printf(
        "\nSummary: medians of the repetitions (min-max). ratio = program / GROUP BY floor.\n");
    for (int records : sizes) {
        std::printf("records:%d\n", records);
        for (const Floor& floor : kFloors) {
            const BenchReport::Times low = reporter.times(floorName(floor.name, records));
            const BenchReport::Times path = reporter.times(programName(floor.name, records));
            std::printf("  %-7s floor, wall:   %s\n", floor.name, medianText(low.wallMs).c_str());
            std::printf("  %-7s program, wall: %s\n", floor.name, medianText(path.wallMs).c_str());
            std::printf("  %-7s ratio:         %.2f wall, %.2f CPU\n", floor.name,
                        ratio(path.wallMs, low.wallMs), ratio(path.cpuMs, low.cpuMs));
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    BenchReport::Arguments arguments = BenchReport::takeRecords(argc, argv, {1000000});
    const std::vector<int>& sizes = arguments.sizes;
    int appArgc = arguments.count;
    QCoreApplication app(appArgc, arguments.data());

    for (int records : sizes) {
        if (LedgerGenerator::benchLedger(records).isEmpty()) {
            std::fprintf(stderr, "cannot write the ledger of %d records\n", records);
            return 1;
        }
        const int iterations = std::max(1, 1000000 / records);
        // Every floor first, each on its own, then every program path.
        for (const Floor& floor : kFloors) {
            BenchReport::registerTimed(
                floorName(floor.name, records), iterations,
                [records, &floor](benchmark::State& state) { BM_Floor(state, records, floor); });
        }
        for (const Floor& floor : kFloors) {
            const std::string which = floor.name;
            BenchReport::registerTimed(
                programName(which, records), iterations,
                [records, which](benchmark::State& state) { BM_Program(state, records, which); });
        }
    }

    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(appArgc, arguments.data(), reporter)) {
        return 1;
    }
    printSummary(reporter, sizes);
    benchmark::Shutdown();
    return 0;
}
