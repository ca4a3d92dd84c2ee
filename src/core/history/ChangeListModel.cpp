/*
 * Presents change-history entries to a Qt view as a read-only table. setEntries() swaps the whole
 * list between beginResetModel() and endResetModel(), after which the view asks for counts,
 * captions and cells again. The state cell is worked out from an entry's two revert links on each
 * request rather than stored.
 */
#include "core/history/ChangeListModel.h"

void ChangeListModel::setEntries(const QList<ChangeHistory::Entry>& entries) {
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

QString ChangeListModel::stateText(const ChangeHistory::Entry& entry) {
    // revertedBy is tested first, so a revert that was itself reverted shows 已撤销, not 撤销操作.
    if (entry.revertedBy != 0) {
        return QStringLiteral("已撤销");
    }
    return entry.revertOf != 0 ? QStringLiteral("撤销操作") : QString();
}

int ChangeListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int ChangeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) {
        return {};
    }
    const ChangeHistory::Entry& e = m_entries.at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == RowsColumn) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The tooltip repeats the cell's text, which helps where a narrow column cuts it short.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    switch (index.column()) {
        case TimeColumn:
            return e.time;
        case KindColumn:
            return e.kind;
        case DetailsColumn:
            return e.details;
        case RowsColumn:
            return QString::number(e.rows);
        case StateColumn:
            return stateText(e);
        default:
            return {};
    }
}

QVariant ChangeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char16_t* const headers[ColumnCount] = {u"时间", u"修改类型", u"内容", u"笔数",
                                                         u"状态"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(headers[section])
                                                 : QVariant();
}
