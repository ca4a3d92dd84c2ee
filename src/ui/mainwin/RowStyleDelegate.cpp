/*
 * Adds the model's row colours to each cell's style option just before the cell is drawn; a role
 * that gives no valid value changes nothing.
 */
#include "ui/mainwin/RowStyleDelegate.h"

#include <QColor>

#include "core/recordlist/RecordListModel.h"

void RowStyleDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    // Must run first, since the base sets the background brush itself and would overwrite the
    // row's.
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(RecordListModel::RowForegroundRole);
    if (foreground.isValid()) {
        const QColor colour = QColor::fromRgb(foreground.toUInt());
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::WindowText, colour);
    }
    const QVariant background = index.data(RecordListModel::RowBackgroundRole);
    if (background.isValid()) {
        option->backgroundBrush = QColor::fromRgb(background.toUInt());
    }
}
