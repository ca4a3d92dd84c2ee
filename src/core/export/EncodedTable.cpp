#include "core/export/EncodedTable.h"

#include <algorithm>

#include "core/export/Gb18030Table.h"

namespace {

// Whether a text holds a character that the CSV cleaning changes.
bool changedByCleaning(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= u',' && (u == u',' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'"')) {
            return true;
        }
    }
    return false;
}

}  // namespace

EncodedTable::EncodedTable()
    : m_bytes(kSlackBytes, '\0'), m_rowCells{0, 0}, m_rowBytes{0, 0}, m_rowNeedsCleaning{0} {}

EncodedTable::EncodedTable(const QStringList& titles)
    : m_bytes(kSlackBytes, '\0'), m_rowCells{0}, m_rowBytes{0} {
    reserve(1, titles.size(), 0);
    for (const QString& title : titles) {
        appendCell(title);
    }
    endRow();
}

EncodedTable EncodedTable::fromTexts(const QStringList& titles, const QList<QStringList>& rows) {
    EncodedTable table(titles);
    table.reserve(rows.size(), 0, 0);
    for (const QStringList& row : rows) {
        for (const QString& text : row) {
            table.appendCell(text);
        }
        table.endRow();
    }
    return table;
}

EncodedTable::Cell EncodedTable::cell(qsizetype row, qsizetype column) const {
    const qsizetype index = m_rowCells[row] + column;
    const qsizetype start = column == 0 ? m_rowBytes[row] : m_ends[index - 1] + 1;
    return {m_bytes.constData() + start, m_ends[index] - start};
}

void EncodedTable::reserve(qsizetype rows, qsizetype cells, qsizetype bytes) {
    m_ends.reserve(m_ends.size() + static_cast<size_t>(cells));
    m_rowCells.reserve(m_rowCells.size() + static_cast<size_t>(rows));
    m_rowBytes.reserve(m_rowBytes.size() + static_cast<size_t>(rows));
    m_rowNeedsCleaning.reserve(m_rowNeedsCleaning.size() + static_cast<size_t>(rows));
    grow(bytes);
}

void EncodedTable::grow(qsizetype bytes) {
    if (m_used + bytes + kSlackBytes > m_bytes.size()) {
        m_bytes.resize(std::max(m_bytes.size() * 2, m_used + bytes + kSlackBytes));
    }
}

void EncodedTable::appendCell(QStringView text) {
    // The encoder may store up to four bytes per code unit; the separator after them.
    const qsizetype room = text.size() * 4;
    grow(room + 2);
    char* data = m_bytes.data();
    if (m_filling) {
        data[m_used++] = ',';
    }
    m_used += Gb18030Table::instance().encode(text, data + m_used, room);
    m_ends.push_back(m_used);
    m_filling = true;
    m_rowCleaning |= changedByCleaning(text) ? 1 : 0;
}

void EncodedTable::endRow() {
    grow(2);
    m_bytes[m_used++] = '\r';
    m_bytes[m_used++] = '\n';
    m_rowCells.push_back(static_cast<qsizetype>(m_ends.size()));
    m_rowBytes.push_back(m_used);
    m_rowNeedsCleaning.push_back(m_rowCleaning);
    m_filling = false;
    m_rowCleaning = 0;
}
