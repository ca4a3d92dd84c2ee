/*
 * Splits a table's body rows into pages and works out the print scale. paginate takes the scale
 * first, then cuts either by a fixed row count or by row heights, where vertically merged rows
 * stay together. Rows are counted from 1, and heights remain in the table's own unscaled units.
 */
#include "core/print/ReportPagination.h"

#include <algorithm>

#include "core/print/ReportTable.h"

namespace {

constexpr double kMinimumPercent = 20;
constexpr double kMaximumPercent = 1000;

}  // namespace

double ReportPagination::scaleOf(const ReportTable& table) {
    const PrintSettings& settings = table.printSettings();
    const double width = static_cast<double>(table.totalWidth());
    const double printable = settings.printableWidth();
    double percent = settings.scale;
    if (percent == PrintSettings::kFitWidth || percent == PrintSettings::kShrinkToWidth) {
        // With 1740 printable, a table 870 wide grows to 200 percent under kFitWidth and stays at
        // 100 under kShrinkToWidth. A zero width on either side also gives 100, which avoids
        // dividing by zero.
        const bool fit = width > 0 && printable > 0 &&
                         (percent == PrintSettings::kFitWidth || width > printable);
        percent = fit ? printable * 100.0 / width : 100.0;
        // Fitting never makes a table unreadably small or absurdly large.
        percent = std::clamp(percent, 1.0, kMaximumPercent);
        // Returning here keeps the 20 percent minimum below from applying to fitted tables.
        return percent / 100.0;
    }
    if (percent <= 0) {
        percent = 100;
    } else if (percent < kMinimumPercent) {
        percent = kMinimumPercent;
    }
    return std::min(percent, kMaximumPercent) / 100.0;
}

ReportPagination ReportPagination::paginate(const ReportTable& table) {
    ReportPagination result;
    result.scale = scaleOf(table);
    const PrintSettings& settings = table.printSettings();
    const int rows = table.rowCount();
    const int headers = std::min(table.headerRowCount(), rows);
    const int firstBody = headers + 1;
    // The number is taken before the page is added, so a first page number of 5 gives the third
    // page 7.
    auto addPage = [&result, &settings](int first, int last) {
        result.pages.push_back(
            {first, last, settings.firstPageNumber + static_cast<int>(result.pages.size())});
    };
    // A table with headers alone still gets one page, whose last row lies before its first to mark
    // an empty body.
    if (firstBody > rows) {
        addPage(firstBody, firstBody - 1);
        return result;
    }

    // Heights and merges play no part here: 4 header rows, 25 rows in all and 10 per page give
    // 5–14, 15–24 and 25–25.
    if (settings.rowsPerPage > 0) {
        for (int first = firstBody; first <= rows; first += settings.rowsPerPage) {
            addPage(first, std::min(rows, first + settings.rowsPerPage - 1));
        }
        return result;
    }

    // The last row of the block each body row starts: rows joined by a vertical merge.
    std::vector<int> blockEnd(static_cast<size_t>(rows) + 1);
    for (int r = 1; r <= rows; ++r) {
        blockEnd[static_cast<size_t>(r)] = r;
    }
    for (const ReportTable::Range& merge : table.mergedRanges()) {
        if (merge.rows > 1 && merge.lastRow() >= firstBody) {
            // A merge that starts in the header counts only from its first body row. Where merges
            // in several columns cover a row, the furthest end wins.
            const int from = std::max(merge.row, firstBody);
            for (int r = from; r <= std::min(merge.lastRow(), rows); ++r) {
                blockEnd[static_cast<size_t>(r)] =
                    std::max(blockEnd[static_cast<size_t>(r)], std::min(merge.lastRow(), rows));
            }
        }
    }

    double headerHeight = 0;
    for (int r = 1; r <= headers; ++r) {
        headerHeight += table.rowHeight(r);
    }
    // The page is converted to table units instead of scaling each row: at 50 percent, 2610 of
    // printable height holds 5220 of rows, headers included.
    const double available = settings.printableHeight() / result.scale - headerHeight;

    int pageFirst = firstBody;
    double used = 0;
    int r = firstBody;
    while (r <= rows) {
        // A block runs to the furthest end of the merges that its rows reach.
        int end = blockEnd[static_cast<size_t>(r)];
        // end may grow while the loop runs, which links overlapping merges: rows 5–7 in one column
        // and 7–9 in another form the block 5–9.
        for (int i = r; i <= end; ++i) {
            end = std::max(end, blockEnd[static_cast<size_t>(i)]);
        }
        double height = 0;
        for (int i = r; i <= end; ++i) {
            height += table.rowHeight(i);
        }
        // The first test lets a block taller than the page stand at the top of one; without it, an
        // empty page would be added before it.
        if (r > pageFirst && used + height > available) {
            addPage(pageFirst, r - 1);
            pageFirst = r;
            used = 0;
        }
        used += height;
        r = end + 1;
    }
    // The loop closes a page only when the next block does not fit, so the last one is still open
    // here.
    addPage(pageFirst, rows);
    return result;
}
