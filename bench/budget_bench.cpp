// The budgets' reads over a large ledger against the floor: the month's GROUP BY alone, stepped
// raw on a connection of its own.
//
//   progress:  the budget window's month (its budgets, the month's sums, the lines)
//   status:    the status bar's text after a save (the budgets and the month's sums)
//   warning:   the check after a save of one record (budgets, sums, before and after)
//
//   budget_bench [--records=1000000] [benchmark flags]
//
// The ledger is record_load_bench's (records of account 1 spread evenly over 2014 … 2023),
// copied once to a file of this benchmark's own, which gets a budget for every category: the
// shared ledger keeps its five tables.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "BenchReport.h"
#include "LedgerGenerator.h"
#include "core/budget/BudgetMonth.h"
#include "core/budget/BudgetStatus.h"
#include "core/budget/BudgetStore.h"
#include "core/budget/BudgetWarnings.h"
#include "core/budget/MonthSpending.h"
#include "core/store/Database.h"

namespace {

// Account whose records are summed and whose budgets are written; the floor binds it as
// ?3-position parameter and the program paths pass it on, so both sides read the same rows.
constexpr int kUserId = 1;
const QString kMonth = QStringLiteral("2019-06");

// Order matters: budgetLedger takes the first 34 entries, indexes 0 (餐饮) to 33 (其他支出), as the
// expense categories. The income categories start at 工资, index 34, and get no category budget, so
// a new expense category belongs before 工资 and the loop bound there must grow with it.
const QStringList kCategories = {
    "餐饮",     "早餐",     "午餐",     "晚餐",     "买菜",     "水果零食", "交通",
    "打车",     "地铁公交", "加油",     "停车费",   "房租",     "水电燃气", "物业费",
    "话费网费", "日用品",   "服饰鞋包", "化妆护肤", "医疗药品", "教育培训", "书籍",
    "娱乐",     "旅游",     "运动健身", "人情往来", "红包",     "孝敬父母", "宠物",
    "数码电器", "家居",     "保险",     "维修",     "快递",     "其他支出", "工资",
    "奖金",     "兼职收入", "理财收益", "报销",     "红包收入", "退款",     "其他收入"};

// The benchmark's copy of the shared ledger with budgets: every expense category monthly, a few
// month-specific amounts, a total and an income target.
QString budgetLedger(int records) {
    // The finished file is reused by later calls and later runs. Changed budget amounts below
    // therefore reach the benchmark only once the old file for that record count is deleted.
    const QString path = QStringLiteral("/tmp/orlwen-budget-bench-%1.brov").arg(records);
    if (QFile::exists(path)) {
        return path;
    }
    const QString shared = LedgerGenerator::benchLedger(records);
    // The copy is filled under a temporary name and renamed at the end, so an interrupted run
    // leaves no half-budgeted file under the final name. A leftover temporary is removed first
    // because QFile::copy does not overwrite an existing file.
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    if (shared.isEmpty() || !QFile::copy(shared, temporary)) {
        return QString();
    }
    {
        // The block ends the connection's scope before the file is renamed.
        Database db;
        if (!db.open(temporary, false)) {
            return QString();
        }
        // Two amounts per category: one with an empty month, 50000 for i = 0 up to 83000 for i =
        // 33, and one for kMonth that is 10000 higher, 60000 up to 93000. The measured month thus
        // has both kinds of row to deal with.
        for (int i = 0; i < 34; ++i) {
            BudgetStore::setAmount(db, kUserId, BudgetStore::Kind::Category, kCategories[i],
                                   QString(), 50000 + 1000 * i);
            BudgetStore::setAmount(db, kUserId, BudgetStore::Kind::Category, kCategories[i], kMonth,
                                   60000 + 1000 * i);
        }
        BudgetStore::setAmount(db, kUserId, BudgetStore::Kind::Total, QString(), QString(),
                               3000000);
        BudgetStore::setAmount(db, kUserId, BudgetStore::Kind::IncomeTarget, QString(), QString(),
                               2000000);
    }
    return QFile::rename(temporary, path) ? path : QString();
}

// Groups read, or -1 when the query failed.
int groupBy(sqlite3* db) {
    // The statement and the month's bounds come from MonthSpending itself, so the floor follows
    // any change to that query. The bindings below rely on its parameter order: start, end, user.
    const QByteArray sql = MonthSpending::statementText().toUtf8();
    const QByteArray from = MonthSpending::monthStart(kMonth).toUtf8();
    const QByteArray to = MonthSpending::monthEnd(kMonth).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return -1;
    }
    // SQLITE_STATIC makes SQLite keep the pointers without copying, so both byte arrays must
    // outlive the statement; they are locals that last beyond the finalize.
    sqlite3_bind_text(st, 1, from.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, to.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 3, kUserId);
    int groups = 0;
    double sum = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++groups;
        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        sum += sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    // The loop also ends on an error or a busy database; only SQLITE_DONE means that all groups
    // were read.
    return rc == SQLITE_DONE ? groups : -1;
}

void BM_Floor(benchmark::State& state, int records) {
    const QByteArray path = budgetLedger(records).toUtf8();
    sqlite3* db = nullptr;
    if (path.isEmpty() ||
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open can still hand back a handle that needs closing; with an empty path db is
        // still null and the close does nothing.
        sqlite3_close(db);
        state.SkipWithError("cannot open the ledger");
        return;
    }
    // Runs before the timed loop, so the first timed iteration does not pay for reading the file
    // from disk.
    int groups = groupBy(db);  // the file in the page cache
    for (auto _ : state) {
        groups = groupBy(db);
    }
    sqlite3_close(db);
    if (groups <= 0) {
        state.SkipWithError("the floor read no groups");
    }
}

void BM_Program(benchmark::State& state, int records, const std::string& which) {
    Database db;
    const QString path = budgetLedger(records);
    if (path.isEmpty() || !db.open(path, false)) {
        state.SkipWithError("cannot open the ledger");
        return;
    }
    // One record in the middle of the measured month, in a category that has budgets. It is built
    // once, outside the timing, and only handed to the check.
    BudgetWarnings::SaveChange change;
    change.added.append({kMonth + QStringLiteral("-15 12:00:00"), QStringLiteral("餐饮"), 0, 35.5});
    // One read of the chosen path, true when its result is usable. Any name other than "progress"
    // and "status" falls through to the warning check.
    auto once = [&]() -> bool {
        if (which == "progress") {
            const std::optional<BudgetMonth> month =
                BudgetMonth::read(db, kUserId, kMonth, kCategories);
            benchmark::DoNotOptimize(month);
            return month && month->hasBudget();
        }
        if (which == "status") {
            const std::optional<BudgetStatus::Text> status =
                BudgetStatus::read(db, kUserId, kMonth);
            benchmark::DoNotOptimize(status);
            return status && !status->text.isEmpty();
        }
        // The lines are not judged, so this path returns true even when the list is empty.
        const QStringList lines = BudgetWarnings::crossedLines(db, kUserId, kMonth, change);
        benchmark::DoNotOptimize(lines.data());
        return true;
    };
    bool ok = once();  // the file in the page cache
    for (auto _ : state) {
        ok = once();
    }
    if (!ok) {
        state.SkipWithError("the read failed");
    }
}

// Each string selects the branch in BM_Program, forms the benchmark's name and labels the summary,
// so it must match the comparisons there.
const char* const kPaths[] = {"progress", "status", "warning"};

// Registration and summary both build names here, since the reporter finds times by exact name:
// 1000000 gives "month/group_by_floor/records:1000000".
std::string floorName(int records) {
    return "month/group_by_floor/records:" + std::to_string(records);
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
        std::printf("records:%d (month %s)\n", records, qPrintable(kMonth));
        // One floor per size serves all three paths. A benchmark left out by a filter has no
        // times, so its line shows "-" and its ratio 0.00.
        const BenchReport::Times low = reporter.times(floorName(records));
        std::printf("  floor, wall:            %s\n", medianText(low.wallMs).c_str());
        for (const char* which : kPaths) {
            const BenchReport::Times path = reporter.times(programName(which, records));
            std::printf("  %-9s program, wall: %s\n", which, medianText(path.wallMs).c_str());
            std::printf("  %-9s ratio:         %.2f wall, %.2f CPU\n", which,
                        ratio(path.wallMs, low.wallMs), ratio(path.cpuMs, low.cpuMs));
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    BenchReport::Arguments arguments = BenchReport::takeRecords(argc, argv, {1000000});
    const std::vector<int>& sizes = arguments.sizes;
    // QCoreApplication keeps a reference to this count and may lower it when it takes out its own
    // options, so it must outlive app, and runAll is given the adjusted value.
    int appArgc = arguments.count;
    QCoreApplication app(appArgc, arguments.data());
    BenchReport::printMachine();

    for (int records : sizes) {
        // Builds the file before anything is registered, keeping the generation and the copy out
        // of every timing.
        if (budgetLedger(records).isEmpty()) {
            std::fprintf(stderr, "cannot write the ledger of %d records\n", records);
            return 1;
        }
        // Fixed for every size: with the default 7 repetitions, 20 iterations make 140 timed reads
        // per benchmark.
        const int iterations = 20;
        BenchReport::registerTimed(
            floorName(records), iterations,
            [records](benchmark::State& state) { BM_Floor(state, records); });
        for (const char* which : kPaths) {
            const std::string name = which;
            BenchReport::registerTimed(
                programName(name, records), iterations,
                [records, name](benchmark::State& state) { BM_Program(state, records, name); });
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
