/*
 * Cuts a decoded CSV text into rows of trimmed cells in one pass. The index i only moves forward:
 * the outer loop opens a row, the inner loop takes one cell at a time and then looks at the
 * character that ended it. A cell goes to TableRows as a place in the text, except one with
 * doubled quotes, which needs a text of its own. When TableRows refuses a row or a cell, both
 * loops end, and its failure and problem text become the result.
 */
#include "core/import/CsvTable.h"

namespace CsvTable {

namespace {

// Besides blank and TAB, the ideographic space and the no-break space count as padding. Line ends
// do not, so skipping the padding before an empty last cell cannot run into the next row.
bool isPadding(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x3000) || c == QChar(0x00A0);
}

bool isCellEnd(QChar c) {
    return c == u',' || c == u'\n' || c == u'\r';
}

}  // namespace

Result parse(const QString& text, qint64 fileBytes) {
    Result result;
    result.rows = TableRows(text, fileBytes < 0 ? text.size() : fileBytes);
    TableRows& rows = result.rows;
    const QStringView view(text);
    const qsizetype size = view.size();
    qsizetype i = 0;
    int line = 1;
    QString unescaped;
    while (i < size) {
        const qsizetype rowStart = i;
        if (!rows.beginRow(line, rowStart)) {
            break;
        }
        bool rowEnded = false;
        while (!rowEnded) {
            // Leading padding, then a quoted cell or a plain one.
            qsizetype start = i;
            while (start < size && isPadding(view[start])) {
                ++start;
            }
            bool added = false;
            if (start < size && view[start] == u'"') {
                // Up to the closing quote, "" standing for one quote; what follows up to the comma
                // or the line end is padding and dropped. A cell without doubled quotes is a place
                // in the text; one with them is unescaped into a text of its own.
                const qsizetype contentStart = start + 1;
                qsizetype contentEnd = size;  // no closing quote: the cell runs to the end
                bool doubled = false;
                i = contentStart;
                while (i < size) {
                    // For "a""b" the content starts at 1; the pair at 2 and 3 is stepped over as
                    // one, and the quote at 5 closes the cell. The content is a""b, unescaped
                    // below to a"b.
                    if (view[i] == u'"') {
                        if (i + 1 < size && view[i + 1] == u'"') {
                            doubled = true;
                            i += 2;
                            continue;
                        }
                        contentEnd = i;
                        ++i;
                        break;
                    }
                    if (view[i] == u'\n') {
                        ++line;
                    }
                    ++i;
                }
                while (i < size && !isCellEnd(view[i])) {
                    ++i;
                }
                QStringView content = view.mid(contentStart, contentEnd - contentStart);
                if (doubled) {
                    unescaped = content.toString();
                    unescaped.replace(QLatin1String("\"\""), QLatin1String("\""));
                    QStringView cell(unescaped);
                    while (!cell.isEmpty() && isPadding(cell.front())) {
                        cell = cell.mid(1);
                    }
                    while (!cell.isEmpty() && isPadding(cell.back())) {
                        cell.chop(1);
                    }
                    added = rows.addCellText(cell);
                } else {
                    qsizetype from = contentStart;
                    qsizetype to = contentEnd;
                    // The test from < to keeps a cell of nothing but padding at length 0 instead
                    // of letting the ends cross.
                    while (from < to && isPadding(view[from])) {
                        ++from;
                    }
                    while (to > from && isPadding(view[to - 1])) {
                        --to;
                    }
                    added = rows.addCell(from, to - from);
                }
            } else {
                i = start;
                while (i < size && !isCellEnd(view[i])) {
                    ++i;
                }
                qsizetype end = i;
                while (end > start && isPadding(view[end - 1])) {
                    --end;
                }
                added = rows.addCell(start, end - start);
            }
            // Leaves the row without endRow; the check of rows.failed() below then ends the outer
            // loop.
            if (!added) {
                break;
            }
            if (i >= size) {
                rows.endRow(i);
                rowEnded = true;
            } else if (view[i] == u',') {
                // The row goes on after a comma even when nothing follows it: "a,b," gives a
                // third, empty cell, at a line end as well as at the end of the text.
                ++i;
            } else {
                rows.endRow(i);
                // CR LF is stepped over as one line end; otherwise the LF would start an empty row
                // and count a second line.
                if (view[i] == u'\r' && i + 1 < size && view[i + 1] == u'\n') {
                    ++i;
                }
                ++i;
                ++line;
                rowEnded = true;
            }
        }
        if (rows.failed()) {
            break;
        }
    }
    result.ok = !rows.failed();
    result.problem = rows.problem();
    return result;
}

}  // namespace CsvTable
