/*
 * Shows the rows touched by one change as a read-only Qt table. setRows() composes each row's
 * content text once and keeps it in m_contents, parallel to m_rows, so data() only looks it up
 * when the view repaints. The text functions are static and depend on their arguments alone.
 */
#include "core/history/ChangeRowsModel.h"

namespace {

// The captions of a table's image columns (RowImage::columns); empty for a column not shown
// (the account).
const QStringList& captions(RowImage::Table table) {
    // contentText() pairs caption i with value i, so these lists must follow the image's column
    // order. A column inserted there without a caption here would put the wrong label on each
    // value after it.
    static const QStringList records{"时间", "类别", "收入", "支出", "账户", "备注", "", "经手人"};
    static const QStringList loans{"",     "对方", "日期", "单号", "类型",
                                   "金额", "未还", "账户", "备注"};
    static const QStringList repayments{"", "对方", "借款编号", "日期", "金额", "账户", "备注"};
    switch (table) {
        case RowImage::Table::Records:
            return records;
        case RowImage::Table::Loans:
            return loans;
        case RowImage::Table::Repayments:
            return repayments;
    }
    return records;
}

}  // namespace

void ChangeRowsModel::setRows(const QList<ChangeHistory::RowChange>& rows) {
    // Rows and texts are replaced within the same reset, so a view never sees one list longer than
    // the other.
    beginResetModel();
    m_rows = rows;
    m_contents.clear();
    m_contents.reserve(rows.size());
    for (const ChangeHistory::RowChange& row : rows) {
        m_contents.append(contentText(row));
    }
    endResetModel();
}

QString ChangeRowsModel::tableText(RowImage::Table table) {
    switch (table) {
        case RowImage::Table::Records:
            return QStringLiteral("收支记录");
        case RowImage::Table::Loans:
            return QStringLiteral("借款");
        case RowImage::Table::Repayments:
            return QStringLiteral("还款");
    }
    return {};
}

QString ChangeRowsModel::whatText(ChangeHistory::RowChange::What what) {
    switch (what) {
        case ChangeHistory::RowChange::What::Added:
            return QStringLiteral("添加");
        case ChangeHistory::RowChange::What::Edited:
            return QStringLiteral("修改");
        case ChangeHistory::RowChange::What::Deleted:
            return QStringLiteral("删除");
    }
    return {};
}

// Builds "caption：value" parts joined by commas. An edited row lists only differing values, while
// an added or deleted row lists its non-empty ones.
QString ChangeRowsModel::contentText(const ChangeHistory::RowChange& row) {
    const QStringList& names = captions(row.table);
    QStringList parts;
    const bool edited = row.what == ChangeHistory::RowChange::What::Edited;
    // A deleted row has no after values, so its last known ones are shown.
    const QStringList& shown = row.after.isEmpty() ? row.before : row.after;
    // Stops at the shorter list, so a row with fewer values than captions is still shown as far as
    // it goes.
    for (qsizetype i = 0; i < names.size() && i < shown.size(); ++i) {
        if (names.at(i).isEmpty()) {
            continue;
        }
        if (edited) {
            const QString before = i < row.before.size() ? row.before.at(i) : QString();
            // A value that was cleared still counts as a difference and appears with nothing after
            // the arrow.
            if (before != shown.at(i)) {
                parts << names.at(i) + QStringLiteral("：") + before + QStringLiteral(" → ") +
                             shown.at(i);
            }
        } else if (!shown.at(i).isEmpty()) {
            parts << names.at(i) + QStringLiteral("：") + shown.at(i);
        }
    }
    // Reached when no captioned value differs, for instance when only a hidden column changed. The
    // note keeps the cell from being blank.
    if (edited && parts.isEmpty()) {
        return QStringLiteral("（内容未变）");
    }
    return parts.join(QStringLiteral("，"));
}

int ChangeRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ChangeRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeRowsModel::data(const QModelIndex& index, int role) const {
    // Roles other than text and tooltip get an empty QVariant, which leaves the view to its
    // defaults.
    if (!index.isValid() || index.row() >= m_rows.size() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const ChangeHistory::RowChange& row = m_rows.at(index.row());
    switch (index.column()) {
        case TableColumn:
            return tableText(row.table);
        case IdColumn:
            return QString::number(row.id);
        case WhatColumn:
            return whatText(row.what);
        case ContentColumn:
            // Relies on m_contents having one text per row in the order of m_rows, as setRows()
            // leaves it.
            return m_contents.at(index.row());
        default:
            return {};
    }
}

QVariant ChangeRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char16_t* const headers[ColumnCount] = {u"表", u"编号", u"变化", u"内容"};
    // The range check comes before the array access, so a section outside the columns gives an
    // empty QVariant.
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(headers[section])
                                                 : QVariant();
}
