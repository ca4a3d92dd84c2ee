/*
 * Presents a list of log entries to a Qt view as a read-only flat table. setEntries replaces the
 * whole list, and the view then asks for sizes, titles and cells through the overrides, which read
 * the stored entries on demand.
 */
#include "core/oplog/LogListModel.h"

#include <utility>

void LogListModel::setEntries(QList<LogEntry> entries) {
    // The swap must stay between the begin and end calls, because views discard their indexes and
    // re-read the row count on a reset.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int LogListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(index.column() == DetailsColumn
                                       ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                       : Qt::Alignment(Qt::AlignCenter));
    }
    // The tooltip gets the cell's own text, which helps where a column is too narrow to show it.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const LogEntry& entry = m_entries.at(index.row());
    switch (index.column()) {
        case IdColumn:
            return QString::number(entry.id);
        case NumberColumn:
            // Counted from the position, not stored: row 0 shows 1.
            return QString::number(index.row() + 1);
        case TimeColumn:
            return entry.time;
        case NameColumn:
            return entry.name;
        case DetailsColumn:
            return entry.details;
        default:
            return {};
    }
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(section == DetailsColumn
                                       ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                       : Qt::Alignment(Qt::AlignCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Titles are indexed by column, so they must follow the column order and number ColumnCount,
    // or the lookup below would read past the array.
    static const char16_t* const kTitles[] = {u"id", u"序号", u"操作时间", u"操作项目",
                                              u"操作内容"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(kTitles[section])
                                                 : QVariant();
}
