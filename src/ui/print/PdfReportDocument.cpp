/*
 * Presents a PDF paint engine to QPainter as a paint device. The page size is taken once from the
 * layout, in points, and given to the engine; metric() later converts the same size into the units
 * QPainter asks for. Page breaks and status queries are passed on to the engine, which the
 * document owns.
 */
#include "ui/print/PdfReportDocument.h"

#include <climits>
#include <cmath>

#include "ui/print/PdfPaintEngine.h"

PdfReportDocument::PdfReportDocument(QIODevice* device, const QPageLayout& layout, int resolution)
    : m_points(layout.fullRect(QPageLayout::Point).size()),
      m_resolution(resolution),
      m_engine(std::make_unique<PdfPaintEngine>(device, m_points, resolution)) {}

// Defined here because the unique_ptr member needs the complete PdfPaintEngine type to delete it.
PdfReportDocument::~PdfReportDocument() = default;

void PdfReportDocument::setTitle(const QString& title) {
    m_engine->setTitle(title);
}

void PdfReportDocument::setCreator(const QString& creator) {
    m_engine->setCreator(creator);
}

bool PdfReportDocument::newPage() {
    // Refused unless a painter is active on the engine.
    return m_engine->isActive() && m_engine->newPage();
}

bool PdfReportDocument::hasFailed() const {
    return m_engine->hasFailed();
}

bool PdfReportDocument::isUnsupported() const {
    return m_engine->isUnsupported();
}

QPaintEngine* PdfReportDocument::paintEngine() const {
    return m_engine.get();
}

int PdfReportDocument::metric(PaintDeviceMetric metric) const {
    // At 1200 units an inch a page 595 points wide gives 595 * 1200 / 72, rounded to 9917 units,
    // and 210 mm.
    const double perPoint = m_resolution / 72.0;
    switch (metric) {
        case PdmWidth:
            return static_cast<int>(std::lround(m_points.width() * perPoint));
        case PdmHeight:
            return static_cast<int>(std::lround(m_points.height() * perPoint));
        case PdmWidthMM:
            return static_cast<int>(std::lround(m_points.width() * 25.4 / 72));
        case PdmHeightMM:
            return static_cast<int>(std::lround(m_points.height() * 25.4 / 72));
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_resolution;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
    }
}
