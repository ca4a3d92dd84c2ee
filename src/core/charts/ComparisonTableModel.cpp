/*
 * Holds the comparison table's rows, buckets and totals, and answers views and text readers from
 * the same lookups. A drawing arrives in the order setRows, setBuckets, setTotals, because each of
 * the first two drops the totals and the last finds its row from the names already set. Column
 * positions are worked out by columnKind, and numbers pass through value, which turns whatever has
 * not arrived yet into an empty cell.
 */
#include "core/charts/ComparisonTableModel.h"

#include "core/text/TextFormats.h"

int ComparisonTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent, being a cell, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ComparisonTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return 1 + bucketCount() + (m_hasTotals ? 2 : 0);
}

// With 12 buckets, column 0 is the name, 1 to 12 are buckets, 13 is blank and 14 is the total. The
// upper end is not checked here; value and headerData compare with columnCount first.
ComparisonTableModel::ColumnKind ComparisonTableModel::columnKind(int column) const {
    if (column <= 0) {
        return ColumnKind::Name;
    }
    if (column <= bucketCount()) {
        return ColumnKind::Bucket;
    }
    return column == bucketCount() + 1 ? ColumnKind::Blank : ColumnKind::Total;
}

int ComparisonTableModel::columnWidth(int column) const {
    switch (columnKind(column)) {
        case ColumnKind::Name:
            return kNameWidth;
        case ColumnKind::Bucket:
            return m_bucketWidth;
        case ColumnKind::Blank:
            return kBlankWidth;
        case ColumnKind::Total:
            return kTotalWidth;
    }
    return 0;
}

std::optional<double> ComparisonTableModel::value(int row, int column) const {
    // Column 0 is refused because it holds a name, not a number.
    if (row < 0 || row >= m_rows.size() || column <= 0 || column >= columnCount()) {
        return std::nullopt;
    }
    // The totals row shows the column totals (and only those).
    if (row == m_totalsRow) {
        // Column totals start at the first bucket, hence the shift by one; QList::value gives
        // nullopt past the end.
        return m_columnTotals.value(column - 1);
    }
    switch (columnKind(column)) {
        case ColumnKind::Bucket:
            // After setRows the names exist but the cells are gone, so the row has to be checked
            // before indexing.
            return row < m_cells.size() ? m_cells[row].value(column - 1) : std::nullopt;
        case ColumnKind::Total:
            return m_rowTotals.value(row);
        default:
            return std::nullopt;
    }
}

QVariant ComparisonTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return cellText(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(alignment(index.column()));
    }
    return {};
}

Qt::Alignment ComparisonTableModel::alignment(int column) const {
    switch (columnKind(column)) {
        case ColumnKind::Bucket:
            return Qt::AlignCenter;
        case ColumnKind::Total:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString ComparisonTableModel::columnTitle(int column) const {
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString ComparisonTableModel::cellText(int row, int column) const {
    if (column == 0) {
        // An out-of-range row gives an empty string.
        return m_rows.value(row);
    }
    const std::optional<double> number = value(row, column);
    return number ? amountText(*number) : QString();
}

QVariant ComparisonTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        switch (columnKind(section)) {
            case ColumnKind::Name:
                return kNameTitle;
            case ColumnKind::Bucket:
                return m_titles.value(section - 1);
            case ColumnKind::Blank:
                return QString();
            case ColumnKind::Total:
                return kTotalTitle;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(alignment(section));
    }
    return {};
}

void ComparisonTableModel::setRows(const QStringList& names) {
    beginResetModel();
    m_rows = names;
    // Old cells would otherwise show under the new names; m_titles is kept so the bucket columns
    // stay.
    m_cells.clear();
    m_rowTotals.clear();
    m_columnTotals.clear();
    m_hasTotals = false;
    m_totalsRow = -1;
    endResetModel();
}

void ComparisonTableModel::setBuckets(const QStringList& titles, int bucketWidth,
                                      const QList<QList<std::optional<double>>>& cells) {
    // A full reset is needed because the number of columns can change.
    beginResetModel();
    m_titles = titles;
    m_bucketWidth = bucketWidth;
    m_cells = cells;
    m_rowTotals.clear();
    m_columnTotals.clear();
    m_hasTotals = false;
    m_totalsRow = -1;
    endResetModel();
}

void ComparisonTableModel::setTotals(const ComparisonAggregation::Totals& totals) {
    beginResetModel();
    // Set even when there are no column totals: a single category still gets its row total in the
    // last column.
    m_hasTotals = true;
    m_rowTotals = totals.rowTotals;
    m_columnTotals = totals.columnTotals;
    // The totals go into the last row, "合计", which only a table of every category has.
    m_totalsRow = totals.columnTotals.isEmpty() ? -1 : static_cast<int>(m_rows.size()) - 1;
    endResetModel();
}

std::optional<double> ComparisonTableModel::lastRowValue(int column) const {
    // An empty table asks for row -1, which value answers with nullopt.
    return value(static_cast<int>(m_rows.size()) - 1, column);
}
