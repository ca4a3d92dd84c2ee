#include "core/import/CsvTable.h"

namespace CsvTable {

namespace {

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
    while (i < size) {
        TableRow row;
        row.lineNumber = line;
        const qsizetype rowStart = i;
        QString cell;
        bool quotedCell = false;
        bool rowEnded = false;
        while (i < size && !rowEnded) {
            const QChar c = text[i];
            if (c == u'"' && trimmedCell(cell).isEmpty() && !quotedCell) {
                // A quoted cell: up to the closing quote, "" standing for one quote.
                cell.clear();
                quotedCell = true;
                ++i;
                while (i < size) {
                    if (text[i] == u'"') {
                        if (i + 1 < size && text[i + 1] == u'"') {
                            cell.append(u'"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == u'\n') {
                        ++line;
                    }
                    cell.append(text[i]);
                    ++i;
                }
                // Padding after the closing quote, up to the comma or the line end, is dropped.
                while (i < size && text[i] != u',' && text[i] != u'\n' && text[i] != u'\r') {
                    ++i;
                }
                continue;
            }
            if (c == u',') {
                row.cells.append(trimmedCell(cell));
                cell.clear();
                quotedCell = false;
                ++i;
                continue;
            }
            if (c == u'\r' || c == u'\n') {
                row.raw = text.mid(rowStart, i - rowStart).toString();
                if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                    ++i;
                }
                ++i;
                ++line;
                rowEnded = true;
                break;
            }
            cell.append(c);
            ++i;
        }
        if (!rowEnded) {
            row.raw = text.mid(rowStart, i - rowStart).toString();
        }
        row.cells.append(trimmedCell(cell));
        rows.append(std::move(row));
    }
    return rows;
}

}  // namespace CsvTable
