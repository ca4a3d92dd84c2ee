#include "core/export/XlsWriter.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

#include "core/common/FileReplacement.h"
#include "core/export/Gb18030Table.h"

namespace {

// How many rows pass between two progress calls.
constexpr int kProgressRows = 256;

// The records of one file, gathered in a buffer of the writer's own and handed to the device in
// large writes.
class RecordStream {
public:
    // Room for the largest record (4 + 65,535 bytes) beside a full buffer.
    static constexpr qsizetype kFlushBytes = 256 * 1024;

    // The room past the flush point: a largest record.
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

}  // namespace

bool XlsWriter::writeAll(QIODevice& device, const Progress& progress) const {
    // Each row with the cells it holds.
    return writeSheetRecords(device, progress, m_rows.size(), [this](qsizetype i) {
        return RowCells{m_rows[i], m_rows[i].size()};
    });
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
