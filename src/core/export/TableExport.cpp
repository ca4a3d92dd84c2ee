#include "core/export/TableExport.h"

#include <QAbstractItemModel>
#include <QIODevice>
#include <QStringEncoder>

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

}  // namespace

Table snapshot(const QAbstractItemModel& model, int firstColumn) {
    Table table;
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

Result writeCsvInto(const Table& table, QIODevice& device, const Control& control) {
    if (hasColumnsAndRows(table)) {
        // The same lines as buildCsvText, encoded and written a buffer at a time.
        QStringEncoder encoder("GB18030");
        QByteArray buffer = encoder.encode(headerLine(table.titles));
        buffer.reserve(kFlushBytes + 4096);
        int written = 1;
        for (const QStringList& row : table.rows) {
            buffer += encoder.encode(csvLine(row));
            ++written;
            if (buffer.size() >= kFlushBytes) {
                if (device.write(buffer) != buffer.size()) {
                    return Result::Failed;
                }
                buffer.clear();
            }
            if (written % kProgressRows == 0) {
                if (cancelled(control)) {
                    return Result::Cancelled;
                }
                if (control.progress) {
                    control.progress(written);
                }
            }
        }
        if (device.write(buffer) != buffer.size()) {
            return Result::Failed;
        }
    }
    if (cancelled(control)) {
        return Result::Cancelled;
    }
    const int rows = static_cast<int>(table.rows.size()) + 1;
    if (control.progress && (rows % kProgressRows != 0 || !hasColumnsAndRows(table))) {
        control.progress(rows);
    }
    return Result::Written;
}

Result writeXlsInto(const Table& table, QIODevice& device, const Control& control) {
    if (table.rows.size() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    const int rows = static_cast<int>(table.rows.size());
    const int columns = static_cast<int>(table.titles.size());
    XlsWriter writer;
    writer.setRowCount(rows + 1, false);
    writer.setColumnCount(columns, false);
    for (int column = 1; column <= columns; ++column) {
        writer.setCell(1, column, table.titles.at(column - 1));
    }
    for (int row = 1; row <= rows; ++row) {
        const QStringList& cells = table.rows.at(row - 1);
        for (int column = 1; column <= columns; ++column) {
            writer.setCell(row + 1, column, cells.value(column - 1));
        }
    }

    bool stopped = false;
    const bool written = writer.writeAll(device, [&](int rowsWritten) {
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

Result writeInto(const Table& table, Format format, QIODevice& device, const Control& control) {
    return format == Format::Xls ? writeXlsInto(table, device, control)
                                 : writeCsvInto(table, device, control);
}

Result writeFile(const Table& table, Format format, const QString& path, const Control& control) {
    if (format == Format::Xls && table.rows.size() > kMaxXlsDataRows) {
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

Result writeCsv(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, Format::Csv, path, control);
}

Result writeXls(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, Format::Xls, path, control);
}

Result writeList(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, formatForPath(path), path, control);
}

Result writeListAsXls(const QAbstractItemModel& model, const QString& path) {
    return writeXls(listSnapshot(model), path);
}

Result writeWholeListAsXls(const QAbstractItemModel& model, const QString& path) {
    return writeXls(wholeListSnapshot(model), path);
}

}  // namespace TableExport
