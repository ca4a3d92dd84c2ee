/*
 * Builds a table as flat arrays of rows and cell spans while keeping it within the bounds of
 * BillLimits. A row is made by beginRow(), then addCell() or addCellText() for its cells, then
 * endRow(); addRow() runs that sequence for a row with its own text. The first bound passed
 * records a problem, after which each of these steps returns false. Spans are turned back into
 * text by spanText(), which TableRow calls.
 */
#include "core/import/TableRows.h"

#include "core/import/BillLimits.h"

namespace {

constexpr qint64 kCharBytes = 2;

}  // namespace

TableRows::TableRows(QString text, qint64 fileBytes)
    : m_text(std::move(text)),
      m_allowed(BillLimits::memoryAllowed(fileBytes)),
      m_memory(m_text.size() * kCharBytes) {}

// Keeps the first problem, since that is the one that stopped the table, and returns false so that
// callers can return the call itself.
bool TableRows::fail(const QString& problem) {
    if (m_problem.isEmpty()) {
        m_problem = problem;
    }
    return false;
}

bool TableRows::beginRow(int lineNumber, qsizetype rawStart) {
    if (failed()) {
        return false;
    }
    if (m_rows.size() >= static_cast<size_t>(BillLimits::kMaxRows)) {
        return fail(QStringLiteral("账单超过%1行").arg(BillLimits::kMaxRows));
    }
    Row row;
    row.rawStart = rawStart;
    row.lineNumber = lineNumber;
    // The next cell added will be this row's first. No end is stored: cellEnd() takes it from the
    // following row.
    row.firstCell = static_cast<qsizetype>(m_cells.size());
    m_rows.push_back(row);
    return true;
}

// Needs a begun row. The end is measured in the same text as rawStart, so an overlong row is
// refused at a cell, before endRow() is reached.
bool TableRows::checkCell(qsizetype end) {
    if (m_cells.size() >= static_cast<size_t>(BillLimits::kMaxCells)) {
        return fail(QStringLiteral("账单超过%1个单元格").arg(BillLimits::kMaxCells));
    }
    if (end - m_rows.back().rawStart > BillLimits::kMaxRowChars) {
        return fail(QStringLiteral("账单中有一行超过%1个字符").arg(BillLimits::kMaxRowChars));
    }
    return true;
}

bool TableRows::addCell(qsizetype start, qsizetype length) {
    if (failed() || !checkCell(start + length)) {
        return false;
    }
    m_cells.push_back({static_cast<qint32>(start), static_cast<qint32>(length)});
    return true;
}

bool TableRows::addCellText(QStringView cell) {
    if (failed() || !checkCell(m_rows.back().rawStart + cell.size())) {
        return false;
    }
    if (cell.isEmpty()) {
        m_cells.push_back({});
        return true;
    }
    const qsizetype start = m_extra.size();
    m_extra.append(cell);
    m_memory += cell.size() * kCharBytes;
    // Shifted by one so that a start of 0 is negative too: 0 is stored as -1 and 5 as -6, which
    // spanText() turns back into 5.
    m_cells.push_back({static_cast<qint32>(-start - 1), static_cast<qint32>(cell.size())});
    return true;
}

bool TableRows::endRow(qsizetype rawEnd) {
    if (failed()) {
        return false;
    }
    Row& row = m_rows.back();
    const qsizetype length = rawEnd - row.rawStart;
    if (length > BillLimits::kMaxRowChars) {
        return fail(QStringLiteral("账单中有一行超过%1个字符").arg(BillLimits::kMaxRowChars));
    }
    row.rawLength = static_cast<qint32>(length);
    // The bill row it becomes holds its raw line and its cells' texts again.
    m_memory += BillLimits::kRowBytes +
                (static_cast<qint64>(m_cells.size()) - row.firstCell) * BillLimits::kCellBytes +
                2 * length * kCharBytes;
    if (m_memory > m_allowed) {
        return fail(QStringLiteral("账单内容过多，超出可读取的范围"));
    }
    return true;
}

// Call this before adding rows: addRow() drops an index that is not in m_shared yet. The memory
// counted here is first held against the bound by the next endRow().
void TableRows::setSharedStrings(QStringList strings) {
    for (const QString& text : strings) {
        m_memory += text.size() * kCharBytes + static_cast<qint64>(sizeof(QString));
    }
    m_shared = std::move(strings);
}

bool TableRows::addRow(int lineNumber, const QStringList& cells, const QList<int>& shared) {
    // One comma stands between neighbouring cells, so cells of 2, 0 and 3 characters make a row of
    // 7.
    qsizetype length = cells.isEmpty() ? 0 : cells.size() - 1;
    for (const QString& cell : cells) {
        length += cell.size();
    }
    // The row starts at 0 because its spans count from the start of its own text, not of m_text.
    if (!beginRow(lineNumber, 0)) {
        return false;
    }
    if (length > BillLimits::kMaxRowChars) {
        return endRow(length);  // refused for its length, before anything is written
    }
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            text += u',';
        }
        // The span is added before the text, while text.size() is still the place where the cell
        // will start.
        if (!addCell(text.size(), cells.at(i).size())) {
            return false;
        }
        text += cells.at(i);
        const int index = i < shared.size() ? shared.at(i) : -1;
        if (index >= 0 && index < m_shared.size()) {
            m_cells.back().shared = index;
            m_memory -= cells.at(i).size() * kCharBytes;  // no copy made of it
        }
    }
    m_rows.back().own = std::move(text);
    return endRow(length);
}

QStringView TableRows::spanText(const Row& row, const Span& span) const {
    // The shared index comes first: such a cell also has a start and length in its row's own text.
    if (span.shared >= 0) {
        return m_shared.at(span.shared);
    }
    if (span.length == 0) {
        return {};
    }
    if (span.start < 0) {
        return QStringView(m_extra).mid(-static_cast<qsizetype>(span.start) - 1, span.length);
    }
    return QStringView(row.own.isNull() ? m_text : row.own).mid(span.start, span.length);
}

// The last row has no follower, so its cells run to the end of m_cells.
qsizetype TableRows::cellEnd(qsizetype row) const {
    return row + 1 < size() ? m_rows[static_cast<size_t>(row + 1)].firstCell
                            : static_cast<qsizetype>(m_cells.size());
}
