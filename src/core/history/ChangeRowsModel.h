#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "core/history/ChangeHistory.h"

// The rows one change touched, as the change history window shows them: 表, 编号, 变化, 内容.
// The content names each value by its column's caption ("类别：餐饮"); an edited row shows only
// the values that changed ("支出：12.5 → 15").
class ChangeRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { TableColumn, IdColumn, WhatColumn, ContentColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<ChangeHistory::RowChange>& rows);

    // "收支记录", "借款", "还款".
    static QString tableText(RowImage::Table table);
    // "添加", "修改", "删除".
    static QString whatText(ChangeHistory::RowChange::What what);
    static QString contentText(const ChangeHistory::RowChange& row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<ChangeHistory::RowChange> m_rows;
    QStringList m_contents;
};
