/*
 * Reads header titles, column widths and toolbar captions into plain lists that tests can compare,
 * in logical column order or action order.
 */
#include "GridReading.h"

#include <QAction>
#include <QTableWidget>
#include <QToolBar>

QStringList headerTitles(const QTableWidget& grid) {
    QStringList titles;
    for (int column = 0; column < grid.columnCount(); ++column) {
        const QTableWidgetItem* item = grid.horizontalHeaderItem(column);
        // A column without a header item yields an empty text, so the list index still equals the
        // column number.
        titles << (item ? item->text() : QString());
    }
    return titles;
}

QList<int> columnWidths(const QTableWidget& grid) {
    QList<int> widths;
    for (int column = 0; column < grid.columnCount(); ++column) {
        widths << grid.columnWidth(column);
    }
    return widths;
}

QStringList toolCaptions(const QToolBar& toolBar) {
    QStringList captions;
    for (const QAction* action : toolBar.actions()) {
        captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
    }
    return captions;
}
