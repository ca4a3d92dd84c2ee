#include "core/export/TableExport.h"

#include <QAbstractItemModel>
#include <QIODevice>

#include <algorithm>
#include <cstring>

#include "core/export/Gb18030Table.h"
#include "core/export/XlsWriter.h"

namespace TableExport {

namespace {

constexpr qsizetype kFlushBytes = 256 * 1024;
constexpr int kProgressRows = 256;
const QString kLineEnd = QStringLiteral("\r\n");

bool cancelled(const Control& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
}

QString csvLine(const QStringList& cells) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += QLatin1Char(',');
        }
        line += cleanCsvCell(cells.at(i));
    }
    line += kLineEnd;
    return line;
}

QString headerLine(const QStringList& titles) {
    return titles.join(QLatin1Char(',')) + kLineEnd;
}

bool hasColumnsAndRows(const Table& table) {
    return !table.titles.isEmpty() && !table.rows.isEmpty();
}

bool hasColumnsAndRows(const EncodedTable& table) {
    return table.titleCount() > 0 && table.rowCount() > 0;
}

// The CSV form of a cell's bytes at out, returning the position after it: ASCII commas become
// the full-width comma "，" (A3 AC), TAB, CR, LF and double quotes are dropped. Every GB18030
// byte below 0x30 is an ASCII character of its own (no multi-byte sequence holds one), so the
// bytes are cleaned as they are.
char* putCleaned(const char* text, qsizetype n, char* out) {
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        switch (c) {
            case ',':
                *out++ = static_cast<char>(0xA3);
                *out++ = static_cast<char>(0xAC);
                break;
            case '\t':
            case '\r':
            case '\n':
            case '"':
                break;
            default:
                *out++ = c;
        }
    }
    return out;
}

}  // namespace

EncodedTable snapshot(const QAbstractItemModel& model, int firstColumn) {
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    QStringList titles;
    for (int column = firstColumn; column < columns; ++column) {
        titles << model.headerData(column, Qt::Horizontal).toString();
    }
    EncodedTable table(titles);
    const qsizetype width = std::max(columns - firstColumn, 0);
    table.reserve(rows, rows * width, rows * width * 8);
    for (int row = 0; row < rows; ++row) {
        for (int column = firstColumn; column < columns; ++column) {
            table.appendCell(model.data(model.index(row, column)).toString());
        }
        table.endRow();
    }
    return table;
}

Format formatForPath(const QString& path) {
    return path.endsWith(QLatin1String("xls"), Qt::CaseSensitive) ? Format::Xls : Format::Csv;
}

QString cleanCsvCell(const QString& text) {
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
            case u',':
                cleaned += QChar(u'，');
                break;
            case u'\t':
            case u'\r':
            case u'\n':
            case u'"':
                break;
            default:
                cleaned += c;
        }
    }
    return cleaned;
}

QString buildCsvText(const Table& table) {
    if (!hasColumnsAndRows(table)) {
        return QString();
    }
    QString text = headerLine(table.titles);
    for (const QStringList& row : table.rows) {
        text += csvLine(row);
    }
    return text;
}

// The GB18030 bytes of buildCsvText. The table's rows are laid out as CSV lines already: a run
// of rows without cells to clean is copied as it is (the title row always: titles are written
// unchanged), the cells of any other row are cleaned one by one. The bytes gather in a buffer
// that goes to the device in large writes.
Result writeCsvInto(const EncodedTable& table, QIODevice& device, const Control& control) {
    if (hasColumnsAndRows(table)) {
        constexpr qsizetype kSlack = EncodedTable::kSlackBytes;
        QByteArray buffer(kFlushBytes * 2, Qt::Uninitialized);
        char* data = buffer.data();
        char* p = data;
        char* limit = data + buffer.size() - kSlack;
        bool ok = true;
        const auto flush = [&] {
            const qsizetype used = p - data;
            ok = ok && device.write(data, used) == used;
            p = data;
        };
        // Room for need more bytes at p.
        const auto makeRoom = [&](qsizetype need) {
            if (need > limit - p) {
                flush();
                if (need > limit - p) {
                    buffer.resize(need + kSlack);
                    data = p = buffer.data();
                    limit = data + buffer.size() - kSlack;
                }
            }
        };
        const char* bytes = table.data();
        const qsizetype* ends = table.cellEnds();
        const auto putRows = [&](qsizetype from, qsizetype to) {
            const qsizetype begin = table.rowByteStart(from);
            const qsizetype n = table.rowByteStart(to) - begin;
            if (n > limit - p) {
                flush();
                if (n > limit - p) {
                    ok = ok && device.write(bytes + begin, n) == n;
                    return;
                }
            }
            std::memcpy(p, bytes + begin, static_cast<size_t>(n));
            p += n;
        };
        const auto putCleanedRow = [&](qsizetype row) {
            const qsizetype first = table.rowCellStart(row);
            const qsizetype last = table.rowCellStart(row + 1);
            qsizetype start = table.rowByteStart(row);
            for (qsizetype k = first; k < last; ++k) {
                const qsizetype n = ends[k] - start;
                // A separator, the cell (twice its bytes at most) and CR LF.
                makeRoom(2 * n + 3);
                if (k > first) {
                    *p++ = ',';
                }
                p = putCleaned(bytes + start, n, p);
                start = ends[k] + 1;
            }
            makeRoom(2);
            *p++ = '\r';
            *p++ = '\n';
        };
        const auto clean = [&table](qsizetype row) {
            return row == 0 || !table.needsCleaning(row);
        };

        const qsizetype rows = table.rowCount() + 1;
        qsizetype row = 0;
        while (row < rows) {
            // The rows up to the next progress report.
            const qsizetype chunkEnd = std::min(rows, (row / kProgressRows + 1) * kProgressRows);
            while (row < chunkEnd) {
                if (!clean(row)) {
                    putCleanedRow(row++);
                    continue;
                }
                const qsizetype from = row;
                while (row < chunkEnd && clean(row)) {
                    ++row;
                }
                putRows(from, row);
            }
            if (p - data >= kFlushBytes) {
                flush();
            }
            if (row % kProgressRows == 0) {
                if (cancelled(control)) {
                    return Result::Cancelled;
                }
                if (control.progress) {
                    control.progress(static_cast<int>(row));
                }
            }
        }
        flush();
        if (!ok) {
            return Result::Failed;
        }
    }
    if (cancelled(control)) {
        return Result::Cancelled;
    }
    const int rows = static_cast<int>(table.rowCount()) + 1;
    if (control.progress && (rows % kProgressRows != 0 || !hasColumnsAndRows(table))) {
        control.progress(rows);
    }
    return Result::Written;
}

Result writeXlsInto(const EncodedTable& table, QIODevice& device, const Control& control) {
    if (table.rowCount() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    bool stopped = false;
    const bool written = XlsWriter::writeSheet(table, device, [&](int rowsWritten) {
        if (cancelled(control)) {
            stopped = true;
            return false;
        }
        if (control.progress) {
            control.progress(rowsWritten);
        }
        return true;
    });
    if (stopped) {
        return Result::Cancelled;
    }
    return written ? Result::Written : Result::Failed;
}

Result writeInto(const EncodedTable& table, Format format, QIODevice& device,
                 const Control& control) {
    return format == Format::Xls ? writeXlsInto(table, device, control)
                                 : writeCsvInto(table, device, control);
}

Result writeInto(const Table& table, Format format, QIODevice& device, const Control& control) {
    return writeInto(EncodedTable::fromTexts(table.titles, table.rows), format, device, control);
}

Result writeFile(const EncodedTable& table, Format format, const QString& path,
                 const Control& control) {
    if (format == Format::Xls && table.rowCount() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    FileReplacement file(path, control.rename);
    if (!file.open()) {
        return Result::Failed;
    }
    const Result result = writeInto(table, format, file.device(), control);
    if (result != Result::Written) {
        file.discard();
        return result;
    }
    return file.commit() ? Result::Written : Result::Failed;
}

Result writeFile(const Table& table, Format format, const QString& path, const Control& control) {
    if (format == Format::Xls && table.rows.size() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    return writeFile(EncodedTable::fromTexts(table.titles, table.rows), format, path, control);
}

Result writeCsv(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, Format::Csv, path, control);
}

Result writeXls(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, Format::Xls, path, control);
}

Result writeList(const EncodedTable& table, const QString& path, const Control& control) {
    return writeFile(table, formatForPath(path), path, control);
}

Result writeList(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, formatForPath(path), path, control);
}

Result writeListAsXls(const QAbstractItemModel& model, const QString& path) {
    return writeFile(listSnapshot(model), Format::Xls, path);
}

Result writeWholeListAsXls(const QAbstractItemModel& model, const QString& path) {
    return writeFile(wholeListSnapshot(model), Format::Xls, path);
}

}  // namespace TableExport
