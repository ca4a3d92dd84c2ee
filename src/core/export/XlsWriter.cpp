#include "core/export/XlsWriter.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

#include "core/export/FileReplacement.h"

namespace {

// How many bytes gather before they go to the device, and how many rows pass between two
// progress calls.
constexpr qsizetype kFlushBytes = 256 * 1024;
constexpr int kProgressRows = 256;

bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// GB18030 bytes of a text, cut to at most limit bytes at a character boundary.
QByteArray encodeCut(QStringEncoder& encoder, const QString& text, int limit) {
    if (isAscii(text)) {
        return text.left(limit).toLatin1();
    }
    QByteArray bytes = encoder.encode(text);
    if (bytes.size() <= limit) {
        return bytes;
    }
    // Too long: add whole characters (surrogate pairs kept together) while they fit.
    bytes.clear();
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QByteArray character = encoder.encode(QStringView(text).mid(at, length));
        if (bytes.size() + character.size() > limit) {
            break;
        }
        bytes += character;
        at += length;
    }
    return bytes;
}

// The records of one file, gathered in a buffer and handed to the device in large writes.
class RecordStream {
public:
    explicit RecordStream(QIODevice& device) : m_device(device) { m_buffer.reserve(kFlushBytes); }

    void put16(quint16 value) {
        m_buffer.append(static_cast<char>(value & 0xFF));
        m_buffer.append(static_cast<char>(value >> 8));
    }
    void putBytes(const QByteArray& bytes) { m_buffer.append(bytes); }

    bool flushIfFull() { return m_buffer.size() < kFlushBytes || flush(); }
    bool flush() {
        const bool ok = m_ok && m_device.write(m_buffer) == m_buffer.size();
        m_buffer.clear();
        m_ok = ok;
        return ok;
    }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_ok = true;
};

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

bool XlsWriter::writeAll(QIODevice& device, const Progress& progress) const {
    QStringEncoder encoder("GB18030");
    RecordStream out(device);

    // BOF: BIFF version 0, worksheet substream, build and year 0.
    for (quint16 value : {kBof, quint16(8), quint16(0), quint16(0x0010), quint16(0), quint16(0)}) {
        out.put16(value);
    }

    // Row and column numbers are 16 bits and wrap, as the record fields do.
    quint16 fileRow = 0;
    int written = 0;
    for (const QStringList& row : m_rows) {
        quint16 fileColumn = 0;
        for (const QString& text : row) {
            if (text.isEmpty()) {
                for (quint16 value : {kBlank, quint16(6), fileRow, fileColumn, kBlankXf}) {
                    out.put16(value);
                }
            } else {
                const QByteArray bytes = encodeCut(encoder, text, kMaxLabelBytes);
                const auto n = static_cast<quint16>(bytes.size());
                for (quint16 value : {kLabel, quint16(n + 8), fileRow, fileColumn, quint16(0), n}) {
                    out.put16(value);
                }
                out.putBytes(bytes);
            }
            ++fileColumn;
        }
        ++fileRow;
        ++written;
        if (!out.flushIfFull()) {
            return false;
        }
        if (progress && written % kProgressRows == 0 && !progress(written)) {
            return false;
        }
    }

    out.put16(kEof);
    out.put16(0);
    if (!out.flush()) {
        return false;
    }
    // The last rows, unless the count was just reported.
    return !progress || written % kProgressRows == 0 || progress(written);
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
    QStringEncoder encoder("GB18030");
    return encodeCut(encoder, text, kMaxLabelBytes);
}
