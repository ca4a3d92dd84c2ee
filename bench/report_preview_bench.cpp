// The print preview of a long report (10^5 records by default, the sample report of the window
// tests: a title, column titles, three columns, page numbers, pages filled by height):
//   - the time from opening the preview to its first page painted: the platform's
//     QPrintPreviewDialog (which paints every page before it shows one), as the preview was,
//     against the program's preview, which paints the pages in view;
//   - the window thread's longest stall while the report is saved as PDF: the save in one go on
//     the window thread, as it was (its stall is its whole time), against 保存为PDF, written on
//     a worker behind the progress dialog while a timer ticking every 10 ms on the window thread
//     records the largest gap between two ticks (the gap includes the timer's own 10 ms).
// Each run does all four; the summary gives the medians of the runs.
//
//   report_preview_bench [--records=N] [--runs=N] [--shots=DIR]
// With --shots, the preview's window and the first page of the saved PDF (pdftoppm) are written
// as PNG pictures into DIR.
//
//   report_preview_bench --list [--records=N] [--runs=N]
// Side by side with LibreOffice: the multi-function print of N records of a household month
// (eight list columns, statistics row, every line, built-in colours) saved as PDF by the
// program's writer (as 保存为PDF writes it) and by Qt's QPdfWriter (as it was written before),
// against `soffice --headless --convert-to pdf` of the same rows as a UTF-8 CSV file; the time,
// size and size a page of each PDF.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "ReportSamples.h"
#include "core/print/PrintSource.h"
#include "core/print/ReportBuilder.h"
#include "core/print/ReportTable.h"
#include "ui/common/Prompter.h"
#include "ui/print/ReportPageView.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRenderer.h"

namespace {

constexpr int kDefaultRecords = 100000;
constexpr int kDefaultRuns = 3;
constexpr int kTickMs = 10;

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Prints a message instead of showing it.
class PrintingPrompter : public MessageBoxPrompter {
public:
    QMessageBox::StandardButton prompt(QWidget*, Icon, const QString& title, const QString& text,
                                       QMessageBox::StandardButtons) override {
        std::fprintf(stderr, "%s %s\n", qPrintable(title), qPrintable(text));
        return QMessageBox::Ok;
    }
};

// The platform's preview as the program opened it before: every page painted before it shows.
double platformPreviewMs(const std::shared_ptr<ReportTable>& table) {
    QElapsedTimer clock;
    clock.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    const ReportRenderer renderer(*table);
    printer.setPageLayout(renderer.pageLayout());
    QPrintPreviewDialog preview(&printer, nullptr, Qt::Window);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&renderer](QPrinter* device) {
        device->setFullPage(true);
        renderer.paintAll(*device);
    });
    preview.show();
    QCoreApplication::processEvents();
    return msSince(clock);
}

// The program's preview: opened, shown, and its first page painted.
double programPreviewMs(const std::shared_ptr<ReportTable>& table, Prompter& prompter,
                        const QString& shots) {
    QElapsedTimer clock;
    clock.start();
    ReportPreview* preview = ReportPreview::open(table, prompter, nullptr);
    bool painted = false;
    QObject::connect(preview->pageView(), &ReportPageView::pagePainted,
                     [&painted](int page) { painted = painted || page == 1; });
    while (!painted) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double ms = msSince(clock);
    if (!shots.isEmpty()) {
        preview->grab().save(shots + QStringLiteral("/preview.png"));
    }
    delete preview;
    return ms;
}

// The save as it was: the PDF written in place, in one go on the window thread.
double saveInOneGoMs(const ReportTable& table, const QString& path) {
    QElapsedTimer clock;
    clock.start();
    QPdfWriter writer(path);
    writer.setResolution(600);
    ReportRenderer(table).paintAll(writer);
    return msSince(clock);
}

struct Save {
    double totalMs = 0;
    double stallMs = 0;
    bool saved = false;
};

// 保存为PDF with the window thread watched.
Save programSave(const std::shared_ptr<ReportTable>& table, Prompter& prompter,
                 const QString& path) {
    ReportPreview* preview = ReportPreview::open(table, prompter, nullptr);
    QCoreApplication::processEvents();
    Save save;
    QElapsedTimer clock;
    QElapsedTimer ticks;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        save.stallMs = std::max(save.stallMs, msSince(ticks));
        ticks.restart();
    });
    QEventLoop loop;
    QObject::connect(preview, &ReportPreview::pdfSaveEnded, [&](bool saved) {
        save.saved = saved;
        loop.quit();
    });
    ticks.start();
    tick.start();
    clock.start();
    preview->savePdf(path);
    if (preview->isBusy()) {
        loop.exec();
    }
    save.totalMs = msSince(clock);
    save.stallMs = std::max(save.stallMs, msSince(ticks));
    delete preview;
    return save;
}

// The month's rows repeated to n records, as the list shows them.
ReportSource monthList(int n) {
    const ReportSource month = sampleMonthForReport();
    ReportSource source;
    source.columns = month.columns;
    for (int i = 0; i < n; ++i) {
        QStringList row = month.rows[static_cast<size_t>(i) % month.rows.size()];
        row[0] = QString::number(i + 1);
        source.rows.push_back(row);
    }
    return source;
}

// The page count pdfinfo reads from a PDF file; 0 when it cannot.
int pdfPageCount(const QString& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(-1);
    for (const QByteArray& row : info.readAllStandardOutput().split('\n')) {
        if (row.startsWith("Pages:")) {
            return row.mid(6).trimmed().toInt();
        }
    }
    return 0;
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Our PDF of the list against LibreOffice's of the same rows.
int listSideBySide(int records, int runs) {
    const ReportSource source = monthList(records);
    ReportRequest request;
    request.title = QStringLiteral("家庭收支明细");
    request.dateLine = QStringLiteral("打印日期：2027年1月4日");
    request.columns = {1, 2, 3, 4, 5, 6, 7};
    request.serialColumn = true;
    request.lineStyle = 1;
    request.totals = ReportRequest::Totals::Statistics;
    request.statisticsColumns = {QStringLiteral("收入"), QStringLiteral("支出")};
    request.pageNumberPosition = 5;
    request.colourScheme = ReportRequest::Colours::BuiltIn;
    request.colours[0] = ReportRequest::kBuiltInTitle;
    request.colours[1] = request.colours[2] = ReportRequest::kBuiltInRows;
    const std::optional<ReportTable> table = ReportBuilder::buildReportTable(source, request);
    if (!table) {
        return 1;
    }
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    {
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        QStringList titles;
        for (int c = 1; c < source.columns.size(); ++c) {
            titles << source.columns[c].title;
        }
        file.write(titles.join(QLatin1Char(',')).toUtf8() + '\n');
        for (const QStringList& row : source.rows) {
            QStringList fields;
            for (int c = 1; c < row.size(); ++c) {
                fields << csvField(row[c]);
            }
            file.write(fields.join(QLatin1Char(',')).toUtf8() + '\n');
        }
    }
    const QString qts = dir.filePath(QStringLiteral("qt.pdf"));
    std::vector<double> oursMs;
    std::vector<double> qtMs;
    std::vector<double> officeMs;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!ReportPreview::writePdf(*table, ours)) {
            std::fprintf(stderr, "the PDF could not be written\n");
            return 1;
        }
        oursMs.push_back(msSince(clock));
        clock.restart();
        {
            QPdfWriter writer(qts);
            writer.setResolution(600);
            writer.setTitle(table->documentTitle());
            if (!ReportRenderer(*table).paintAll(writer)) {
                std::fprintf(stderr, "QPdfWriter could not write the PDF\n");
                return 1;
            }
        }
        qtMs.push_back(msSince(clock));
        clock.restart();
        QProcess office;
        office.start(QStringLiteral("soffice"),
                     {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), csv});
        office.waitForFinished(-1);
        officeMs.push_back(msSince(clock));
        std::printf("run %d: ours %.1f ms, QPdfWriter %.1f ms, LibreOffice %.1f ms\n", run + 1,
                    oursMs.back(), qtMs.back(), officeMs.back());
        std::fflush(stdout);
    }
    const QString officePdf = dir.filePath(QStringLiteral("list.pdf"));
    const int pages = ReportRenderer(*table).pageCount();
    const auto line = [](const char* name, const QString& path, int pageCount,
                         const std::vector<double>& ms) {
        const qint64 bytes = QFileInfo(path).size();
        std::printf("  %-28s %5d pages %10lld bytes %6.2f KB a page  %s\n", name, pageCount,
                    static_cast<long long>(bytes), bytes / 1024.0 / std::max(1, pageCount),
                    BenchReport::medianText(ms).c_str());
    };
    std::printf("\n%d records; medians of %d runs (min-max):\n", records, runs);
    line("ours (保存为PDF)", ours, pages, oursMs);
    line("QPdfWriter (before)", qts, pages, qtMs);
    line("LibreOffice of the CSV", officePdf, pdfPageCount(officePdf), officeMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int records = kDefaultRecords;
    int runs = kDefaultRuns;
    QString shots;
    bool list = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) {
            records = std::max(1, std::atoi(argv[i] + 10));
        } else if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::max(1, std::atoi(argv[i] + 7));
        } else if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (std::strncmp(argv[i], "--shots=", 8) == 0) {
            shots = QString::fromLocal8Bit(argv[i] + 8);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    QApplication app(restCount, rest.data());
    PrintingPrompter prompter;
    // Qt's own texts in Chinese, as the program shows them.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&qtTranslator);
    }

    if (list) {
        return listSideBySide(records, runs);
    }

    const auto table = sampleReport(records, 0, 5);
    const int pages = ReportRenderer(*table).pageCount();
    QTemporaryDir dir;
    const QString inPlace = dir.filePath(QStringLiteral("in-place.pdf"));
    const QString replaced = dir.filePath(QStringLiteral("replaced.pdf"));

    std::vector<double> platformMs;
    std::vector<double> programMs;
    std::vector<double> oneGoMs;
    std::vector<double> saveMs;
    std::vector<double> stallMs;
    for (int run = 0; run < runs; ++run) {
        platformMs.push_back(platformPreviewMs(table));
        programMs.push_back(programPreviewMs(table, prompter, run == 0 ? shots : QString()));
        oneGoMs.push_back(saveInOneGoMs(*table, inPlace));
        const Save save = programSave(table, prompter, replaced);
        if (!save.saved) {
            std::fprintf(stderr, "保存为PDF failed\n");
            return 1;
        }
        saveMs.push_back(save.totalMs);
        stallMs.push_back(save.stallMs);
        std::printf(
            "run %d: first page %.1f ms (platform preview %.1f ms); save in one go %.1f ms, "
            "保存为PDF %.1f ms with the longest stall %.1f ms\n",
            run + 1, programMs.back(), platformMs.back(), oneGoMs.back(), saveMs.back(),
            stallMs.back());
        std::fflush(stdout);
    }
    if (!shots.isEmpty()) {
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), replaced, shots + QStringLiteral("/saved-page")});
    }

    using BenchReport::medianText;
    std::printf(
        "\nSummary: %d records, %d pages, %lld bytes of PDF; medians of %d runs (min-max).\n",
        records, pages, static_cast<long long>(QFileInfo(replaced).size()), runs);
    std::printf("  preview to its first page, platform preview (before): %s\n",
                medianText(platformMs).c_str());
    std::printf("  preview to its first page, the program's (after):     %s\n",
                medianText(programMs).c_str());
    std::printf("  save in one go on the window thread = stall (before): %s\n",
                medianText(oneGoMs).c_str());
    std::printf("  保存为PDF on a worker, whole save (after):             %s\n",
                medianText(saveMs).c_str());
    std::printf("  保存为PDF, window thread's longest stall (after):      %s\n",
                medianText(stallMs).c_str());
    return 0;
}
