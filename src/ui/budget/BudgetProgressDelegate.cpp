/*
 * Draws the budget table's cells from the roles of BudgetMonthModel and keeps no state between
 * cells. A progress cell with text is painted here in two layers, the ordinary item background and
 * then a progress bar. Other cells go to the base class, whose painting calls initStyleOption for
 * the colours and the font.
 */
#include "ui/budget/BudgetProgressDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include <algorithm>

#include "core/budget/BudgetMonthModel.h"

void BudgetProgressDelegate::initStyleOption(QStyleOptionViewItem* option,
                                             const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const int column = index.column();
    if (index.data(BudgetMonthModel::ExceededRole).toBool() &&
        (column == BudgetMonthModel::SpentColumn || column == BudgetMonthModel::LeftColumn)) {
        const QColor red(0xC6, 0x28, 0x28);
        option->palette.setColor(QPalette::Text, red);
        // A selected row draws its text in HighlightedText, so the red must be set there too or it
        // would vanish on selection.
        option->palette.setColor(QPalette::HighlightedText, red.lighter(160));
    }
    if (index.data(BudgetMonthModel::SummaryRole).toBool() &&
        column == BudgetMonthModel::CategoryColumn) {
        option->font.setBold(true);
    }
}

void BudgetProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    // A progress cell without text gets no bar and is drawn like an ordinary cell.
    if (index.column() != BudgetMonthModel::ProgressColumn || text.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Emptied so that the text is drawn once, by the bar, and not underneath it as well.
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                       option.widget);

    QStyleOptionProgressBar bar;
    bar.rect = option.rect.adjusted(3, 3, -3, -3);
    bar.minimum = 0;
    bar.maximum = 100;
    // Keeps the value within the bar's range: 130 becomes 100 and -5 becomes 0. The text is not
    // clamped.
    bar.progress = std::clamp(index.data(BudgetMonthModel::PercentRole).toInt(), 0, 100);
    bar.text = text;
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    bar.state = option.state | QStyle::State_Horizontal;
    bar.direction = option.direction;
    bar.fontMetrics = option.fontMetrics;
    bar.palette = option.palette;
    const int level = index.data(BudgetMonthModel::LevelRole).toInt();
    // Changes only this bar's copy of the palette, so the table's own selection colour stays as it
    // is.
    bar.palette.setColor(QPalette::Highlight, level >= 2   ? QColor(0xD3, 0x2F, 0x2F)
                                              : level == 1 ? QColor(0xF5, 0x7C, 0x00)
                                                           : QColor(0x43, 0xA0, 0x47));
    bar.palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
}
