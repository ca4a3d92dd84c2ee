#pragma once

#include <QAbstractTableModel>

#include "core/common/TextTable.h"
#include "core/loans/LoanQuery.h"

class LoanSort;

// The rows of the loan register: "id" (hidden by the window), "序号", "名字", "借款日期",
// "订单号", "类型", "借款金额", "未还金额", "收支账户", "备注". The rows are kept compact and a
// cell's text is made when the view asks for it; sorting moves whole rows, each keeping every
// cell, its number included.
class LoanListModel : public QAbstractTableModel, public TextTable {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row; gives back the rows replaced.
    LoanRows setRows(LoanRows rows);
    const LoanRows& rows() const { return m_rows; }
    // The id of a row; 0 outside the list.
    qint64 loanId(int row) const;
    QString cell(int row, int column) const;

    // Rewrites the cells of the row showing the loan in the first row of loan (after an edit or a
    // repayment), keeping its number; false when no row shows that loan.
    bool replaceLoan(const LoanRows& loan);

    // Sorts by a column in the direction the switch gives, then flips the switch. Rows with equal
    // keys keep their order; the view is told once, after every row has moved.
    void sortLoanList(int column, LoanSort& sort);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The shown texts, as data() and headerData() give them.
    int textColumnCount() const override { return columnCount(); }
    QString columnTitle(int column) const override;
    int textRowCount() const override { return rowCount(); }
    QString cellText(int row, int column) const override { return cell(row, column); }

private:
    LoanRows m_rows;
};
