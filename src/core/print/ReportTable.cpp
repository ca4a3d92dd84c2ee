/*
 * Keeps a printable grid as row heights, column widths and per-row texts, with formats, borders
 * and merges held as lists of ranges. Formats and lines are appended as runs, so list order
 * carries meaning: format() replays its runs forwards and lets later ones overwrite, while the
 * line queries search backwards and stop at the first match. Inserting rows or columns first
 * enlarges the size and text vectors, then renumbers the ranges through shiftForInsert. Row
 * heights and row texts must stay equally long, since positions are checked against the heights
 * before indexing the texts.
 */
#include "core/print/ReportTable.h"

#include <algorithm>

namespace {

// A range moved for `count` rows (or columns) inserted before `before`. Ranges wholly from
// `before` on move; ranges across the place grow when `grow`, else they are cut in two around the
// new cells (returned as the second value).
struct Shifted {
    ReportTable::Range first;
    std::optional<ReportTable::Range> second;
};

Shifted shift(ReportTable::Range range, bool rows, int before, int count, bool grow) {
    // These refer into the by-value parameter, so one body serves both directions and the caller's
    // range stays as it was until it takes the result.
    int& start = rows ? range.row : range.column;
    int& length = rows ? range.rows : range.columns;
    const int last = start + length - 1;
    if (start >= before) {
        start += count;
        return {range, std::nullopt};
    }
    if (last < before) {
        return {range, std::nullopt};
    }
    if (grow) {
        length += count;
        return {range, std::nullopt};
    }
    // Copied while the length is still whole. For example, rows 2 to 5 with 3 rows inserted before
    // 4 give a head of rows 2 to 3 and a tail of rows 7 to 8, leaving 4 to 6 uncovered.
    ReportTable::Range tail = range;
    int& tailStart = rows ? tail.row : tail.column;
    int& tailLength = rows ? tail.rows : tail.columns;
    tailStart = before + count;
    tailLength = last - before + 1;
    length = before - start;
    return {range, tail};
}

}  // namespace

bool ReportTable::loadTemplate(Template which) {
    m_rowHeights.clear();
    m_columnWidths.clear();
    m_texts.clear();
    m_merges.clear();
    m_formats.clear();
    m_lines.clear();
    m_headerRows = 0;
    m_settings = PrintSettings();
    m_documentTitle.clear();
    if (which == Template::FreePrint) {
        m_rowHeights = {25, 25, 153, 25, 59};
        m_columnWidths = {1};
        // One entry for each of the five heights above; setText and text() index this vector after
        // checking only rowCount().
        m_texts.resize(5);
        setAlignment({1, 1, 5, 1}, TopLeft);
        return true;
    }
    m_rowHeights = std::vector<int>(4, kDefaultRowHeight);
    m_columnWidths = std::vector<int>(2, kDefaultColumnWidth);
    m_texts.resize(4);
    setAlignment({1, 1, 4, 2}, MiddleCentre);
    // The bottom edge of row 3 is the same boundary as the top of row 4, so the frame added next
    // touches that line again; with both runs adding, it is drawn.
    addLines({3, 1, 1, 2}, BottomEdge);
    addLines({4, 1, 1, 2}, Frame | InnerVertical);
    return true;
}

void ReportTable::appendRows(int count) {
    if (count <= 0) {
        return;
    }
    m_rowHeights.insert(m_rowHeights.end(), static_cast<size_t>(count), kDefaultRowHeight);
    m_texts.resize(m_texts.size() + static_cast<size_t>(count));
}

void ReportTable::insertRows(int before, int count) {
    if (count <= 0) {
        return;
    }
    // rowCount() + 1 is accepted and means after the last row. The clamp must come before the
    // heights grow, as it relies on the old count and keeps both insert positions within their
    // vectors.
    before = std::clamp(before, 1, rowCount() + 1);
    m_rowHeights.insert(m_rowHeights.begin() + (before - 1), static_cast<size_t>(count),
                        kDefaultRowHeight);
    m_texts.insert(m_texts.begin() + (before - 1), static_cast<size_t>(count), RowTexts());
    shiftForInsert(true, before, count);
}

void ReportTable::insertColumns(int before, int count) {
    if (count <= 0) {
        return;
    }
    before = std::clamp(before, 1, columnCount() + 1);
    m_columnWidths.insert(m_columnWidths.begin() + (before - 1), static_cast<size_t>(count),
                          kDefaultColumnWidth);
    for (RowTexts& row : m_texts) {
        // A row without text has no ends at all. Giving it some here would leave it with fewer
        // entries than columns, and setText would no longer fill in the full set.
        if (row.ends.empty()) {
            continue;
        }
        const int at = before - 1;
        // New cells repeat the end of the cell before them, which makes them empty without
        // touching the string. With ends {2, 5}, one column inserted before column 2 gives {2, 2,
        // 5}, and the old second cell still runs from 2 to 5.
        const int end = at == 0 ? 0 : row.ends[static_cast<size_t>(at - 1)];
        row.ends.insert(row.ends.begin() + at, static_cast<size_t>(count), end);
    }
    shiftForInsert(false, before, count);
}

// Merges and line runs stretch over an insertion inside them, while format runs are split so that
// the new cells take no format from them. A range that ends just before the insertion does not
// grow.
void ReportTable::shiftForInsert(bool rows, int before, int count) {
    for (Range& merge : m_merges) {
        merge = shift(merge, rows, before, count, true).first;
    }
    for (LineRun& line : m_lines) {
        line.range = shift(line.range, rows, before, count, true).first;
    }
    std::vector<FormatRun> formats;
    formats.reserve(m_formats.size());
    for (FormatRun& run : m_formats) {
        const Shifted moved = shift(run.range, rows, before, count, false);
        run.range = moved.first;
        formats.push_back(run);
        if (moved.second) {
            FormatRun tail = run;
            tail.range = *moved.second;
            // The tail goes directly behind its head, so the runs keep their relative order and
            // the later one still wins in format().
            formats.push_back(tail);
        }
    }
    m_formats = std::move(formats);
}

void ReportTable::setText(int row, int column, const QString& text) {
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount()) {
        return;
    }
    RowTexts& cells = m_texts[static_cast<size_t>(row - 1)];
    if (cells.ends.empty()) {
        if (text.isEmpty()) {
            return;
        }
        // The first text in a row creates an end for every column, all 0, so the lookups below
        // find each cell empty.
        cells.ends.assign(static_cast<size_t>(columnCount()), 0);
    }
    const size_t at = static_cast<size_t>(column - 1);
    const int begin = at == 0 ? 0 : cells.ends[at - 1];
    const int end = cells.ends[at];
    cells.text.replace(begin, end - begin, text);
    // Every cell from this one on ends later or earlier by the change in length. With ends {2, 5},
    // a four-character text in column 1 gives a delta of 2 and ends {4, 7}.
    const int delta = static_cast<int>(text.size()) - (end - begin);
    for (size_t i = at; i < cells.ends.size(); ++i) {
        cells.ends[i] += delta;
    }
}

QString ReportTable::text(int row, int column) const {
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount()) {
        return {};
    }
    const RowTexts& cells = m_texts[static_cast<size_t>(row - 1)];
    if (cells.ends.empty()) {
        return {};
    }
    const size_t at = static_cast<size_t>(column - 1);
    const int begin = at == 0 ? 0 : cells.ends[at - 1];
    return cells.text.mid(begin, cells.ends[at] - begin);
}

// Overlapping merges are dropped whole, not trimmed, so the stored merges stay disjoint and
// mergedRange can return its first hit. A single cell is ignored and therefore does not undo a
// merge that covers it.
void ReportTable::mergeCells(const Range& range) {
    if (range.rows < 1 || range.columns < 1 || (range.rows == 1 && range.columns == 1)) {
        return;
    }
    // A new merge replaces the merges it overlaps.
    m_merges.removeIf([&range](const Range& merge) {
        return merge.row <= range.lastRow() && range.row <= merge.lastRow() &&
               merge.column <= range.lastColumn() && range.column <= merge.lastColumn();
    });
    m_merges.append(range);
}

std::optional<ReportTable::Range> ReportTable::mergedRange(int row, int column) const {
    for (const Range& merge : m_merges) {
        if (merge.contains(row, column)) {
            return merge;
        }
    }
    return std::nullopt;
}

void ReportTable::addFormat(FormatRun run) {
    if (run.range.rows < 1 || run.range.columns < 1) {
        return;
    }
    m_formats.push_back(std::move(run));
}

void ReportTable::setFontName(const Range& range, const QString& face) {
    addFormat({range, Field::Face, face, 0, 0});
}

void ReportTable::setFontSize(const Range& range, int size) {
    addFormat({range, Field::Size, {}, size, 0});
}

void ReportTable::setFontAttributes(const Range& range, int bits) {
    addFormat({range, Field::Attributes, {}, bits, 0});
}

void ReportTable::setTextColor(const Range& range, Rgb colour) {
    addFormat({range, Field::TextColour, {}, 0, colour});
}

void ReportTable::setBackColor(const Range& range, Rgb colour) {
    addFormat({range, Field::BackColour, {}, 0, colour});
}

void ReportTable::setAlignment(const Range& range, int code) {
    // Codes outside 1 to 9 are pulled to the nearest end: 0 becomes 1 and 12 becomes 9.
    addFormat({range, Field::Alignment, {}, std::clamp(code, 1, 9), 0});
}

// Each run sets one field, so a cell may collect its face from one run and its size from another;
// fields that no run covers keep the CellFormat defaults. Each call walks the whole list, so its
// cost grows with the number of runs.
ReportTable::CellFormat ReportTable::format(int row, int column) const {
    CellFormat result;
    for (const FormatRun& run : m_formats) {
        if (!run.range.contains(row, column)) {
            continue;
        }
        switch (run.field) {
            case Field::Face:
                result.face = run.face;
                break;
            case Field::Size:
                result.size = run.number;
                break;
            case Field::Attributes:
                result.attributes = run.number;
                break;
            case Field::TextColour:
                result.textColour = run.colour;
                break;
            case Field::BackColour:
                result.backColour = run.colour;
                break;
            case Field::Alignment:
                result.alignment = run.number;
                break;
        }
    }
    return result;
}

void ReportTable::setRowHeight(int row, int count, int height) {
    // Only the start is clamped; the end still counts from the given row. Row -1 with a count of 3
    // therefore changes row 1 alone.
    for (int r = std::max(row, 1); r < row + count && r <= rowCount(); ++r) {
        m_rowHeights[static_cast<size_t>(r - 1)] = std::max(0, height);
    }
}

void ReportTable::setColumnWidth(int column, int count, int width) {
    for (int c = std::max(column, 1); c < column + count && c <= columnCount(); ++c) {
        m_columnWidths[static_cast<size_t>(c - 1)] = std::max(0, width);
    }
}

int ReportTable::rowHeight(int row) const {
    return row >= 1 && row <= rowCount() ? m_rowHeights[static_cast<size_t>(row - 1)] : 0;
}

int ReportTable::columnWidth(int column) const {
    return column >= 1 && column <= columnCount() ? m_columnWidths[static_cast<size_t>(column - 1)]
                                                  : 0;
}

long long ReportTable::totalWidth() const {
    // Summed in a wider type, as many int widths together could exceed an int.
    long long sum = 0;
    for (const int width : m_columnWidths) {
        sum += width;
    }
    return sum;
}

void ReportTable::addLines(const Range& range, int edges) {
    if (range.rows < 1 || range.columns < 1) {
        return;
    }
    m_lines.push_back({range, edges == 0 ? int(Frame) : edges, true});
}

void ReportTable::removeLines(const Range& range, int edges) {
    if (range.rows < 1 || range.columns < 1 || edges == 0) {
        return;
    }
    m_lines.push_back({range, edges, false});
}

// The newest run that touches the boundary decides, so a removal hides older lines and a later
// addition brings them back. For a range over columns 2 to 4, the left edge is boundary 2, the
// inner lines are 3 and 4, and the right edge is 5. Runs that cover the row but not this boundary
// are passed over.
bool ReportTable::verticalLine(int row, int boundary) const {
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        const Range& r = it->range;
        if (row < r.row || row > r.lastRow()) {
            continue;
        }
        const bool touches =
            ((it->edges & LeftEdge) && boundary == r.column) ||
            ((it->edges & RightEdge) && boundary == r.lastColumn() + 1) ||
            ((it->edges & InnerVertical) && boundary > r.column && boundary <= r.lastColumn());
        if (touches) {
            return it->add;
        }
    }
    return false;
}

// Works as verticalLine does with the axes swapped: the column must lie in the range, and the
// boundary is compared with its rows.
bool ReportTable::horizontalLine(int boundary, int column) const {
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        const Range& r = it->range;
        if (column < r.column || column > r.lastColumn()) {
            continue;
        }
        const bool touches =
            ((it->edges & TopEdge) && boundary == r.row) ||
            ((it->edges & BottomEdge) && boundary == r.lastRow() + 1) ||
            ((it->edges & InnerHorizontal) && boundary > r.row && boundary <= r.lastRow());
        if (touches) {
            return it->add;
        }
    }
    return false;
}

void ReportTable::setHeaderRowCount(int count) {
    m_headerRows = std::max(0, count);
}
