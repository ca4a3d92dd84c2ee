#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/history/ChangeHistory.h"

// The change history window's list of changes: 时间, 修改类型, 内容, 笔数, 状态, newest first as
// loaded.
class ChangeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TimeColumn, KindColumn, DetailsColumn, RowsColumn, StateColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QList<ChangeHistory::Entry>& entries);
    const ChangeHistory::Entry& entry(int row) const { return m_entries.at(row); }
    int entryCount() const { return static_cast<int>(m_entries.size()); }

    // "已撤销" for a change reverted since, "撤销操作" for a revert, empty otherwise.
    static QString stateText(const ChangeHistory::Entry& entry);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<ChangeHistory::Entry> m_entries;
};
