#pragma once

#include <QByteArray>
#include <QString>

// A chart page as a picture, drawn by the page's own ECharts renderer: the script that asks the
// chart for it, and the PNG bytes of the answer.
namespace ChartImage {

// How much larger than the chart on screen the picture is (sharp enough to print).
inline constexpr int kPixelRatio = 2;

// A script whose value is the chart of the element "main" as a PNG data address at kPixelRatio
// times the element's size, on white; the empty text when the page has no chart.
QString captureScript();

// The PNG bytes of a data address "data:image/png;base64,…"; empty for any other text, for
// base64 that does not decode, and for bytes that do not start as a PNG does.
QByteArray pngFromDataUrl(const QString& url);

}  // namespace ChartImage
