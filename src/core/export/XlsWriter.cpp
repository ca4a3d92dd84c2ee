#include "core/export/XlsWriter.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "core/export/EncodedTable.h"
#include "core/export/FileReplacement.h"
#include "core/export/Gb18030Table.h"

namespace {

// How many rows pass between two progress calls.
constexpr int kProgressRows = 256;

// The records of one file, gathered in a buffer of the writer's own and handed to the device in
// large writes.
class RecordStream {
public:
    // Room for the largest record (4 + 65,535 bytes) beside a full buffer, and for a record
    // whose text is copied as a whole block of EncodedTable::kSlackBytes.
    static constexpr qsizetype kFlushBytes = 256 * 1024;

    // The room past the flush point: a largest record, or a whole row of records made without
    // looking at the flush point.
    static constexpr qsizetype kRowRoom = 0x10000;

    explicit RecordStream(QIODevice& device) : m_device(device) {
        m_buffer.resize(kFlushBytes + kRowRoom + 64);
        m_data = m_buffer.data();
    }

    char* at() { return m_data + m_used; }
    // Everything before at was written by the caller.
    void setAt(char* at) { m_used = at - m_data; }
    // Where the buffer is full enough that a largest record might not fit after it.
    const char* flushPoint() const { return m_data + kFlushBytes; }
    void put16(quint16 value) {
        m_data[m_used++] = static_cast<char>(value & 0xFF);
        m_data[m_used++] = static_cast<char>(value >> 8);
    }
    bool flush() {
        m_ok = m_ok && m_device.write(m_data, m_used) == m_used;
        m_used = 0;
        return m_ok;
    }
    // BOF: BIFF version 0, worksheet substream, build and year 0.
    void putBof() {
        for (quint16 value :
             {XlsWriter::kBof, quint16(8), quint16(0), quint16(0x0010), quint16(0), quint16(0)}) {
            put16(value);
        }
    }
    // A row has been made up to p: every kProgressRows rows the count is reported; false when
    // the report asks to stop.
    bool rowWritten(char* p, int written, const XlsWriter::Progress& progress) {
        if (!progress || written % kProgressRows != 0) {
            return true;
        }
        setAt(p);
        return progress(written);
    }
    // EOF after the records made up to p, everything written out, and the last rows reported
    // unless the count was just reported.
    bool finish(char* p, int written, const XlsWriter::Progress& progress) {
        setAt(p);
        put16(XlsWriter::kEof);
        put16(0);
        if (!flush()) {
            return false;
        }
        return !progress || written % kProgressRows == 0 || progress(written);
    }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    char* m_data = nullptr;
    qsizetype m_used = 0;
    bool m_ok = true;
};

// A patched 16-bit field of a record already in the buffer.
void set16(char* at, quint16 value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

}  // namespace

void XlsWriter::setRowCount(int count, bool keep) {
    count = std::max(count, 0);
    if (!keep) {
        m_rows.clear();
    }
    if (m_rows.size() > count) {
        m_rows.resize(count);
    }
    m_rows.reserve(count);
    while (m_rows.size() < count) {
        m_rows.append(QStringList{QString()});
    }
}

int XlsWriter::setColumnCount(int count, bool keep) {
    m_columnCount = std::max(count, 0);
    for (QStringList& row : m_rows) {
        if (!keep) {
            row.clear();
        }
        row.resize(m_columnCount);
    }
    return rowCount();
}

bool XlsWriter::setCell(int row, int column, const QString& text) {
    if (row < 1 || row > rowCount() || column < 1 || column > m_columnCount) {
        return false;
    }
    QStringList& cells = m_rows[row - 1];
    if (cells.size() < column) {
        cells.resize(m_columnCount);
    }
    cells[column - 1] = text;
    return true;
}

QString XlsWriter::getCell(int row, int column) const {
    if (row < 1 || row > rowCount() || column < 1 || column > m_columnCount) {
        return QString();
    }
    return m_rows.at(row - 1).value(column - 1);
}

int XlsWriter::addRow() {
    QStringList row;
    row.resize(m_columnCount);
    m_rows.append(row);
    return rowCount();
}

namespace {

// Writes BOF, the cell records of rowCount rows (cellsOf(i) gives row i's texts and how many of
// them: cells beyond the texts are BLANK) and EOF.
template <typename CellsOf>
bool writeSheetRecords(QIODevice& device, const XlsWriter::Progress& progress, qsizetype rowCount,
                       CellsOf cellsOf) {
    const Gb18030Table& gb = Gb18030Table::instance();
    RecordStream out(device);

    out.putBof();

    // Row and column numbers are 16 bits and wrap, as the record fields do. The records are
    // made at a local write position p, handed back to the stream before it flushes.
    quint16 fileRow = 0;
    int written = 0;
    char* p = out.at();
    for (qsizetype i = 0; i < rowCount; ++i) {
        const auto [texts, width] = cellsOf(i);
        quint16 fileColumn = 0;
        for (qsizetype column = 0; column < width; ++column) {
            if (p >= out.flushPoint()) {
                out.setAt(p);
                if (!out.flush()) {
                    return false;
                }
                p = out.at();
            }
            const QString* text = column < texts.size() ? &texts[column] : nullptr;
            if (text == nullptr || text->isEmpty()) {
                set16(p, XlsWriter::kBlank);
                set16(p + 2, 6);
                set16(p + 4, fileRow);
                set16(p + 6, fileColumn);
                set16(p + 8, XlsWriter::kBlankXf);
                p += 10;
            } else {
                // The text goes straight after the record's header; the lengths follow from it.
                const qsizetype n = gb.encode(*text, p + 12, XlsWriter::kMaxLabelBytes);
                set16(p, XlsWriter::kLabel);
                set16(p + 2, static_cast<quint16>(n + 8));
                set16(p + 4, fileRow);
                set16(p + 6, fileColumn);
                set16(p + 8, 0);
                set16(p + 10, static_cast<quint16>(n));
                p += 12 + n;
            }
            ++fileColumn;
        }
        ++fileRow;
        ++written;
        if (!out.rowWritten(p, written, progress)) {
            return false;
        }
    }
    return out.finish(p, written, progress);
}

struct RowCells {
    const QStringList& texts;
    qsizetype width;
};

// Stores a 16-, 32- or 64-bit field of a record in little-endian order.
template <typename T>
void store(char* at, T value) {
    const T little = qToLittleEndian(value);
    std::memcpy(at, &little, sizeof little);
}

// The record of a cell at p whose text is the n bytes at text (BLANK when n is 0); returns the
// position after it. Row and column numbers are 16 bits and wrap, as in writeSheetRecords.
inline char* putCell(char* p, const char* text, qsizetype n, quint16 fileRow, qsizetype column) {
    const quint64 place = (quint64(fileRow) << 32) | (quint64(quint16(column)) << 48);
    if (n == 0) {
        store<quint64>(p, XlsWriter::kBlank | (quint64(6) << 16) | place);
        store<quint16>(p + 8, XlsWriter::kBlankXf);
        return p + 10;
    }
    if (n > XlsWriter::kMaxLabelBytes) {
        n = Gb18030Table::wholeCharactersWithin(text, n, XlsWriter::kMaxLabelBytes);
    }
    store<quint64>(p, XlsWriter::kLabel | (quint64(n + 8) << 16) | place);
    store<quint32>(p + 8, quint32(n) << 16);
    // Short texts are copied as a whole block: the table has that many readable bytes past its
    // cells, the stream that many past its largest record.
    if (n <= EncodedTable::kSlackBytes) {
        std::memcpy(p + 12, text, EncodedTable::kSlackBytes);
    } else {
        std::memcpy(p + 12, text, static_cast<size_t>(n));
    }
    return p + 12 + n;
}

}  // namespace

bool XlsWriter::writeAll(QIODevice& device, const Progress& progress) const {
    // Each row with the cells it holds.
    return writeSheetRecords(device, progress, m_rows.size(), [this](qsizetype i) {
        return RowCells{m_rows[i], m_rows[i].size()};
    });
}

bool XlsWriter::writeSheet(const EncodedTable& table, QIODevice& device, const Progress& progress) {
    RecordStream out(device);
    out.putBof();

    // A row's cells follow each other with a separator byte between them. Records are made at
    // a local write position p as in writeSheetRecords.
    const char* bytes = table.data();
    const qsizetype* ends = table.cellEnds();
    const qsizetype width = table.titleCount();
    const qsizetype rows = table.rowCount() + 1;
    quint16 fileRow = 0;
    int written = 0;
    char* p = out.at();
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype first = table.rowCellStart(row);
        const qsizetype stored = std::min(table.rowCellStart(row + 1) - first, width);
        qsizetype start = table.rowByteStart(row);
        if (p >= out.flushPoint()) {
            out.setAt(p);
            if (!out.flush()) {
                return false;
            }
            p = out.at();
        }
        // Past the flush point there is room for a whole row of this many bytes: its records,
        // texts copied in blocks included.
        const qsizetype rowRoom =
            table.rowByteStart(row + 1) - start + width * (12 + EncodedTable::kSlackBytes);
        if (stored == width && rowRoom <= RecordStream::kRowRoom) {
            for (qsizetype column = 0; column < width; ++column) {
                const qsizetype end = ends[first + column];
                p = putCell(p, bytes + start, end - start, fileRow, column);
                start = end + 1;
            }
        } else {
            for (qsizetype column = 0; column < width; ++column) {
                if (p >= out.flushPoint()) {
                    out.setAt(p);
                    if (!out.flush()) {
                        return false;
                    }
                    p = out.at();
                }
                const char* text = bytes + start;
                qsizetype n = 0;
                if (column < stored) {
                    n = ends[first + column] - start;
                    start = ends[first + column] + 1;
                }
                p = putCell(p, text, n, fileRow, column);
            }
        }
        ++fileRow;
        ++written;
        if (!out.rowWritten(p, written, progress)) {
            return false;
        }
    }
    return out.finish(p, written, progress);
}

QByteArray XlsWriter::bytes() const {
    QByteArray result;
    QBuffer buffer(&result);
    buffer.open(QIODevice::WriteOnly);
    writeAll(buffer);
    return result;
}

bool XlsWriter::save(const QString& path, const Progress& progress) const {
    FileReplacement file(path);
    if (!file.open() || !writeAll(file.device(), progress)) {
        file.discard();
        return false;
    }
    return file.commit();
}

bool XlsWriter::saveTable(const QList<QStringList>& table, const QString& path) {
    m_rows = table;
    return save(path);
}

QByteArray XlsWriter::labelBytes(const QString& text) {
    QByteArray bytes(std::min<qsizetype>(kMaxLabelBytes, text.size() * 4), Qt::Uninitialized);
    bytes.truncate(Gb18030Table::instance().encode(text, bytes.data(), kMaxLabelBytes));
    return bytes;
}
