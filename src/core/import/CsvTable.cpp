/*
 * Splits CSV text into rows in a single pass. parse moves one index through the text: the outer
 * loop makes a row, the inner one a cell, and the character the cell stopped at decides whether
 * the row goes on. Each row also keeps its raw text and the line it starts on, for display.
 */
#include "core/import/CsvTable.h"

namespace CsvTable {

namespace {

// Includes the full-width space and the no-break space. CR and LF are left out because they end a
// row.
bool isPadding(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0x00A0);
}

QString trimmedCell(const QString& cell) {
    qsizetype start = 0;
    qsizetype end = cell.size();
    while (start < end && isPadding(cell[start])) {
        ++start;
    }
    while (end > start && isPadding(cell[end - 1])) {
        --end;
    }
    return start == 0 && end == cell.size() ? cell : cell.mid(start, end - start);
}

}  // namespace

TableRows parse(QStringView text) {
    TableRows rows;
    const qsizetype size = text.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype lastWidth = 0;
    while (i < size) {
        TableRow row;
        row.lineNumber = line;
        row.cells.reserve(lastWidth);  // rows of a table are mostly as wide as the one before
        const qsizetype rowStart = i;
        bool rowEnded = false;
        while (!rowEnded) {
            // Leading padding, then a quoted cell or a plain one.
            qsizetype start = i;
            // Padding is skipped before the quote is looked for, so a TAB in front of an opening
            // quote does not turn the cell into a plain one.
            while (start < size && isPadding(text[start])) {
                ++start;
            }
            if (start < size && text[start] == u'"') {
                // Up to the closing quote, "" standing for one quote; what follows up to the comma
                // or the line end is padding and dropped.
                QString cell;
                // A quote that is never closed runs to the end of the text, which then ends the
                // row too.
                i = start + 1;
                while (i < size) {
                    if (text[i] == u'"') {
                        // Must be tested before the closing quote: "a""b" reads as a"b, not as a
                        // cell ending after a.
                        if (i + 1 < size && text[i + 1] == u'"') {
                            cell.append(u'"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Keeps the line numbers of later rows right after a cell that spans lines.
                    // Only LF is counted, so CR LF adds one line and not two.
                    if (text[i] == u'\n') {
                        ++line;
                    }
                    cell.append(text[i]);
                    ++i;
                }
                while (i < size && text[i] != u',' && text[i] != u'\n' && text[i] != u'\r') {
                    ++i;
                }
                row.cells.append(trimmedCell(cell));
            } else {
                // A quote further inside a plain cell is ordinary text.
                i = start;
                while (i < size && text[i] != u',' && text[i] != u'\n' && text[i] != u'\r') {
                    ++i;
                }
                qsizetype end = i;
                while (end > start && isPadding(text[end - 1])) {
                    --end;
                }
                row.cells.append(text.mid(start, end - start).toString());
            }
            if (i >= size) {
                row.raw = text.mid(rowStart, i - rowStart).toString();
                rowEnded = true;
            } else if (text[i] == u',') {
                // The loop goes round again even at the end of the text, so "a,b," gives three
                // cells, the last one empty.
                ++i;
            } else {
                row.raw = text.mid(rowStart, i - rowStart).toString();
                // CR LF is taken as one line end; otherwise the LF would add an empty row after
                // each line.
                if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                    ++i;
                }
                ++i;
                ++line;
                rowEnded = true;
            }
        }
        lastWidth = row.cells.size();
        rows.append(std::move(row));
    }
    return rows;
}

}  // namespace CsvTable
