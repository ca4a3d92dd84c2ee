#include "core/loans/LoanListModel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/loans/LoanSort.h"

void LoanListModel::setRows(QList<LoanRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

qint64 LoanListModel::loanId(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : 0;
}

QString LoanListModel::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= LoanColumnCount) {
        return QString();
    }
    return m_rows.at(row).cells[static_cast<size_t>(column)];
}

bool LoanListModel::replaceLoan(const LoanRow& loan) {
    for (int row = 0; row < m_rows.size(); ++row) {
        LoanRow& shown = m_rows[row];
        if (shown.id != loan.id) {
            continue;
        }
        const QString number = shown.cells[LoanNumberColumn];
        shown = loan;
        shown.cells[LoanNumberColumn] = number;
        emit dataChanged(index(row, 0), index(row, LoanColumnCount - 1));
        return true;
    }
    return false;
}

void LoanListModel::sortLoanList(int column, LoanSort& sort) {
    if (column < 0 || column >= LoanColumnCount) {
        return;
    }
    const bool descending = sort.takeDirection();
    struct Keyed {
        double key;
        int row;
    };
    std::vector<Keyed> order;
    order.reserve(static_cast<size_t>(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        order.push_back({LoanSort::key(column, m_rows.at(row).cells[column]), row});
    }
    std::stable_sort(order.begin(), order.end(), [descending](const Keyed& a, const Keyed& b) {
        return descending ? a.key > b.key : a.key < b.key;
    });

    emit layoutAboutToBeChanged();
    QList<LoanRow> sorted;
    sorted.reserve(m_rows.size());
    for (const Keyed& k : order) {
        sorted.append(std::move(m_rows[k.row]));
    }
    m_rows = std::move(sorted);
    // The selection and the current row move with their rows.
    std::vector<int> newRowOf(order.size());
    for (size_t at = 0; at < order.size(); ++at) {
        newRowOf[static_cast<size_t>(order[at].row)] = static_cast<int>(at);
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.append(index(newRowOf[static_cast<size_t>(old.row())], old.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int LoanListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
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
    return m_rows.at(index.row()).cells[static_cast<size_t>(index.column())];
}

QVariant LoanListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char16_t* const kTitles[] = {u"id",       u"序号", u"名字",     u"借款日期",
                                              u"订单号",   u"类型", u"借款金额", u"未还金额",
                                              u"收支账户", u"备注"};
    return section >= 0 && section < LoanColumnCount ? QString::fromUtf16(kTitles[section])
                                                     : QVariant();
}
