#include "ui/print/ReportRenderer.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include "core/print/ReportTable.h"

namespace {

// Page numbers stand this far (tenths of a millimetre) outside the printable area.
constexpr double kPageNumberGap = 40;
constexpr int kPageNumberSize = 40;

// Red sits in the high byte: 0xFF8000 gives 255, 128, 0.
QColor colourOf(ReportTable::Rgb rgb) {
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// A font whose characters are `size` units high (units: tenths of a millimetre on the painter).
QFont fontOf(const QString& face, int size, int attributes) {
    QFont font(face);
    // QFont does not accept a pixel size of 0 or less, so 1 is the smallest.
    font.setPixelSize(std::max(1, size));
    font.setBold(attributes & ReportTable::Bold);
    font.setItalic(attributes & ReportTable::Italic);
    font.setUnderline(attributes & ReportTable::Underline);
    font.setStrikeOut(attributes & ReportTable::StrikeOut);
    return font;
}

// Texts keep this far (tenths of a millimetre) from the cell's lines, less in a cell too small
// for it; a text that does not fit on one line is drawn down to this share of its size.
constexpr double kPadding = 10;
constexpr double kSmallestShare = 0.6;

// Codes 1 to 9 run left to right, then top to bottom; others are clamped to the nearest end. Code
// 6 gives index 5: 5 / 3 = 1 is the vertical centre and 5 % 3 = 2 is right.
Qt::Alignment alignmentOf(int code) {
    const int index = std::clamp(code, 1, 9) - 1;
    const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    return vertical[index / 3] | horizontal[index % 3];
}

}  // namespace

// The table is kept by reference and must outlive the renderer. The pages are not recomputed, so a
// table changed afterwards would no longer match them.
ReportRenderer::ReportRenderer(const ReportTable& table)
    : m_table(table), m_pagination(ReportPagination::paginate(table)) {}

QPageLayout ReportRenderer::pageLayout() const {
    const PrintSettings& settings = m_table.printSettings();
    const QPageSize size(PrintSettings::paperSizeMm(settings.paper), QPageSize::Millimeter);
    // The size goes in unrotated, because QPageLayout swaps the sides itself for landscape: 210 x
    // 297 mm becomes 297 x 210.
    return QPageLayout(size,
                       settings.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool ReportRenderer::paintAll(QPagedPaintDevice& device) const {
    // Comes before begin, so that the first page already has this paper.
    device.setPageLayout(pageLayout());
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < pageCount(); ++page) {
        // begin supplies the first page, so newPage is called only between pages. With no pages
        // the loop is skipped.
        if (page > 0 && !device.newPage()) {
            return false;
        }
        paintPage(painter, page, dotsPerMm);
    }
    return painter.end();
}

void ReportRenderer::paintPage(QPainter& painter, int page, double dotsPerMm) const {
    if (page < 0 || page >= pageCount()) {
        return;
    }
    const PrintSettings& settings = m_table.printSettings();
    const ReportPagination::Page& shown = m_pagination.pages[static_cast<size_t>(page)];
    painter.save();
    // From here on one unit is a tenth of a millimetre on the paper.
    painter.scale(dotsPerMm / 10.0, dotsPerMm / 10.0);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRectF printable(settings.marginLeft, settings.marginTop, settings.printableWidth(),
                           settings.printableHeight());
    if (settings.pageNumberPosition >= 1 && settings.pageNumberPosition <= 6) {
        const int position = settings.pageNumberPosition;
        painter.setFont(fontOf(ReportTable::kDefaultFace, kPageNumberSize, 0));
        painter.setPen(Qt::black);
        const bool top = position <= 3;
        const QRectF band(printable.left(),
                          top ? printable.top() - kPageNumberGap - kPageNumberSize
                              : printable.bottom() + kPageNumberGap,
                          printable.width(), kPageNumberSize * 1.5);
        const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        painter.drawText(band, horizontal[(position - 1) % 3] | Qt::AlignTop,
                         kPageNumberFormat.arg(shown.number));
    }

    painter.translate(printable.topLeft());
    painter.scale(m_pagination.scale, m_pagination.scale);
    std::vector<double> left(static_cast<size_t>(m_table.columnCount()) + 2, 0.0);
    for (int c = 1; c <= m_table.columnCount(); ++c) {
        left[static_cast<size_t>(c) + 1] = left[static_cast<size_t>(c)] + m_table.columnWidth(c);
    }
    // Backgrounds, then texts, then every line in one stroke: each kind of paint keeps its state
    // across the page (a PDF then holds far fewer state changes), and no background covers a
    // neighbour's line.
    const int headers = std::min(m_table.headerRowCount(), m_table.rowCount());
    std::vector<QLineF> lines;
    for (const Layer layer : {Layer::Backgrounds, Layer::Texts, Layer::Lines}) {
        double top = 0;
        for (int row = 1; row <= headers; ++row) {
            paintRow(painter, row, top, left, false, layer, lines);
            top += m_table.rowHeight(row);
        }
        for (int row = shown.firstBodyRow; row <= shown.lastBodyRow; ++row) {
            paintRow(painter, row, top, left, row == shown.firstBodyRow, layer, lines);
            top += m_table.rowHeight(row);
        }
    }
    if (!lines.empty()) {
        QPen line(Qt::black);
        line.setWidthF(1.0);  // 0.1 mm at 100 %
        painter.setPen(line);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    painter.restore();
}

void ReportRenderer::paintRow(QPainter& painter, int row, double top,
                              const std::vector<double>& left, bool firstOnPage, Layer layer,
                              std::vector<QLineF>& lines) const {
    const double height = m_table.rowHeight(row);
    const int columns = m_table.columnCount();
    bool leftLineDrawn = false;  // the previous cell drew the line left of this one
    std::optional<QRectF> fill;  // backgrounds not yet filled, and their colour
    ReportTable::Rgb fillColour = 0;
    for (int c = 1; c <= columns; ++c) {
        const std::optional<ReportTable::Range> merge = m_table.mergedRange(row, c);
        const double x = left[static_cast<size_t>(c)];
        const double width = m_table.columnWidth(c);
        if (layer == Layer::Lines) {
            // Lines inside a merged range are not drawn; a line two cells share is drawn once.
            const bool insideLeft = merge && c > merge->column;
            const bool insideTop = merge && row > merge->row;
            if (!insideLeft && !leftLineDrawn && m_table.verticalLine(row, c)) {
                lines.emplace_back(QPointF(x, top), QPointF(x, top + height));
            }
            if (!insideTop && m_table.horizontalLine(row, c)) {
                lines.emplace_back(QPointF(x, top), QPointF(x + width, top));
            }
            const bool lastColumnOfMerge = !merge || c == merge->lastColumn();
            const bool lastRowOfMerge = !merge || row == merge->lastRow();
            leftLineDrawn = lastColumnOfMerge && m_table.verticalLine(row, c + 1);
            if (leftLineDrawn) {
                lines.emplace_back(QPointF(x + width, top), QPointF(x + width, top + height));
            }
            if (lastRowOfMerge && m_table.horizontalLine(row + 1, c)) {
                lines.emplace_back(QPointF(x, top + height), QPointF(x + width, top + height));
            }
            continue;
        }
        // A merged range is drawn once, from the row of this page where it starts to show.
        if (merge && !(c == merge->column && (row == merge->row || firstOnPage))) {
            continue;
        }
        QRectF cell(x, top, width, height);
        int textRow = row;
        int textColumn = c;
        if (merge) {
            textRow = merge->row;
            textColumn = merge->column;
            double mergedHeight = 0;
            for (int r = row; r <= merge->lastRow(); ++r) {
                mergedHeight += m_table.rowHeight(r);
            }
            cell.setWidth(left[static_cast<size_t>(merge->lastColumn()) + 1] - x);
            cell.setHeight(mergedHeight);
        }
        if (layer == Layer::Backgrounds) {
            // Neighbours of one colour and height are filled as one rectangle.
            const std::optional<ReportTable::Rgb> back =
                m_table.format(textRow, textColumn).backColour;
            if (fill && (!back || *back != fillColour || fill->top() != cell.top() ||
                         fill->height() != cell.height() || fill->right() != cell.left())) {
                painter.fillRect(*fill, colourOf(fillColour));
                fill.reset();
            }
            if (back && fill) {
                fill->setRight(cell.right());
            } else if (back) {
                fill = cell;
                fillColour = *back;
            }
            continue;
        }
        const QString text = m_table.text(textRow, textColumn);
        if (!text.isEmpty() && cell.width() > 0 && cell.height() > 0) {
            paintText(painter, cell, m_table.format(textRow, textColumn), text);
        }
    }
    if (fill) {
        painter.fillRect(*fill, colourOf(fillColour));
    }
}

void ReportRenderer::paintText(QPainter& painter, const QRectF& cell,
                               const ReportTable::CellFormat& format, const QString& text) {
    const Fit fit = fitText(painter, cell, format, text);
    painter.setFont(fontOf(format.face, fit.size, format.attributes));
    painter.setPen(colourOf(format.textColour));
    if (fit.clip) {
        painter.save();
        painter.setClipRect(cell, Qt::IntersectClip);
    }
    painter.drawText(fit.area, fit.flags | Qt::TextDontClip, text);
    if (fit.clip) {
        painter.restore();
    }
}

ReportRenderer::Fit ReportRenderer::fitText(const QPainter& painter, const QRectF& cell,
                                            const ReportTable::CellFormat& format,
                                            const QString& text) {
    Fit fit;
    const double horizontal = std::min(kPadding, cell.width() / 6);
    const double vertical =
        std::clamp((cell.height() - format.size) / 2, 0.0, std::min(kPadding, cell.height() / 6));
    fit.area = cell.adjusted(horizontal, vertical, -horizontal, -vertical);
    const Qt::Alignment alignment = alignmentOf(format.alignment);
    fit.size = std::max(1, format.size);
    const int smallest = std::max(1, static_cast<int>(std::ceil(format.size * kSmallestShare)));
    auto metricsAt = [&](int size) {
        return QFontMetricsF(fontOf(format.face, size, format.attributes), painter.device());
    };

    const QFontMetricsF full = metricsAt(fit.size);
    const bool manyLines = fit.area.height() >= 2 * full.lineSpacing();
    if (!manyLines && !text.contains(QLatin1Char('\n'))) {
        // One line: at the cell's size, or smaller down to the smallest share.
        // A text whose characters at their widest fit needs no shaping to know it (most cells);
        // characters from a fallback font (Chinese ones) are up to one size wide.
        const double widest = std::max(full.maxWidth(), 1.2 * fit.size);
        const bool surelyFits = static_cast<double>(text.size()) * widest <= fit.area.width();
        const double width = surelyFits ? 0.0 : full.horizontalAdvance(text);
        if (width <= fit.area.width()) {
            fit.flags = alignment | Qt::TextSingleLine;
            fit.clip = full.height() > cell.height();
            return fit;
        }
        for (int size =
                 std::min(fit.size - 1, static_cast<int>(fit.size * fit.area.width() / width));
             size >= smallest; --size) {
            const QFontMetricsF metrics = metricsAt(size);
            if (metrics.horizontalAdvance(text) <= fit.area.width()) {
                fit.size = size;
                fit.flags = alignment | Qt::TextSingleLine;
                fit.clip = metrics.height() > cell.height();
                return fit;
            }
        }
        fit.size = smallest;
    }
    // Wrapped within the cell: at the largest size whose lines fit its height (a cell of one
    // line wraps only at the smallest share), clipped to the cell when even that overflows.
    fit.flags = alignment | Qt::TextWordWrap;
    for (int size = fit.size; size >= smallest; --size) {
        const QRectF needed = metricsAt(size).boundingRect(fit.area, fit.flags, text);
        if (needed.height() <= fit.area.height() && needed.width() <= fit.area.width()) {
            fit.size = size;
            return fit;
        }
        if (size == smallest) {
            break;
        }
    }
    // Clipped, the text's first lines show.
    fit.size = std::min(fit.size, smallest);
    fit.flags = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap;
    fit.clip = true;
    return fit;
}
