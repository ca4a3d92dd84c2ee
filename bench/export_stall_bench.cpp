// The window while a long list is exported: a record list of a million rows (by default) shown in
// a table view and saved as CSV through the program's export (read in slices on the window
// thread behind the progress dialog, written on a worker). A timer ticking every 5 ms on the
// window thread records the largest gap between two ticks: the longest time the window could not
// answer. The gap includes the timer's own 5 ms.
//
// Against two floors measured in the same run, each on its own:
//   - one buffered write of the same CSV bytes to a new file;
//   - the same export done in one go on the window thread, as it was before the export read in
//     slices: the snapshot of the whole list, then the file written (the window frozen all the
//     while: its stall is its whole time).
// Each run does the floors and then the export; the summary gives the medians of the runs.
//
// Three runs, a million rows, 75 MB of CSV, medians (min-max):
//   uptime load average 3.6: longest stall 16.9 ms (13.3-17.8); the export 3.9 s (3.1-4.1)
//   against 3.7 s in one go (ratio 1.05) and 40 ms for the plain write (ratio 100).
//   uptime load average 8.1-8.9 (two other builds on the 2 cores): longest stall 21.4 ms
//   (21.0-22.0); the export 5.0 s against 5.4 s in one go (ratio 0.94).
// The time goes into making the texts of a million rows from the list (3.7 s of the 3.7 s in one
// go); the stall's largest gap came at the dialog's opening or in the middle of the reading.
//
//   export_stall_bench [--records=N] [--runs=N]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchReport.h"
#include "ExportBenchList.h"
#include "core/export/TableExport.h"
#include "core/recordlist/RecordListModel.h"
#include "ui/export/ExportJob.h"

namespace {

constexpr int kDefaultRecords = 1000000;
constexpr int kDefaultRuns = 3;
constexpr int kTickMs = 5;

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> plainWriteMs;
    std::vector<double> blockingMs;
    std::vector<double> exportMs;
    std::vector<double> stallMs;
};

bool sameFile(const QString& a, const QString& b) {
    QFile fa(a);
    QFile fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) &&
           fa.readAll() == fb.readAll();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int records = kDefaultRecords;
    int runs = kDefaultRuns;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) {
            records = std::max(1, std::atoi(argv[i] + 10));
        } else if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::max(1, std::atoi(argv[i] + 7));
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    QApplication app(restCount, rest.data());

    RecordListModel model;
    QElapsedTimer fillClock;
    fillClock.start();
    ExportBenchList::fill(model, records);
    std::printf("%d rows filled in %.0f ms\n", records, msSince(fillClock));

    QTableView view;
    view.setModel(&model);
    view.resize(1000, 700);
    view.show();
    QThreadPool pool;
    QTemporaryDir dir;
    const QString floorPath = dir.filePath(QStringLiteral("floor.csv"));
    const QString blockingPath = dir.filePath(QStringLiteral("blocking.csv"));
    const QString exportPath = dir.filePath(QStringLiteral("export.csv"));

    Figures figures;
    for (int run = 0; run < runs; ++run) {
        QCoreApplication::processEvents();

        // The export in one go on the window thread.
        QFile::remove(blockingPath);
        QElapsedTimer clock;
        clock.start();
        const EncodedTable table = TableExport::listSnapshot(model, TableExport::Format::Csv);
        const double snapshotMs = msSince(clock);
        if (TableExport::writeFile(table, blockingPath) != TableExport::Result::Written) {
            std::fprintf(stderr, "blocking export failed\n");
            return 1;
        }
        figures.blockingMs.push_back(msSince(clock));

        // One buffered write of the same bytes.
        QByteArray bytes;
        {
            QFile file(blockingPath);
            file.open(QIODevice::ReadOnly);
            bytes = file.readAll();
        }
        QFile::remove(floorPath);
        clock.restart();
        {
            QFile file(floorPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "floor write failed\n");
                return 1;
            }
        }
        figures.plainWriteMs.push_back(msSince(clock));
        bytes.clear();

        // The program's export, with the window thread watched.
        QFile::remove(exportPath);
        QCoreApplication::processEvents();
        QElapsedTimer ticks;
        double largestGap = 0;
        double largestGapAt = 0;  // when it ended, from the start of the export
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(kTickMs);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (msSince(ticks) > largestGap) {
                largestGap = msSince(ticks);
                largestGapAt = msSince(clock);
            }
            ticks.restart();
        });
        QEventLoop loop;
        TableExport::Result result = TableExport::Result::Failed;
        bool ended = false;
        ticks.start();
        tick.start();
        clock.restart();
        ExportJob::run(pool, &view, model, TableExport::kListFirstColumn, TableExport::Format::Csv,
                       exportPath, &view, [&](TableExport::Result r) {
                           result = r;
                           ended = true;
                           loop.quit();
                       });
        if (!ended) {
            loop.exec();
        }
        const double exportMs = msSince(clock);
        tick.stop();
        largestGap = std::max(largestGap, msSince(ticks));
        if (result != TableExport::Result::Written || !sameFile(exportPath, blockingPath)) {
            std::fprintf(stderr, "export failed or differs from the blocking export\n");
            return 1;
        }
        figures.exportMs.push_back(exportMs);
        figures.stallMs.push_back(largestGap);
        std::printf(
            "run %d: plain write %.1f ms; in one go %.1f ms (snapshot %.1f ms); export %.1f ms, "
            "longest stall %.1f ms (ended %.0f ms into the export)\n",
            run + 1, figures.plainWriteMs.back(), figures.blockingMs.back(), snapshotMs, exportMs,
            largestGap, largestGapAt);
        std::fflush(stdout);
    }

    using BenchReport::median;
    using BenchReport::medianText;
    std::printf(
        "\nSummary: %d rows x 9 columns to CSV (%lld bytes); medians of %d runs (min-max).\n",
        records, static_cast<long long>(QFileInfo(exportPath).size()), runs);
    std::printf("  one buffered write (floor):               %s\n",
                medianText(figures.plainWriteMs).c_str());
    std::printf("  in one go on the window thread (floor):   %s\n",
                medianText(figures.blockingMs).c_str());
    std::printf("  export, read in slices, written on a worker: %s\n",
                medianText(figures.exportMs).c_str());
    std::printf("  ratio export / in one go:                 %.2f\n",
                median(figures.exportMs) / median(figures.blockingMs));
    std::printf("  ratio export / one buffered write:        %.1f\n",
                median(figures.exportMs) / median(figures.plainWriteMs));
    std::printf("  longest window stall during the export:   %s\n",
                medianText(figures.stallMs).c_str());
    std::fflush(stdout);
    return 0;
}
