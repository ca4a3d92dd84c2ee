#pragma once

#include <QString>

#include <vector>

#include <QLineF>
#include <QRectF>

#include "core/print/ReportPagination.h"
#include "core/print/ReportTable.h"

class QPageLayout;
class QPagedPaintDevice;
class QPainter;

// Paints a report table page by page with QPainter: the one renderer of the print preview, the
// printer and PDF files. Each page holds the header rows, then its body rows, drawn at the
// table's scale inside the printable area, and the page number "第 %d 页" 4 mm outside that area
// where the settings put it.
class ReportRenderer {
public:
    explicit ReportRenderer(const ReportTable& table);

    const ReportTable& table() const { return m_table; }
    const ReportPagination& pagination() const { return m_pagination; }
    int pageCount() const { return static_cast<int>(m_pagination.pages.size()); }

    // The paper and orientation of the table as a page layout without margins (the renderer
    // places the printable area itself).
    QPageLayout pageLayout() const;

    // Paints one page (0-based); the painter's origin is the paper's top-left corner and
    // dotsPerMm its device's resolution.
    void paintPage(QPainter& painter, int page, double dotsPerMm) const;

    // Sets the device to the table's paper and paints every page. False when the device could
    // not be painted on.
    bool paintAll(QPagedPaintDevice& device) const;

    static inline const QString kPageNumberFormat = QStringLiteral("第 %1 页");

private:
    // Where and how a cell's text is drawn: inside the cell less its padding, on one line at the
    // cell's size or smaller down to 60 % of it when that fits, wrapped within the cell below
    // that, clipped to the cell when it still does not fit.
    struct Fit {
        QRectF area;
        int size = 0;
        int flags = 0;
        bool clip = false;
    };
    static Fit fitText(const QPainter& painter, const QRectF& cell,
                       const ReportTable::CellFormat& format, const QString& text);
    static void paintText(QPainter& painter, const QRectF& cell,
                          const ReportTable::CellFormat& format, const QString& text);
    // What a pass over a page's rows paints: lines are gathered to be drawn at the end.
    enum class Layer { Backgrounds, Texts, Lines };
    void paintRow(QPainter& painter, int row, double top, const std::vector<double>& left,
                  bool firstOnPage, Layer layer, std::vector<QLineF>& lines) const;

    const ReportTable& m_table;
    ReportPagination m_pagination;
};
