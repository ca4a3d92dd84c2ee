/*
 * Holds the due dates in a table where each row can be ticked and its amount corrected before
 * posting. m_rows and m_ticked run in parallel: setOccurrences() fills both, and every later
 * access uses one row number for the two. Edits come in through setData(), which changes the
 * stored occurrence itself, so tickedOccurrences() hands out the corrected amounts.
 * tickedChanged() tells listeners that the set of ticked rows may have changed.
 */
#include "core/schedule/DueListModel.h"

#include <algorithm>

#include "core/records/AmountExpression.h"
#include "core/text/TextFormats.h"

DueListModel::DueListModel(QObject* parent) : QAbstractTableModel(parent) {}

void DueListModel::setOccurrences(const QList<DueOccurrence>& occurrences) {
    beginResetModel();
    m_rows = occurrences;
    m_ticked.clear();
    for (const DueOccurrence& o : m_rows) {
        // Rows with a fixed amount start ticked; those whose amount must be confirmed start
        // unticked.
        m_ticked << !o.confirmAmount;
    }
    endResetModel();
    // Sent after the reset has ended, so that a listener asking for tickedCount() gets the new
    // rows.
    emit tickedChanged();
}

QList<DueOccurrence> DueListModel::tickedOccurrences() const {
    QList<DueOccurrence> out;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_ticked.at(row)) {
            out << m_rows.at(row);
        }
    }
    return out;
}

int DueListModel::tickedCount() const {
    return int(std::count(m_ticked.begin(), m_ticked.end(), true));
}

// A row with both amounts empty counts as an expense. The answer depends on the current texts, so
// the income of an income row must not become empty, or its editable cell would move to the other
// column.
int DueListModel::amountColumn(const DueOccurrence& occurrence) {
    return occurrence.record.income.isEmpty() ? ExpenseColumn : IncomeColumn;
}

int DueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DueListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const DueOccurrence& o = m_rows.at(index.row());
    if (role == ConfirmRole) {
        return o.confirmAmount;
    }
    if (role == Qt::CheckStateRole && index.column() == DateColumn) {
        return m_ticked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::ToolTipRole && o.confirmAmount && index.column() == amountColumn(o)) {
        return QStringLiteral("金额每次确认：请核对金额后勾选");
    }
    if (role == Qt::TextAlignmentRole &&
        (index.column() == IncomeColumn || index.column() == ExpenseColumn)) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        // From here on only the display and edit roles are left, and both read the same cell
        // values.
        return {};
    }
    // An amount still to be confirmed says so until its row is ticked.
    if (role == Qt::DisplayRole && o.confirmAmount && !m_ticked.at(index.row()) &&
        index.column() == amountColumn(o)) {
        // Asking again with EditRole bypasses this branch and yields the bare amount. An editor
        // also uses EditRole, so the suffix never gets into the text being edited.
        return data(index, Qt::EditRole).toString() + QStringLiteral("（请确认）");
    }
    switch (index.column()) {
        case DateColumn:
            return dateText(o.date);
        case CategoryColumn:
            return o.record.category;
        case IncomeColumn:
            return o.record.income;
        case ExpenseColumn:
            return o.record.expense;
        case AccountColumn:
            return o.record.account;
        case HandlerColumn:
            return o.record.handler;
        case RemarkColumn:
            return o.record.remark;
    }
    return {};
}

bool DueListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return false;
    }
    const int row = index.row();
    if (role == Qt::CheckStateRole && index.column() == DateColumn) {
        // Only the full check state ticks a row; a partial one counts as unticked.
        const bool ticked = value.toInt() == Qt::Checked;
        if (m_ticked[row] != ticked) {
            m_ticked[row] = ticked;
            // The whole row is reported, not just the tick, because the amount cell gains or loses
            // its "（请确认）" with it.
            emit dataChanged(index, this->index(row, ColumnCount - 1));
            emit tickedChanged();
        }
        return true;
    }
    DueOccurrence& o = m_rows[row];
    if (role != Qt::EditRole || index.column() != amountColumn(o)) {
        return false;
    }
    const std::optional<QString> amount = evaluateAmountExpression(value.toString().trimmed());
    // Refusing an empty result keeps amountColumn() pointing at the same column for this row.
    if (!amount || amount->isEmpty()) {
        return false;
    }
    (index.column() == IncomeColumn ? o.record.income : o.record.expense) = *amount;
    emit dataChanged(index, index);
    // Entering an amount counts as confirming it. The row is reported again because the tick and
    // the suffix change too.
    if (!m_ticked[row]) {
        m_ticked[row] = true;
        emit dataChanged(this->index(row, DateColumn), this->index(row, ColumnCount - 1));
        emit tickedChanged();
    }
    return true;
}

Qt::ItemFlags DueListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == DateColumn) {
        flags |= Qt::ItemIsUserCheckable;
    }
    if (index.column() == amountColumn(m_rows.at(index.row()))) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant DueListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The titles are picked by column number, so their order must follow the Column enum.
    static const char16_t* const kTitles[] = {u"日期",     u"收支类别", u"收入", u"支出",
                                              u"收支账户", u"经手人",   u"备注"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(kTitles[section])
                                                 : QVariant();
}
