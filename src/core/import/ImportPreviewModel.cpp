/*
 * Presents the import candidates as a flat table in which the user ticks rows and corrects
 * category and account. The rows live in m_rows, which setCandidates() replaces whole; data()
 * reads cells from it and setData() writes edits back. unreadable() is the shared test that keeps
 * such rows from being ticked or offered for editing. Changes are announced by dataChanged for
 * cells and by tickedChanged for the selection, on which the text of countsText() depends.
 */
#include "core/import/ImportPreviewModel.h"

#include "core/import/BillMapper.h"
#include "core/text/TextFormats.h"

namespace {

// Feeds SkippedRole only and goes by the status alone: it neither reads nor changes the tick, so a
// row the user ticked by hand still counts as skipped by default.
bool skippedByDefault(CandidateStatus status) {
    return status == CandidateStatus::AlreadyImported ||
           status == CandidateStatus::SuspectDuplicate || status == CandidateStatus::Neutral ||
           status == CandidateStatus::Closed || status == CandidateStatus::Unreadable;
}

// A row that cannot be read is never stored, whatever its badge became.
bool unreadable(const ImportCandidate& c) {
    return c.status == CandidateStatus::Unreadable || !c.bill.readable;
}

}  // namespace

ImportPreviewModel::ImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

// Ticks are taken as they come with the candidates. tickedChanged follows the end of the reset, so
// a listener that asks for tickedCount() gets the new rows.
void ImportPreviewModel::setCandidates(ImportCandidates candidates) {
    beginResetModel();
    m_rows = std::move(candidates);
    endResetModel();
    emit tickedChanged();
}

// Announces each row by itself, as the rows need not be adjacent. It does not emit tickedChanged.
void ImportPreviewModel::rowsChanged(const QList<int>& rows) {
    for (int row : rows) {
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

int ImportPreviewModel::tickedCount() const {
    return static_cast<int>(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [](const auto& c) { return c.ticked; }));
}

void ImportPreviewModel::setAllTicked(bool ticked) {
    for (ImportCandidate& c : m_rows) {
        // Ticking all includes duplicates and closed rows: of three rows with one unreadable, two
        // end up ticked.
        c.ticked = ticked && !unreadable(c);
    }
    // Without rows the last index would be row -1, which is no valid range for dataChanged.
    if (!m_rows.isEmpty()) {
        emit dataChanged(index(0, TickColumn), index(rowCount() - 1, TickColumn));
    }
    emit tickedChanged();
}

QString ImportPreviewModel::countsText() const {
    const CandidateStatus order[] = {CandidateStatus::New,
                                     CandidateStatus::AlreadyImported,
                                     CandidateStatus::SuspectDuplicate,
                                     CandidateStatus::Neutral,
                                     CandidateStatus::Closed,
                                     CandidateStatus::Refund,
                                     CandidateStatus::NeedsReview,
                                     CandidateStatus::Unreadable};
    QStringList parts;
    for (CandidateStatus status : order) {
        const auto n = std::count_if(m_rows.cbegin(), m_rows.cend(),
                                     [&](const auto& c) { return c.status == status; });
        // Statuses without rows are left out, except New, which shows even at 0 so that the text
        // never starts empty.
        if (n > 0 || status == CandidateStatus::New) {
            parts << candidateStatusText(status) + u' ' + QString::number(n);
        }
    }
    return parts.join(QStringLiteral("，")) + QStringLiteral("；已选 ") +
           QString::number(tickedCount()) + QStringLiteral(" 笔");
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const ImportCandidate& c = m_rows.at(index.row());
    // The two row roles and the tooltip answer before the column is looked at, so any cell of a
    // row gives the same value.
    if (role == SkippedRole) {
        return skippedByDefault(c.status);
    }
    if (role == StatusRole) {
        return static_cast<int>(c.status);
    }
    if (role == Qt::CheckStateRole && index.column() == TickColumn) {
        return c.ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::ToolTipRole) {
        return c.bill.rawLine;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    switch (index.column()) {
        case StatusColumn:
            return candidateStatusText(c.status);
        case TimeColumn:
            return c.time;
        case CategoryColumn:
            return c.category;
        case AccountColumn:
            return c.account;
        case IncomeColumn:
            return c.income > 0 ? listAmountText(c.income) : QString();
        case ExpenseColumn:
            return c.expense > 0 ? listAmountText(c.expense) : QString();
        case RemarkColumn:
            // An unreadable row shows its line as it stands in the file.
            return c.status == CandidateStatus::Unreadable
                       ? c.remark + QStringLiteral("：") + c.bill.rawLine
                       : c.remark;
        default:
            return {};
    }
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return false;
    }
    ImportCandidate& c = m_rows[index.row()];
    if (index.column() == TickColumn && role == Qt::CheckStateRole) {
        // Tested here as well as in flags(), since setData() can be called without a view.
        if (unreadable(c)) {
            return false;
        }
        // Expects a Qt::CheckState: Qt::Checked is 2, whereas a bool true converts to 1 and would
        // clear the tick.
        c.ticked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        emit tickedChanged();
        return true;
    }
    if (role != Qt::EditRole) {
        return false;
    }
    const QString text = value.toString().trimmed();
    if (index.column() == CategoryColumn) {
        c.category = BillMapper::cutToBytes(text, BillMapper::kCategoryBytes);
        // Choosing a real category settles the review. This goes one way: clearing the category
        // later leaves the row New. The whole row is announced because the status cell may change
        // too.
        if (c.status == CandidateStatus::NeedsReview && !c.category.isEmpty() &&
            c.category != BillMapper::kUncategorised) {
            c.status = CandidateStatus::New;
        }
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        return true;
    }
    if (index.column() == AccountColumn) {
        c.account = BillMapper::cutToBytes(text, BillMapper::kAccountBytes);
        // Set on every accepted edit, even when the text equals the old account.
        c.accountEdited = true;
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool readable = !unreadable(m_rows.at(index.row()));
    if (index.column() == TickColumn && readable) {
        flags |= Qt::ItemIsUserCheckable;
    }
    if ((index.column() == CategoryColumn || index.column() == AccountColumn) && readable) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // Titles stand in the order of the column numbers, so a new column needs its title at the same
    // position; value() gives an empty string for a section beyond the list.
    static const QStringList titles{QStringLiteral("导入"),     QStringLiteral("状态"),
                                    QStringLiteral("时间"),     QStringLiteral("收支类别"),
                                    QStringLiteral("收支账户"), QStringLiteral("收入"),
                                    QStringLiteral("支出"),     QStringLiteral("备注")};
    return titles.value(section);
}
