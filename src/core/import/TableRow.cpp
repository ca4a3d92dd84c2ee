/*
 * Reads the cells and raw text of one row out of the TableRows that holds it, keeping only a
 * pointer and a row index, so a row is cheap to copy. cellView() turns a cell's span into a view;
 * cell() and isBlank() build on it, and cells() gathers its list through cell(). The row index is
 * not checked here, so it must be below the table's size.
 */
#include "core/import/TableRow.h"

#include "core/import/TableRows.h"

int TableRow::lineNumber() const {
    return m_rows->m_rows[static_cast<size_t>(m_index)].lineNumber;
}

qsizetype TableRow::cellCount() const {
    return m_rows->cellEnd(m_index) - m_rows->m_rows[static_cast<size_t>(m_index)].firstCell;
}

QStringView TableRow::cellView(qsizetype index) const {
    if (index < 0 || index >= cellCount()) {
        return {};
    }
    const auto& row = m_rows->m_rows[static_cast<size_t>(m_index)];
    return m_rows->spanText(row, m_rows->m_cells[static_cast<size_t>(row.firstCell + index)]);
}

QString TableRow::cell(qsizetype index) const {
    if (index < 0 || index >= cellCount()) {
        return {};
    }
    const auto& row = m_rows->m_rows[static_cast<size_t>(m_index)];
    const auto& span = m_rows->m_cells[static_cast<size_t>(row.firstCell + index)];
    // A shared string comes back as the list's own QString, whose buffer Qt shares, so a text
    // repeated over many rows is held once.
    return span.shared >= 0 ? m_rows->m_shared.at(span.shared) : cellView(index).toString();
}

QStringList TableRow::cells() const {
    QStringList cells;
    const qsizetype count = cellCount();
    cells.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        cells.append(cell(i));
    }
    return cells;
}

QString TableRow::raw() const {
    const auto& row = m_rows->m_rows[static_cast<size_t>(m_index)];
    // A null own marks a row that is a place in m_text.
    if (!row.own.isNull()) {
        return row.own;
    }
    if (row.rawStart == 0 && row.rawLength == m_rows->m_text.size()) {
        return m_rows->m_text;
    }
    return m_rows->m_text.mid(row.rawStart, row.rawLength);
}

// A row without cells counts as blank too.
bool TableRow::isBlank() const {
    const qsizetype count = cellCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (!cellView(i).isEmpty()) {
            return false;
        }
    }
    return true;
}
