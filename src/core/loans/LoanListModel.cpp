/*
 * Presents the loan rows to Qt views as a flat table and keeps the views in step when rows change.
 * The rows sit in one LoanRows member, and each change is wrapped in the signal that fits it: a
 * reset for a new list, dataChanged for one edited loan, a layout change for a sort.
 */
#include "core/loans/LoanListModel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/loans/LoanSort.h"

// After the swap the parameter holds the old rows, which are returned without a copy.
LoanRows LoanListModel::setRows(LoanRows rows) {
    beginResetModel();
    std::swap(m_rows, rows);
    endResetModel();
    return rows;
}

qint64 LoanListModel::loanId(int row) const {
    return m_rows.id(row);
}

QString LoanListModel::cell(int row, int column) const {
    return m_rows.cell(row, column);
}

bool LoanListModel::replaceLoan(const LoanRows& loan) {
    if (loan.isEmpty()) {
        return false;
    }
    const qint64 id = loan.id(0);
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.id(row) != id) {
            continue;
        }
        m_rows.replace(row, loan, 0);
        emit dataChanged(index(row, 0), index(row, LoanColumnCount - 1));
        return true;
    }
    return false;
}

// The column is checked before takeDirection, so a refused column does not flip the sort
// direction.
void LoanListModel::sortLoanList(int column, LoanSort& sort) {
    if (column < 0 || column >= LoanColumnCount) {
        return;
    }
    const bool descending = sort.takeDirection();
    emit layoutAboutToBeChanged();
    // Indexed by old row and giving the new one: if row 0 moved to row 2, newRowOf[0] is 2. The
    // persistent indexes are fetched after layoutAboutToBeChanged because views may create theirs
    // in response to it.
    const std::vector<int> newRowOf = m_rows.sort(column, descending);
    // The selection and the current row move with their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
    }
    // Both lists must have the same length and order, as Qt replaces the indexes pair by pair.
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int LoanListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.size();
}

int LoanListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : LoanColumnCount;
}

QVariant LoanListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    return m_rows.cell(index.row(), index.column());
}

// A column out of range gives an empty text, from the invalid QVariant of headerData.
QString LoanListModel::columnTitle(int column) const {
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant LoanListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The titles stand in column order. The bound below is LoanColumnCount, not the array's
    // length, so a new column needs its title here too.
    static const char16_t* const kTitles[] = {u"id",       u"序号", u"名字",     u"借款日期",
                                              u"订单号",   u"类型", u"借款金额", u"未还金额",
                                              u"收支账户", u"备注"};
    return section >= 0 && section < LoanColumnCount ? QString::fromUtf16(kTitles[section])
                                                     : QVariant();
}
