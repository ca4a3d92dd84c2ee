/*
 * Shows a report's pages in one column between two scroll bars and paints those that reach the
 * exposed area. Sizes follow from the paper in millimetres, the zoom and the screen's dpi, and
 * from them come the scroll ranges, the current page and each page's rectangle. A change of zoom
 * or view size first remembers the current page, then resets the ranges and scrolls back to it,
 * since new ranges can move the view. Page numbers count from 1 in the signals and from 0 for the
 * renderer.
 */
#include "ui/print/ReportPageView.h"

#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/print/ReportRenderer.h"

namespace {

// Pixels of grey around and between the pages.
constexpr int kGap = 10;
// The shadow along a page's right and bottom edges.
constexpr int kShadow = 3;

}  // namespace

ReportPageView::ReportPageView(std::shared_ptr<const ReportRenderer> renderer, QWidget* parent)
    : QAbstractScrollArea(parent), m_renderer(std::move(renderer)) {
    m_paperMm = m_renderer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

int ReportPageView::pageCount() const {
    return m_renderer->pageCount();
}

double ReportPageView::pixelsPerMm() const {
    return m_zoom * logicalDpiX() / 25.4;
}

QSizeF ReportPageView::pageSizePixels() const {
    return m_paperMm * pixelsPerMm();
}

double ReportPageView::pageStride() const {
    // Rounded up so that every page starts on a whole pixel of the column: a height of 1122.5
    // gives a stride of 1133.
    return std::ceil(pageSizePixels().height()) + kGap;
}

void ReportPageView::setCurrentPage(int page) {
    page = std::clamp(page, 1, std::max(1, pageCount()));
    verticalScrollBar()->setValue(static_cast<int>(std::lround((page - 1) * pageStride())));
    // Near the end of the report the bar may stop before the page reaches the top, and the scroll
    // has then made another page current; the page asked for is set here after all.
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(m_current);
    }
}

void ReportPageView::setZoom(double zoom) {
    m_fit = Fit::None;
    const int page = m_current;
    const double changed = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    if (changed != m_zoom) {
        m_zoom = changed;
        updateScrollBars();
        setCurrentPage(page);
        viewport()->update();
        emit zoomChanged(m_zoom);
    }
}

void ReportPageView::fitToWidth() {
    setZoom(m_zoom);
    m_fit = Fit::Width;
    applyFit();
}

void ReportPageView::fitInView() {
    setZoom(m_zoom);
    m_fit = Fit::Page;
    applyFit();
}

void ReportPageView::applyFit() {
    if (m_fit == Fit::None || m_paperMm.isEmpty()) {
        return;
    }
    const Fit fit = m_fit;
    // The gaps and the shadow take 23 pixels, so at 96 dpi a view 817 pixels wide leaves 794, a
    // zoom of about 1.0 for paper 210 mm wide.
    const QSize room = viewport()->size() - QSize(2 * kGap + kShadow, 2 * kGap + kShadow);
    const double perMm = logicalDpiX() / 25.4;
    double zoom = room.width() / (m_paperMm.width() * perMm);
    if (fit == Fit::Page) {
        zoom = std::min(zoom, room.height() / (m_paperMm.height() * perMm));
    }
    setZoom(zoom);
    // setZoom() has just cleared the mode; without this line the next resize would no longer fit
    // the page.
    m_fit = fit;
}

void ReportPageView::updateScrollBars() {
    const QSizeF page = pageSizePixels();
    const int width = static_cast<int>(std::ceil(page.width())) + 2 * kGap + kShadow;
    const double height = pageCount() * pageStride() + kGap + kShadow;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    // Keeps the cast to int in range when very many pages at a high zoom add up to a huge height.
    const double limit = std::numeric_limits<int>::max() / 2.0;
    verticalScrollBar()->setRange(0,
                                  static_cast<int>(std::clamp(height - view.height(), 0.0, limit)));
    verticalScrollBar()->setPageStep(view.height());
}

void ReportPageView::updateCurrentPage() {
    // The page in the middle of the view, or the first one mostly in view when pages are small.
    const double probe =
        verticalScrollBar()->value() + std::min<double>(viewport()->height(), pageStride()) / 2.0;
    // With a stride of 1133, a view 600 high and the bar at 900 the probe is 1200, which gives
    // page 2.
    const int page =
        std::clamp(static_cast<int>(probe / pageStride()) + 1, 1, std::max(1, pageCount()));
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(m_current);
    }
}

void ReportPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Taken first, because the new ranges can scroll the view and so change m_current.
    const int page = m_current;
    updateScrollBars();
    applyFit();
    setCurrentPage(page);
}

void ReportPageView::scrollContentsBy(int, int) {
    updateCurrentPage();
    viewport()->update();
}

void ReportPageView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QSizeF size = pageSizePixels();
    const double stride = pageStride();
    const int contentWidth = static_cast<int>(std::ceil(size.width())) + 2 * kGap;
    // Pages narrower than the view stand in its middle.
    const double left = contentWidth < viewport()->width()
                            ? (viewport()->width() - size.width()) / 2.0
                            : kGap - horizontalScrollBar()->value();
    const double scrolled = verticalScrollBar()->value();
    const QRect area = event->rect();
    // Only pages that can touch the exposed area are visited; the gap is taken off because the
    // first page starts kGap below the top.
    const int first = std::max(0, static_cast<int>((scrolled + area.top() - kGap) / stride));
    const int last =
        std::min(pageCount() - 1, static_cast<int>((scrolled + area.bottom()) / stride));
    const double perMm = pixelsPerMm();
    for (int page = first; page <= last; ++page) {
        const QRectF paper(left, kGap + page * stride - scrolled, size.width(), size.height());
        if (!paper.intersects(area)) {
            continue;
        }
        painter.fillRect(paper.translated(kShadow, kShadow), Qt::black);
        painter.fillRect(paper, Qt::white);
        painter.save();
        painter.setClipRect(paper.intersected(area));
        painter.translate(paper.topLeft());
        painter.setRenderHint(QPainter::TextAntialiasing);
        m_renderer->paintPage(painter, page, perMm);
        painter.restore();
        if (m_painted.insert(page + 1).second) {
            emit pagePainted(page + 1);
        }
    }
}
