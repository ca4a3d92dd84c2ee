#include "core/export/TableExport.h"

#include <QAbstractItemModel>
#include <QIODevice>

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

// Whether a cell holds a character that cleanCsvCell changes.
bool needsCleaning(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= u',' && (u == u',' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'"')) {
            return true;
        }
    }
    return false;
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

// The CSV lines of buildCsvText, encoded straight into a buffer that goes to the device in large
// writes.
Result writeCsvInto(const Table& table, QIODevice& device, const Control& control) {
    if (hasColumnsAndRows(table)) {
        const Gb18030Table& gb = Gb18030Table::instance();
        QByteArray buffer(kFlushBytes * 2, Qt::Uninitialized);
        char* data = buffer.data();
        qsizetype used = 0;
        bool ok = true;
        const auto flush = [&] {
            ok = ok && device.write(data, used) == used;
            used = 0;
        };
        // Room for a text of this many code units (4 bytes each at most) and its separator.
        const auto reserve = [&](qsizetype units) {
            const qsizetype need = units * 4 + 2;
            if (used + need > buffer.size()) {
                flush();
                if (need > buffer.size()) {
                    buffer.resize(need);
                    data = buffer.data();
                }
            }
        };
        // A cell at p; returns the position after it.
        const auto putText = [&gb](const QString& text, bool clean, char* p) {
            const QStringView view(text);
            if (!clean || !needsCleaning(view)) {
                return p + gb.encode(view, p, view.size() * 4);
            }
            qsizetype at = 0;
            while (at < view.size()) {
                switch (view[at].unicode()) {
                    case u',':
                        // The full-width comma "，".
                        *p++ = static_cast<char>(0xA3);
                        *p++ = static_cast<char>(0xAC);
                        ++at;
                        break;
                    case u'\t':
                    case u'\r':
                    case u'\n':
                    case u'"':
                        ++at;
                        break;
                    default:
                        p += gb.encodeAt(view, at, p);
                }
            }
            return p;
        };
        const auto putLine = [&](const QStringList& cells, bool clean) {
            for (qsizetype i = 0; i < cells.size(); ++i) {
                reserve(cells.at(i).size());
                char* p = data + used;
                if (i > 0) {
                    *p++ = ',';
                }
                used = putText(cells.at(i), clean, p) - data;
            }
            reserve(0);
            data[used++] = '\r';
            data[used++] = '\n';
        };

        putLine(table.titles, false);
        int written = 1;
        for (const QStringList& row : table.rows) {
            putLine(row, true);
            ++written;
            if (used >= kFlushBytes) {
                flush();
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
        flush();
        if (!ok) {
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
    bool stopped = false;
    const bool written =
        XlsWriter::writeSheet(table.titles, table.rows, device, [&](int rowsWritten) {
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
