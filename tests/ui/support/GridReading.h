#pragma once

#include <QList>
#include <QStringList>

class QTableWidget;
class QToolBar;

// What a window's grid and toolbar show, read for comparing with the expected texts.
QStringList headerTitles(const QTableWidget& grid);
QList<int> columnWidths(const QTableWidget& grid);
// The toolbar's captions in order, a separator as "|".
QStringList toolCaptions(const QToolBar& toolBar);
