#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where a chart window opens: the place and size it had when it was last closed, kept as the text
// "x,y,width,height" under a key of set.ini, brought back inside the screen's free area (a
// screen that became smaller, or a place on a screen that is gone, never hides the window).
namespace WindowPlace {

// The set.ini key of the comparison chart's window.
inline const QString kComparisonKey = QStringLiteral("收支图表窗口位置");
// And of the item chart's window.
inline const QString kItemChartKey = QStringLiteral("项目图表窗口位置");

QString text(const QRect& place);
// nullopt for a text that is not four whole numbers separated by "," with a positive size.
std::optional<QRect> parse(const QString& text);

// The place to open at inside the free area available: the saved place, shrunk to fit and moved
// inside, or nullopt without one (the window system then places the default size).
// frameExtra is what the window's frame adds to its size (the title bar above all).
std::optional<QRect> restored(const std::optional<QRect>& saved, const QRect& available,
                              const QSize& frameExtra);

}  // namespace WindowPlace
