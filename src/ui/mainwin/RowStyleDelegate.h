#pragma once

#include <QStyledItemDelegate>

// Draws the record list's rows in their row style: the text and background colours that the
// record model gives through its row-colour roles. A row without a style (or a style colour of
// "none chosen") keeps the view's own colours; a selected row keeps the selection colours.
class RowStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
