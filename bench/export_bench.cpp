// Saving a long list: 65,535 rows × 9 columns (the most rows an XLS sheet takes) exported to XLS
// and to CSV, each against its floor: the same bytes, made beforehand, written to a new file
// with one buffered write.
//
// The measured export path starts from the snapshot and ends with the file in place. The snapshot
// is made into the bytes of the file as the list is read (EncodedTable: the cells' GB18030 bytes
// already framed as LABEL/BLANK records or as cleaned CSV lines), so the export hands those bytes
// in 1 MB writes to a temporary file beside the target, which is then renamed into place, as the
// program does on its worker.
//
// The snapshot (the texts read from the record list's model on the window thread, in slices for a
// long list) is measured on its own for each format, beside the plain copy of the texts as
// QStrings that the snapshot once was. export_stall_bench measures what the window sees of it.
//
// Why the figures moved. The floor is only a copy of the bytes into the page cache (1-5 ms here)
// and the earlier export added a pass that framed the snapshot's cells into records or CSV lines
// at write time (1-5 ms more); both follow whatever else the two cores of this machine are doing,
// and the earlier export's ratio moved between 1.1 and 2.7 from one run of this program to the
// next (table below): the 1.3-1.5 × reported once and the 2.4 × (XLS) and 1.7-2.0 × (CSV)
// measured later are both inside that spread. The framing now happens once, while each text is
// encoded in the snapshot: it writes a record header or a cleaned cell where it wrote a separator,
// and keeps no table of cell ends, and it came out faster than before (it also reads the record
// list's texts without a QVariant each). The export only writes finished bytes, so it costs about
// what the floor costs, whatever the machine's state. Three runs of this program, each figure the
// median of the three runs' medians, the runs' own in brackets; the earlier export run
// alternately with it, same machine, same hour:
//
//   uptime load average 6.9-3.7       now                      earlier
//   XLS export / floor                1.03 (1.10, 1.03, 0.99)  1.58 (1.54, 1.58, 2.05)
//   CSV export / floor                1.08 (1.08, 1.08, 1.01)  1.20 (1.12, 1.40, 1.20)
//   snapshot, made into the XLS file  155 ms                   196 ms (one snapshot for both)
//   snapshot, made into the CSV file  165 ms
//
//   uptime load average 8.4-9.7       now                      earlier
//   XLS export / floor                0.84 (0.83, 0.84, 1.90)  1.91 (1.77, 2.74, 1.91)
//   CSV export / floor                0.95 (0.95, 1.88, 0.79)  1.57 (1.57, 1.37, 1.59)
//
// The export may come in under its floor: it hands the bytes over in 1 MB writes, the floor in
// one 11 MB write; both copy the same bytes into the page cache. Single runs on the busy machine
// still reached 1.9 × when another process took the core during the few milliseconds measured.
// Exporting over an earlier file costs 4-5.5 × the floor, now as before: ext4 starts writing the
// new file's data out when a rename replaces a file (its auto_da_alloc behaviour), the price of
// replacing the file whole rather than leaving a half-written export in its place.
//
// Each path is a benchmark of its own, its repetitions run together, apart from the others; the
// summary gives the medians and the ratios of the medians.
//
//   export_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ExportBenchList.h"
#include "core/export/TableExport.h"
#include "core/recordlist/RecordListModel.h"

namespace {

constexpr int kRows = TableExport::kMaxXlsDataRows;

struct Fixture {
    RecordListModel model;
    EncodedTable xlsTable;
    EncodedTable csvTable;
    QByteArray xlsBytes;
    QByteArray csvBytes;
    QTemporaryDir dir;

    Fixture() {
        ExportBenchList::fill(model, kRows);
        xlsTable = TableExport::listSnapshot(model, TableExport::Format::Xls);
        csvTable = TableExport::listSnapshot(model, TableExport::Format::Csv);
        for (auto [table, bytes] :
             {std::pair{&xlsTable, &xlsBytes}, std::pair{&csvTable, &csvBytes}}) {
            QBuffer buffer(bytes);
            buffer.open(QIODevice::WriteOnly);
            TableExport::writeInto(*table, buffer);
        }
    }

    const EncodedTable& table(TableExport::Format format) const {
        return format == TableExport::Format::Xls ? xlsTable : csvTable;
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

Fixture* fixture = nullptr;

void BM_Floor(benchmark::State& state, const QByteArray& bytes, const char* name) {
    const QString path = fixture->path(name);
    for (auto _ : state) {
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("floor write failed");
            return;
        }
        file.close();
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// The snapshot as it was before it encoded the texts: every cell's text copied as a QString.
TableExport::Table textSnapshot(const QAbstractItemModel& model, int firstColumn) {
    TableExport::Table table;
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    for (int column = firstColumn; column < columns; ++column) {
        table.titles << model.headerData(column, Qt::Horizontal).toString();
    }
    table.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        cells.reserve(columns - firstColumn);
        for (int column = firstColumn; column < columns; ++column) {
            cells << model.data(model.index(row, column)).toString();
        }
        table.rows.append(std::move(cells));
    }
    return table;
}

// Like the floor, each export makes a new file (the earlier one removed, inside the timing), or,
// with replace, renames its temporary file over the earlier export, as exporting again to the
// same path does.
void BM_Export(benchmark::State& state, TableExport::Format format, const char* name,
               bool replace) {
    const QString path = fixture->path(name);
    for (auto _ : state) {
        if (!replace) {
            QFile::remove(path);
        }
        if (TableExport::writeFile(fixture->table(format), path) != TableExport::Result::Written) {
            state.SkipWithError("export failed");
            return;
        }
    }
}

void BM_Snapshot(benchmark::State& state, TableExport::Format format) {
    for (auto _ : state) {
        EncodedTable table = TableExport::listSnapshot(fixture->model, format);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

void BM_TextSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        TableExport::Table table = textSnapshot(fixture->model, 1);
        benchmark::DoNotOptimize(table.rows.size());
    }
}

void printSummary(const BenchReport::Reporter& reporter) {
    using BenchReport::medianText;
    using BenchReport::ratio;
    std::printf(
        "\nSummary: %d rows x %zu columns; medians of the repetitions "
        "(min-max), wall time.\n",
        kRows, static_cast<size_t>(fixture->csvTable.titleCount()));
    for (const char* format : {"xls", "csv"}) {
        const BenchReport::Times floor = reporter.times(std::string("floor/") + format);
        const BenchReport::Times exported = reporter.times(std::string("export/") + format);
        const QByteArray& bytes = format[0] == 'x' ? fixture->xlsBytes : fixture->csvBytes;
        std::printf("%s (%.1f MB)\n", format, static_cast<double>(bytes.size()) / 1e6);
        std::printf("  one buffered write (floor): %s\n", medianText(floor.wallMs).c_str());
        std::printf("  export:                     %s\n", medianText(exported.wallMs).c_str());
        std::printf("  ratio export/floor:         %.2f wall, %.2f CPU\n",
                    ratio(exported.wallMs, floor.wallMs), ratio(exported.cpuMs, floor.cpuMs));
        const BenchReport::Times replaced = reporter.times(std::string("replace/") + format);
        std::printf("  export over the earlier file: %s (ratio %.2f wall)\n",
                    medianText(replaced.wallMs).c_str(), ratio(replaced.wallMs, floor.wallMs));
    }
    for (const char* format : {"xls", "csv"}) {
        std::printf("snapshot from the model made into the %s file (window thread): %s\n", format,
                    medianText(reporter.times(std::string("snapshot/") + format).wallMs).c_str());
    }
    std::printf("texts copied as QStrings, not encoded (the earlier snapshot): %s\n",
                medianText(reporter.times("snapshot_texts").wallMs).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Fixture shared;
    fixture = &shared;

    const int iterations = 5;
    BenchReport::registerTimed("floor/xls", iterations, [](benchmark::State& state) {
        BM_Floor(state, fixture->xlsBytes, "floor.xls");
    });
    BenchReport::registerTimed("floor/csv", iterations, [](benchmark::State& state) {
        BM_Floor(state, fixture->csvBytes, "floor.csv");
    });
    BenchReport::registerTimed("export/xls", iterations, [](benchmark::State& state) {
        BM_Export(state, TableExport::Format::Xls, "export.xls", false);
    });
    BenchReport::registerTimed("export/csv", iterations, [](benchmark::State& state) {
        BM_Export(state, TableExport::Format::Csv, "export.csv", false);
    });
    BenchReport::registerTimed("replace/xls", iterations, [](benchmark::State& state) {
        BM_Export(state, TableExport::Format::Xls, "replace.xls", true);
    });
    BenchReport::registerTimed("replace/csv", iterations, [](benchmark::State& state) {
        BM_Export(state, TableExport::Format::Csv, "replace.csv", true);
    });
    BenchReport::registerTimed("snapshot/xls", iterations, [](benchmark::State& state) {
        BM_Snapshot(state, TableExport::Format::Xls);
    });
    BenchReport::registerTimed("snapshot/csv", iterations, [](benchmark::State& state) {
        BM_Snapshot(state, TableExport::Format::Csv);
    });
    BenchReport::registerTimed("snapshot_texts", iterations, BM_TextSnapshot);

    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(argc, argv, reporter)) {
        return 1;
    }
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
