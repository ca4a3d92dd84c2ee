#pragma once

#include <QAbstractTableModel>

#include "core/import/ImportCandidate.h"

// The preview of an import: one row per bill row, ticked when it will be stored. 收支类别 and
// 收支账户 are editable; a row that is not ticked by default (已导入, 疑似重复, 不计收支, 已关闭,
// 无法读取) reports itself through SkippedRole so the view can grey it. QtCore has no colours:
// the window draws them.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TickColumn = 0,
        StatusColumn,
        TimeColumn,
        CategoryColumn,
        AccountColumn,
        IncomeColumn,
        ExpenseColumn,
        RemarkColumn,
        ColumnCount
    };
    enum Role {
        SkippedRole = Qt::UserRole + 1,  // bool: a row the import passes over unless ticked
        StatusRole,                      // int: the CandidateStatus
    };

    explicit ImportPreviewModel(QObject* parent = nullptr);

    void setCandidates(ImportCandidates candidates);
    const ImportCandidates& candidates() const { return m_rows; }
    const ImportCandidate& candidate(int row) const { return m_rows.at(row); }
    // Rows changed outside (a remembered rule applied): their cells are shown again.
    void rowsChanged(const QList<int>& rows);
    ImportCandidates& mutableCandidates() { return m_rows; }

    int tickedCount() const;
    // Ticks or unticks every row that can be stored (unreadable rows stay unticked).
    void setAllTicked(bool ticked);

    // "新 5，已导入 0，疑似重复 1，不计收支 2，已关闭 1，退款 1，需确认 1；已选 6 笔"; statuses
    // without rows are left out, except 新.
    QString countsText() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The ticks changed (by a click or setAllTicked).
    void tickedChanged();

private:
    ImportCandidates m_rows;
};
