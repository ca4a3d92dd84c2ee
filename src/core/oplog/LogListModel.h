#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/oplog/LogQuery.h"

// The rows of the log window: columns "id" (hidden by the window), "序号" (1, 2, 3 … in list
// order), "操作时间", "操作项目" and "操作内容". The first four are centred.
class LogListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IdColumn, NumberColumn, TimeColumn, NameColumn, DetailsColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row.
    void setEntries(QList<LogEntry> entries);
    const QList<LogEntry>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<LogEntry> m_entries;
};
