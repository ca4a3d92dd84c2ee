#include "core/export/EncodedTable.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "core/export/Gb18030Table.h"
#include "core/export/XlsWriter.h"

namespace {

// The BOF record, the header of a LABEL record before its text, and a BLANK record (its data
// after the type and length fields: row, column, XF index).
constexpr qsizetype kBofBytes = 12;
constexpr qsizetype kLabelHeaderBytes = 12;
constexpr qsizetype kBlankBytes = 10;
constexpr quint64 kBlankDataBytes = 6;
// The BOF record's substream type: a worksheet.
constexpr quint16 kWorksheet = 0x0010;
// The most bytes a character takes in GB18030 (a code unit of the plane takes at most as many).
constexpr qsizetype kMaxCharBytes = 4;
// Blocks start small (most exports are short lists) and double up to the largest size.
constexpr qsizetype kFirstBlockBytes = 64 * 1024;
constexpr qsizetype kLargestBlockBytes = 4 * 1024 * 1024;

// Whether the CSV cleaning drops the character.
bool droppedByCleaning(char16_t u) {
    return u == u'\t' || u == u'\r' || u == u'\n' || u == u'"';
}

// Whether a text holds a character that the CSV cleaning changes.
bool changedByCleaning(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= u',' && (u == u',' || droppedByCleaning(u))) {
            return true;
        }
    }
    return false;
}

// A plain decimal number as exports write amounts: an optional sign, digits, and at most one
// decimal point with digits on at least one side of it. Characters the cleaning drops are
// skipped, as the file will not hold them.
bool isPlainNumber(QStringView text) {
    qsizetype digits = 0;
    bool point = false;
    bool signAllowed = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (droppedByCleaning(u)) {
            continue;
        }
        if ((u == u'+' || u == u'-') && signAllowed) {
            signAllowed = false;
        } else if (u >= u'0' && u <= u'9') {
            ++digits;
            signAllowed = false;
        } else if (u == u'.' && !point) {
            point = true;
            signAllowed = false;
        } else {
            return false;
        }
    }
    return digits > 0;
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

// Stores a 16-, 32- or 64-bit field of a record in little-endian order.
template <typename T>
void store(char* at, T value) {
    const T little = qToLittleEndian(value);
    std::memcpy(at, &little, sizeof little);
}

}  // namespace

EncodedTable::EncodedTable() : EncodedTable(Layout::Csv, QStringList()) {}

EncodedTable::EncodedTable(Layout layout, const QStringList& titles) : m_layout(layout) {
    if (m_layout == Layout::Xls) {
        // BOF: BIFF version 0, worksheet substream, build and year 0.
        grow(kBofBytes);
        char* p = end();
        store<quint16>(p, XlsWriter::kBof);
        store<quint16>(p + 2, kBofBytes - 4);  // the length after the type and length fields
        store<quint16>(p + 4, 0);
        store<quint16>(p + 6, kWorksheet);
        store<quint32>(p + 8, 0);
        m_used = kBofBytes;
    }
    for (const QString& title : titles) {
        appendCell(title);
    }
    endRow();
}

EncodedTable EncodedTable::fromTexts(Layout layout, const QStringList& titles,
                                     const QList<QStringList>& rows) {
    EncodedTable table(layout, titles);
    table.reserve(rows.size());
    for (const QStringList& row : rows) {
        for (const QString& text : row) {
            table.appendCell(text);
        }
        table.endRow();
    }
    return table;
}

void EncodedTable::reserve(qsizetype rows) {
    // Growing at least twofold, so that a table filled in many small steps is not copied at each.
    const size_t needed = m_rowEnds.size() + static_cast<size_t>(rows);
    if (needed > m_rowEnds.capacity()) {
        m_rowEnds.reserve(std::max(needed, m_rowEnds.capacity() * 2));
    }
}

void EncodedTable::grow(qsizetype bytes) {
    if (m_used + bytes <= m_capacity) {
        return;
    }
    if (!m_blocks.empty()) {
        m_blockUsed.back() = m_used;
        m_before += m_used;
    }
    const qsizetype size = std::max(
        bytes, std::clamp<qsizetype>(m_capacity * 2, kFirstBlockBytes, kLargestBlockBytes));
    m_blocks.emplace_back(size, Qt::Uninitialized);
    m_blockUsed.push_back(0);
    m_data = m_blocks.back().data();
    m_used = 0;
    m_capacity = size;
}

bool EncodedTable::startsLikeFormula(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    const char16_t first = text.front().unicode();
    bool risky = first == u'\t' || first == u'\r';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!droppedByCleaning(u)) {
            risky = risky || u == u'=' || u == u'+' || u == u'-' || u == u'@';
            break;
        }
    }
    return risky && !isPlainNumber(text);
}

void EncodedTable::appendCell(QStringView text) {
    if (m_layout == Layout::Csv) {
        appendCsvCell(text);
    } else {
        appendXlsCell(text);
    }
    ++m_rowCells;
}

void EncodedTable::appendCsvCell(QStringView text) {
    // The separator, the apostrophe of a cell that looks like a formula, then the text: at most
    // four bytes a code unit, and cleaning at most doubles a byte (a comma).
    const qsizetype room = text.size() * kMaxCharBytes;
    grow(room + 2);
    char* out = end();
    if (m_rowCells > 0) {
        *out++ = ',';
    }
    if (!m_titleRow && startsLikeFormula(text)) {
        *out++ = '\'';
    }
    const Gb18030Table& gb = Gb18030Table::instance();
    if (!m_titleRow && changedByCleaning(text)) {
        // Titles are written unchanged; cells are cleaned.
        QByteArray encoded(room, Qt::Uninitialized);
        const qsizetype n = gb.encode(text, encoded.data(), room);
        out = putCleaned(encoded.constData(), n, out);
    } else {
        out += gb.encode(text, out, room);
    }
    m_used = out - m_data;
}

void EncodedTable::putBlank() {
    grow(kBlankBytes);
    char* p = end();
    const quint64 place = (quint64(m_fileRow) << 32) | (quint64(quint16(m_rowCells)) << 48);
    store<quint64>(p, XlsWriter::kBlank | (kBlankDataBytes << 16) | place);
    store<quint16>(p + 8, XlsWriter::kBlankXf);
    m_used += kBlankBytes;
}

void EncodedTable::appendXlsCell(QStringView text) {
    if (!m_titleRow && m_rowCells >= m_titleCount) {
        return;  // beyond the titles: not written
    }
    if (text.isEmpty()) {
        putBlank();
        return;
    }
    // The text goes straight after the record's header, cut to what a LABEL holds; the lengths
    // follow from it.
    const qsizetype room =
        std::min<qsizetype>(text.size() * kMaxCharBytes, XlsWriter::kMaxLabelBytes);
    grow(kLabelHeaderBytes + room);
    char* p = end();
    const qsizetype n =
        Gb18030Table::instance().encode(text, p + kLabelHeaderBytes, XlsWriter::kMaxLabelBytes);
    const quint64 place = (quint64(m_fileRow) << 32) | (quint64(quint16(m_rowCells)) << 48);
    // The record length counts what follows the type and length fields.
    store<quint64>(p, XlsWriter::kLabel | (quint64(n + kLabelHeaderBytes - 4) << 16) | place);
    store<quint32>(p + 8, quint32(n) << 16);
    m_used += kLabelHeaderBytes + n;
}

void EncodedTable::endRow() {
    if (m_layout == Layout::Csv) {
        grow(2);
        m_data[m_used++] = '\r';
        m_data[m_used++] = '\n';
    } else {
        // A row is as wide as the title row.
        while (!m_titleRow && m_rowCells < m_titleCount) {
            putBlank();
            ++m_rowCells;
        }
        ++m_fileRow;
    }
    if (m_titleRow) {
        m_titleCount = m_rowCells;
        m_titleRow = false;
    }
    m_rowEnds.push_back(position());
    m_rowCells = 0;
}

qsizetype EncodedTable::blockCount() const {
    if (m_layout == Layout::Csv && (m_titleCount == 0 || rowCount() == 0)) {
        return 0;
    }
    return static_cast<qsizetype>(m_blocks.size());
}

QByteArrayView EncodedTable::block(qsizetype index) const {
    const auto i = static_cast<size_t>(index);
    const qsizetype used = i + 1 == m_blocks.size() ? m_used : m_blockUsed[i];
    return QByteArrayView(m_blocks[i].constData(), used);
}

qsizetype EncodedTable::rowsWithin(qsizetype bytes) const {
    return std::upper_bound(m_rowEnds.begin(), m_rowEnds.end(), bytes) - m_rowEnds.begin();
}

QByteArrayView EncodedTable::xlsEnd() {
    static constexpr char kEof[] = {0x0A, 0x00, 0x00, 0x00};
    return QByteArrayView(kEof, sizeof kEof);
}
