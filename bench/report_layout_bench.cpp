// Laying out and painting a printed report of many records against the floor: the same texts
// written with QPainter::drawText alone, in the same places, fonts and pages.
//
//   layout:  the records put into a report table (texts, the free print's formats and lines),
//            paginated and every page painted by the report renderer
//   floor:   every page's texts drawn with drawText at the rows' places, nothing else
//
// Both paint onto one A4 image at 100 dpi, cleared per page. Each benchmark runs its repetitions
// together, apart from the other; the summary gives the medians, their ratio and the memory the
// table of records takes (the heap in use before and after building it).
//
//   report_layout_bench [--records=100000] [benchmark flags]   (QT_QPA_PLATFORM=offscreen)
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "core/print/ReportPagination.h"
#include "core/print/ReportTable.h"
#include "ui/print/ReportRenderer.h"

namespace {

constexpr int kColumns = 6;
constexpr int kRowHeight = 100;
const int kWidths[kColumns] = {265, 265, 265, 265, 150, 265};
constexpr double kDotsPerMm = 100 / 25.4;

QString cellText(int record, int column) {
    static const char16_t* const categories[] = {u"餐饮", u"交通", u"工资", u"房租", u"购物"};
    switch (column) {
        case 0:
            return QStringLiteral("2024-05-%1 12:30:00").arg(record % 28 + 1, 2, 10, QChar('0'));
        case 1:
            return QString::fromUtf16(categories[record % 5]);
        case 2:
            return record % 5 == 2 ? QStringLiteral("12000") : QStringLiteral("0");
        case 3:
            return QString::number(record % 997 / 10.0);
        case 4:
            return QStringLiteral("小王");
        default:
            return QStringLiteral("微信");
    }
}

// The records as the free print lays them out: five header rows, then one row per record.
std::unique_ptr<ReportTable> buildTable(int records) {
    auto table = std::make_unique<ReportTable>();
    table->loadTemplate(ReportTable::Template::FreePrint);
    table->insertColumns(2, kColumns);
    table->mergeCells({3, 2, 1, kColumns});
    table->setText(3, 2, QStringLiteral("Orlwen记账本"));
    for (int c = 0; c < kColumns; ++c) {
        table->setColumnWidth(c + 2, 1, kWidths[c]);
        table->setText(5, c + 2, QStringLiteral("列%1").arg(c + 1));
    }
    table->appendRows(records);
    for (int r = 0; r < records; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            table->setText(r + 6, c + 2, cellText(r, c));
        }
    }
    table->setRowHeight(5, records + 1, kRowHeight);
    table->addLines({5, 2, records + 1, kColumns}, ReportTable::AllLines);
    table->setAlignment({5, 2, records + 1, kColumns}, ReportTable::MiddleCentre);
    table->setHeaderRowCount(5);
    PrintSettings settings;
    settings.paper = 2;
    settings.marginLeft = settings.marginRight = 50;
    settings.marginTop = 0;
    settings.marginBottom = 100;
    settings.pageNumberPosition = 5;
    table->setPrintSettings(settings);
    return table;
}

QImage page() {
    QImage image(static_cast<int>(210 * kDotsPerMm), static_cast<int>(297 * kDotsPerMm),
                 QImage::Format_RGB32);
    return image;
}

void BM_Layout(benchmark::State& state, int records) {
    QImage image = page();
    int pages = 0;
    for (auto _ : state) {
        const std::unique_ptr<ReportTable> table = buildTable(records);
        const ReportRenderer renderer(*table);
        QPainter painter(&image);
        for (int p = 0; p < renderer.pageCount(); ++p) {
            image.fill(Qt::white);
            renderer.paintPage(painter, p, kDotsPerMm);
        }
        pages = renderer.pageCount();
    }
    state.counters["pages"] = pages;
}

// The same texts and pages with drawText alone: rows of the same height and the same columns.
void BM_Floor(benchmark::State& state, int records, int rowsPerPage) {
    QImage image = page();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.scale(kDotsPerMm / 10, kDotsPerMm / 10);
        QFont font(ReportTable::kDefaultFace);
        font.setPixelSize(ReportTable::kDefaultFontSize);
        painter.setFont(font);
        for (int first = 0; first < records; first += rowsPerPage) {
            image.fill(Qt::white);
            double top = 0;
            for (int r = first; r < std::min(records, first + rowsPerPage); ++r) {
                double left = 50;
                for (int c = 0; c < kColumns; ++c) {
                    painter.drawText(QRectF(left, top, kWidths[c], kRowHeight),
                                     Qt::AlignCenter | Qt::TextWordWrap, cellText(r, c));
                    left += kWidths[c];
                }
                top += kRowHeight;
            }
        }
    }
}

// Bytes the program has allocated and not freed.
size_t allocatedBytes() {
    return mallinfo2().uordblks;
}

}  // namespace

int main(int argc, char** argv) {
    BenchReport::Arguments arguments = BenchReport::takeRecords(argc, argv, {100000});
    const std::vector<int>& sizes = arguments.sizes;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = arguments.count;
    QGuiApplication app(appArgc, arguments.data());

    std::vector<std::pair<int, int>> rowsPerPage;
    for (int records : sizes) {
        // The floor's pages hold as many records as the layout's.
        const std::unique_ptr<ReportTable> table = buildTable(std::min(records, 200));
        const ReportPagination pagination = ReportPagination::paginate(*table);
        const ReportPagination::Page& first = pagination.pages.front();
        rowsPerPage.emplace_back(records, first.lastBodyRow - first.firstBodyRow + 1);
        BenchReport::registerTimed("floor/records:" + std::to_string(records), 1,
                                   [records, per = rowsPerPage.back().second](
                                       benchmark::State& state) { BM_Floor(state, records, per); });
        BenchReport::registerTimed(
            "layout/records:" + std::to_string(records), 1,
            [records](benchmark::State& state) { BM_Layout(state, records); });
    }

    BenchReport::Reporter reporter;
    if (!BenchReport::runAll(appArgc, arguments.data(), reporter)) {
        return 1;
    }
    std::printf("\nSummary: medians of the repetitions (min-max). ratio = layout / floor.\n");
    for (int records : sizes) {
        const BenchReport::Times floor = reporter.times("floor/records:" + std::to_string(records));
        const BenchReport::Times layout =
            reporter.times("layout/records:" + std::to_string(records));
        const size_t before = allocatedBytes();
        const std::unique_ptr<ReportTable> table = buildTable(records);
        const double bytes = static_cast<double>(allocatedBytes() - before);
        std::printf("records:%d\n", records);
        std::printf("  floor (drawText), wall: %s\n",
                    BenchReport::medianText(floor.wallMs).c_str());
        std::printf("  layout, wall:           %s\n",
                    BenchReport::medianText(layout.wallMs).c_str());
        std::printf("  ratio layout/floor:     %.2f wall, %.2f CPU\n",
                    BenchReport::ratio(layout.wallMs, floor.wallMs),
                    BenchReport::ratio(layout.cpuMs, floor.cpuMs));
        std::printf("  table memory:           %.1f MB allocated (%.0f B/record), %d rows\n",
                    bytes / (1024.0 * 1024.0), bytes / records, table->rowCount());
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
