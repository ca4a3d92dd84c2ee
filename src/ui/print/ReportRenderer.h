#pragma once

#include <QString>

#include <vector>

#include "core/print/ReportPagination.h"

class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class ReportTable;

// Paints a report table page by page with QPainter: the one renderer of the print preview, the
// printer and PDF files. Each page holds the header rows, then its body rows, drawn at the
// table's scale inside the printable area, and the page number "第 %d 页" 4 mm outside that area
// where the settings put it.
class ReportRenderer {
public:
    explicit ReportRenderer(const ReportTable& table);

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
    void paintRow(QPainter& painter, int row, double top, const std::vector<double>& left,
                  bool firstOnPage) const;

    const ReportTable& m_table;
    ReportPagination m_pagination;
};
