// The backup of a close on a ledger of 10^6 records (about 170 MB), against copying the same file
// with cp, each measured on its own:
//
//   floor/cp        cp of the ledger file into the backup folder (the page cache's copy; cp does
//                   not sync the copy to the disk)
//   floor/cp+sync   the same, then sync of the copy (the copy on the disk, as a backup must be)
//   backup          LedgerBackup::make: the folder's part file, SQLite's online backup step by step
//                   with its progress, the sync, the rename and the help file
//   backup/window   the close's backup as the main window runs it: on the context's pool with the
//                   progress window shown and refreshed; the counter "stall_ms" is the window
//                   thread's longest gap between two ticks of a 1 ms timer during the backup
//
// The ledger is read once before the runs, so every path starts from the page cache. Each backup
// file is removed outside the timing.
//
//   backup_bench [--records=1000000] [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "BenchReport.h"
#include "LedgerGenerator.h"
#include "core/backup/LedgerBackup.h"
#include "core/backup/MainWindowClose.h"
#include "core/common/AsyncTask.h"
#include "core/startup/AppContext.h"
#include "core/startup/ProgramFolders.h"
#include "ui/mainwin/BackupProgressWindow.h"

namespace {

constexpr int kRepetitions = 3;
constexpr int kTickMs = 1;
constexpr int kWindowWidth = 800;  // the main window's size is of no account here
constexpr int kWindowHeight = 600;
constexpr qint64 kReadChunk = 1 << 20;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr double kNsPerMs = 1e6;

struct Fixture {
    QString ledgerPath;
    QTemporaryDir scratch{QStringLiteral("/tmp/orlwen-backup-bench-XXXXXX")};
    QString folder() const { return scratch.path() + QStringLiteral("/data_bak"); }
};
Fixture* fixture = nullptr;

void clearFolder() {
    QDir(fixture->folder()).removeRecursively();
    QDir().mkpath(fixture->folder());
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void BM_Copy(benchmark::State& state, bool sync) {
    const QString target = fixture->folder() + QStringLiteral("/zb_copy.brov");
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder();
        state.ResumeTiming();
        if (!run(QStringLiteral("cp"), {fixture->ledgerPath, target}) ||
            (sync && !run(QStringLiteral("sync"), {target}))) {
            state.SkipWithError("cp failed");
            return;
        }
    }
}

void BM_Backup(benchmark::State& state) {
    Database ledger;
    if (!ledger.open(fixture->ledgerPath, false)) {
        state.SkipWithError("ledger not opened");
        return;
    }
    const ProgramFolders folders = ProgramFolders::beside(fixture->scratch.path());
    int second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder();
        state.ResumeTiming();
        const LedgerBackup::Outcome outcome =
            LedgerBackup::make(ledger, fixture->folder(),
                               QDateTime(QDate(2024, 3, 5), QTime(14, 7, second++ % 60)), folders);
        if (!outcome.ok) {
            state.SkipWithError("backup failed");
            return;
        }
    }
}

// The close's backup as the window runs it; the window thread keeps a 1 ms timer and the
// progress window, and the longest gap between ticks is kept.
void BM_WindowBackup(benchmark::State& state) {
    AppContext context(ProgramFolders::beside(fixture->scratch.path()));
    if (!context.ledgerDb().open(fixture->ledgerPath, false)) {
        state.SkipWithError("ledger not opened");
        return;
    }
    QWidget window;
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    double longestStallMs = 0;
    int second = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearFolder();
        state.ResumeTiming();
        MainWindowClose::BackupRequest request;
        request.wanted = true;
        request.folder = fixture->folder();
        request.now = QDateTime(QDate(2024, 3, 5), QTime(15, 0, second++ % 60));
        auto percent = std::make_shared<std::atomic<int>>(0);
        auto* progress = new BackupProgressWindow(percent, &window);
        progress->show();

        QEventLoop loop;
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longestNs = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        ticker.start(kTickMs);
        bool failed = false;
        Database& ledgerDb = context.ledgerDb();
        const ProgramFolders folders = context.folders();
        AsyncTask::run(
            context.threadPool(), &window,
            [&ledgerDb, folders, request, percent] {
                MainWindowClose::Outcome outcome;
                MainWindowClose::backUp(ledgerDb, folders, request, outcome,
                                        [percent](int done) { percent->store(done); });
                return outcome;
            },
            [&](const MainWindowClose::Outcome& outcome) {
                failed = outcome.backupFailed;
                progress->finish();
                loop.quit();
            });
        loop.exec();
        ticker.stop();
        // The gap beyond the timer's own interval.
        longestStallMs = std::max(longestStallMs, longestNs / kNsPerMs - kTickMs);
        if (failed) {
            state.SkipWithError("backup failed");
            return;
        }
    }
    state.counters["stall_ms"] = longestStallMs;
}

void printSummary(const BenchReport::Reporter& reporter) {
    const auto cp = reporter.times("floor/cp").wallMs;
    const auto cpSync = reporter.times("floor/cp+sync").wallMs;
    const auto backup = reporter.times("backup").wallMs;
    const auto window = reporter.times("backup/window").wallMs;
    std::printf("\nLedger: %s (%.1f MB)\n", qPrintable(fixture->ledgerPath),
                QFile(fixture->ledgerPath).size() / kBytesPerMegabyte);
    std::printf("floor/cp       %s\n", BenchReport::medianText(cp).c_str());
    std::printf("floor/cp+sync  %s\n", BenchReport::medianText(cpSync).c_str());
    std::printf("backup         %s\n", BenchReport::medianText(backup).c_str());
    std::printf("backup/window  %s\n", BenchReport::medianText(window).c_str());
    std::printf("backup / cp        %.2f\n", BenchReport::ratio(backup, cp));
    std::printf("backup / cp+sync   %.2f\n", BenchReport::ratio(backup, cpSync));
    std::printf("window / cp+sync   %.2f\n", BenchReport::ratio(window, cpSync));
}

template <typename Fn>
void registerRun(const char* name, Fn fn) {
    benchmark::RegisterBenchmark(name, std::move(fn))
        ->Iterations(1)
        ->Repetitions(kRepetitions)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchReport::Arguments arguments = BenchReport::takeRecords(argc, argv, {1000000});
    QApplication app(arguments.count, arguments.data());
    Fixture shared;
    fixture = &shared;
    shared.ledgerPath = LedgerGenerator::benchLedger(arguments.sizes.front());
    if (shared.ledgerPath.isEmpty()) {
        std::fprintf(stderr, "no bench ledger\n");
        return 1;
    }
    // Every path starts from the page cache.
    QFile warm(shared.ledgerPath);
    if (warm.open(QIODevice::ReadOnly)) {
        while (!warm.read(kReadChunk).isEmpty()) {
        }
    }

    registerRun("floor/cp", [](benchmark::State& state) { BM_Copy(state, false); });
    registerRun("floor/cp+sync", [](benchmark::State& state) { BM_Copy(state, true); });
    registerRun("backup", BM_Backup);
    registerRun("backup/window", BM_WindowBackup);

    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(arguments.count, arguments.data(), reporter)) {
        return 1;
    }
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
