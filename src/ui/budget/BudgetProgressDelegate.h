#pragma once

#include <QStyledItemDelegate>

// The cells of the budget window: the progress column as a bar filled to the share of the budget
// spent (full at 100 % and beyond; green, orange from 90 %, red once exceeded) with the
// percentage on it; the spent and left amounts of an exceeded budget in red; the names of the
// total's and the income target's rows in bold.
class BudgetProgressDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
