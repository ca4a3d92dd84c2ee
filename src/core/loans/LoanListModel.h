#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "core/loans/LoanQuery.h"

class LoanSort;

// The rows of the loan register: "id" (hidden by the window), "序号", "名字", "借款日期",
// "订单号", "类型", "借款金额", "未还金额", "收支账户", "备注". The texts are made once when the
// loans are read; sorting moves whole rows, each keeping every cell, its number included.
class LoanListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row.
    void setRows(QList<LoanRow> rows);
    const QList<LoanRow>& rows() const { return m_rows; }
    // The id of a row; 0 outside the list.
    qint64 loanId(int row) const;
    QString cell(int row, int column) const;

    // Rewrites the cells of the row showing loan.id (after an edit or a repayment), keeping its
    // number; false when no row shows that loan.
    bool replaceLoan(const LoanRow& loan);

    // Sorts by a column in the direction the switch gives, then flips the switch. Rows with equal
    // keys keep their order; the view is told once, after every row has moved.
    void sortLoanList(int column, LoanSort& sort);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<LoanRow> m_rows;
};
