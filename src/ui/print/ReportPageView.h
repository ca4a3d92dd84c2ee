#pragma once

#include <QAbstractScrollArea>

#include <memory>
#include <set>

class ReportRenderer;

// The pages of a report one below the other on a grey ground, at a zoom factor, painted by the
// report renderer only when they come into view: opening a report of thousands of pages paints
// the first ones and nothing else. The pagination is the renderer's, computed once.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPageView(std::shared_ptr<const ReportRenderer> renderer,
                            QWidget* parent = nullptr);

    int pageCount() const;
    // The page (1-based) in the middle of the view (with small pages: the first mostly in view).
    int currentPage() const { return m_current; }
    // Scrolls the page (1-based, clamped) to the top of the view.
    void setCurrentPage(int page);

    // 1.0 shows the paper at its size on the screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Zooms so a page's width (or a whole page) fills the view, and keeps doing so as the view
    // is resized, until setZoom().
    void fitToWidth();
    void fitInView();

    // How many distinct pages have been painted so far.
    int paintedPageCount() const { return static_cast<int>(m_painted.size()); }

    static constexpr double kMinimumZoom = 0.05;
    static constexpr double kMaximumZoom = 8.0;

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);
    // A page (1-based) was painted for the first time.
    void pagePainted(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { None, Width, Page };

    double pixelsPerMm() const;
    QSizeF pageSizePixels() const;
    double pageStride() const;
    void applyFit();
    void updateScrollBars();
    void updateCurrentPage();

    std::shared_ptr<const ReportRenderer> m_renderer;
    QSizeF m_paperMm;
    double m_zoom = 1.0;
    Fit m_fit = Fit::Width;
    int m_current = 1;
    std::set<int> m_painted;
};
