/*
 * Translates painter calls into the operators of a PDF page. Page content grows in memory and goes
 * to the file when the page ends, while images are written at once and fonts at the very end, when
 * the glyphs used are known. Drawing code first brings the clip up to date, then writes out
 * waiting fills, and leaves the open text object unless it draws text. A record of the colours,
 * line style and font already in force avoids repeated operators, so it must be reset whenever the
 * PDF's own state is restored. Geometry is mapped to device units before it is written.
 */
#include "ui/print/PdfPaintEngine.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QRegion>
#include <QTextItem>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "ui/print/PdfEmbeddedFont.h"

namespace {

// Texts laid out before are kept up to this many, then forgotten together.
constexpr int kLayoutsKept = 50000;
// A face drawn italic by Qt itself (it has no such style) is slanted so in the PDF too.
constexpr double kSyntheticSlant = 0.3;
// Coordinates nearer than this (device units) are one.
constexpr double kSame = 0.01;

// The results are the operands of the PDF operator J; square caps take the default branch.
int capOf(Qt::PenCapStyle style) {
    switch (style) {
        case Qt::FlatCap:
            return 0;
        case Qt::RoundCap:
            return 1;
        default:
            return 2;
    }
}

// The results are the operands of the PDF operator j; bevel joins take the default branch. PDF has
// one miter join, so both of Qt's map to it.
int joinOf(Qt::PenJoinStyle style) {
    switch (style) {
        case Qt::MiterJoin:
        case Qt::SvgMiterJoin:
            return 0;
        case Qt::RoundJoin:
            return 1;
        default:
            return 2;
    }
}

// Glyph ids as the bytes of a PDF string (two a glyph, as Identity-H reads them).
void appendGlyph(QByteArray& out, quint16 glyph) {
    // Brackets and backslashes would end or alter the string, so such bytes are escaped even when
    // they are half of a glyph id. Glyph 0x0028 becomes the byte 00, a backslash and the byte 28.
    for (const char byte : {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xff)}) {
        if (byte == '(' || byte == ')' || byte == '\\') {
            out += '\\';
            out += byte;
        } else if (byte == '\r') {
            out += "\\r";  // a bare CR in a string would be read as a LF
        } else {
            out += byte;
        }
    }
}

// A straight line as its fixed coordinate and its span along the other axis.
struct Span {
    double at;
    double from;
    double to;
};

// Joins touching or overlapping spans on one coordinate.
std::vector<Span> merged(std::vector<Span> spans) {
    // Sorting brings spans of one line together by their start, so comparing a span with the last
    // one kept is enough. At coordinate 10, 0 to 50 and 50 to 80 become 0 to 80.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.at < b.at - kSame || (std::abs(a.at - b.at) <= kSame && a.from < b.from);
    });
    std::vector<Span> out;
    for (const Span& span : spans) {
        if (!out.empty() && std::abs(out.back().at - span.at) <= kSame &&
            span.from <= out.back().to + kSame) {
            // The larger end is kept because a span can lie within the one before: 0 to 50
            // followed by 10 to 20 stays 0 to 50.
            out.back().to = std::max(out.back().to, span.to);
        } else {
            out.push_back(span);
        }
    }
    return out;
}

// Whether a path is a rectangle of the axes (as QPainterPath::addRect makes one).
bool isRectangle(const QPainterPath& path) {
    if (path.elementCount() != 5 || !path.elementAt(0).isMoveTo()) {
        return false;
    }
    // Exact comparison is fine here, as the bounds are taken from the same coordinates they are
    // compared with.
    const QRectF bounds = path.boundingRect();
    for (int i = 0; i < 5; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if ((i > 0 && !element.isLineTo()) ||
            (element.x != bounds.left() && element.x != bounds.right()) ||
            (element.y != bounds.top() && element.y != bounds.bottom())) {
            return false;
        }
    }
    // Corners in turn: each step changes one coordinate.
    for (int i = 1; i < 5; ++i) {
        const QPainterPath::Element a = path.elementAt(i - 1);
        const QPainterPath::Element b = path.elementAt(i);
        // True both for a diagonal step and for one that goes nowhere. A rectangle of no width or
        // height is thus refused and handled as a general path.
        if ((a.x != b.x) == (a.y != b.y)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool PdfPaintEngine::Clip::operator==(const Clip& other) const {
    // Compares what would be written: two clips that are off are equal whatever else they hold,
    // and otherwise just the member that isRect selects counts.
    if (on != other.on) {
        return false;
    }
    if (!on) {
        return true;
    }
    if (isRect != other.isRect) {
        return false;
    }
    return isRect ? rect == other.rect : path == other.path;
}

PdfPaintEngine::PdfPaintEngine(QIODevice* device, QSizeF pagePoints, int resolution)
    : QPaintEngine(QPaintEngine::AllFeatures),
      m_writer(device),
      m_pagePoints(pagePoints),
      m_resolution(resolution) {}

PdfPaintEngine::~PdfPaintEngine() = default;

bool PdfPaintEngine::begin(QPaintDevice* device) {
    m_device = device;
    // Objects 1 to 3: the catalog, the page tree and the resources all pages share.
    m_writer.start();
    // Reserving these three before anything else fixes their numbers, which other code writes out
    // literally as "2 0 R" and "3 0 R". They are written in end(), when the pages, fonts and
    // images are known.
    for (int i = 0; i < 3; ++i) {
        m_writer.reserve();
    }
    startPage();
    setActive(true);
    return m_writer.ok();
}

bool PdfPaintEngine::newPage() {
    finishPage();
    startPage();
    // Pen, brush, transform and clip carry over to the new page; startPage() resets just the
    // record of what the page's content already contains.
    return m_writer.ok();
}

void PdfPaintEngine::startPage() {
    m_content.clear();
    // One unit is a device unit, y going down from the page's top-left corner, as in Qt.
    m_content += "q ";
    // At 600 units per inch the scale is 0.12, so 600 device units make 72 points. The negative
    // vertical scale and the shift by the page height put device y = 0 at the top edge.
    appendNumber(72.0 / m_resolution, 6);
    m_content += " 0 0 ";
    appendNumber(-72.0 / m_resolution, 6);
    m_content += " 0 ";
    appendNumber(m_pagePoints.height(), 3);
    // The second q saves a state that has the page matrix but no clip. applyClip() returns to that
    // state when the clip changes.
    m_content += " cm\nq\n";
    m_graphics = Graphics();
    // A new page starts without a clip, so the next drawing call compares its clip with none and
    // writes it again if one is set.
    m_clipWritten = Clip();
    m_inText = false;
    m_pageOpen = true;
}

void PdfPaintEngine::finishPage() {
    // Makes a repeated call harmless, since both newPage() and end() come here.
    if (!m_pageOpen) {
        return;
    }
    // Fills still waiting belong to this page and would otherwise end up on the next one.
    flushFills();
    endText();
    // Closes the two states that startPage() opened.
    m_content += "Q\nQ\n";
    const int contents = m_writer.reserve();
    m_writer.stream(contents, QByteArray(), m_content, kCompression);
    const int page = m_writer.reserve();
    // The page names its parent by number though that object is written later. It has no /MediaBox
    // of its own and inherits the one in the page tree.
    m_writer.object(page, "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents " +
                              QByteArray::number(contents) + " 0 R >>");
    m_pageObjects.push_back(page);
    m_content.clear();
    m_pageOpen = false;
}

bool PdfPaintEngine::end() {
    finishPage();
    QByteArray fonts;
    for (size_t i = 0; i < m_faces.size(); ++i) {
        if (!m_faces[i]->isEmbeddable()) {
            // The number was reserved when the face was first met, and finish() fails on a
            // reserved object that was not written, so a null object takes its place.
            m_writer.object(m_faces[i]->objectNumber(), "null");
            continue;
        }
        m_faces[i]->write(m_writer, kCompression);
        // The resource name is the face's position in the list, the same number drawTextItem()
        // writes before Tf. A skipped face leaves a gap, and the later names do not shift.
        fonts += " /F" + QByteArray::number(static_cast<qulonglong>(i)) + ' ' +
                 QByteArray::number(m_faces[i]->objectNumber()) + " 0 R";
    }
    QByteArray images;
    for (size_t i = 0; i < m_imageObjects.size(); ++i) {
        images += " /Im" + QByteArray::number(static_cast<qulonglong>(i)) + ' ' +
                  QByteArray::number(m_imageObjects[i]) + " 0 R";
    }
    // The pages share this one dictionary, so it waits until the fonts and images of the last page
    // are known.
    m_writer.object(3, "<< /ProcSet [/PDF /Text /ImageC] /Font <<" + fonts + " >> /XObject <<" +
                           images + " >> >>");
    QByteArray kids;
    for (const int page : m_pageObjects) {
        kids += QByteArray::number(page) + " 0 R ";
    }
    QByteArray box;
    box = "[0 0 " + QByteArray::number(m_pagePoints.width(), 'f', 3) + ' ' +
          QByteArray::number(m_pagePoints.height(), 'f', 3) + ']';
    m_writer.object(2, "<< /Type /Pages /MediaBox " + box + " /Count " +
                           QByteArray::number(static_cast<qulonglong>(m_pageObjects.size())) +
                           " /Kids [" + kids.trimmed() + "] >>");
    m_writer.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const int info = m_writer.reserve();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_writer.object(info, "<< /Title " + PdfObjectWriter::textString(m_title) + " /Creator " +
                              PdfObjectWriter::textString(m_creator) + " /Producer " +
                              PdfObjectWriter::textString(m_creator) + " /CreationDate (D:" +
                              now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>");
    // Has to come last: the cross-reference table needs the offsets of the objects written above.
    m_writer.finish(1, info);
    setActive(false);
    return m_writer.ok();
}

// Takes over just the parts marked as changed. The transform comes first because the clip blocks
// below map through it. Clips are kept in device units, so a later change of transform does not
// move them.
void PdfPaintEngine::updateState(const QPaintEngineState& changed) {
    const DirtyFlags flags = changed.state();
    if (flags & DirtyTransform) {
        m_transform = changed.transform();
    }
    if (flags & DirtyPen) {
        m_pen = changed.pen();
    }
    if (flags & DirtyBrush) {
        m_brush = changed.brush();
    }
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = changed.isClipEnabled();
    }
    if (flags & DirtyClipRegion) {
        Clip clip;
        clip.on = true;
        const QRegion region = changed.clipRegion();
        // A single rectangle that stays parallel to the axes is kept as a rectangle, which is
        // cheaper to compare, intersect and write than a path.
        if (region.rectCount() == 1 && isAxisAligned()) {
            clip.isRect = true;
            clip.rect = m_transform.mapRect(QRectF(region.boundingRect()));
        } else {
            QPainterPath path;
            for (const QRect& rect : region) {
                path.addRect(rect);
            }
            clip.path = m_transform.map(path);
        }
        setClip(changed.clipOperation(), clip);
    }
    if (flags & DirtyClipPath) {
        Clip clip;
        clip.on = true;
        const QPainterPath path = changed.clipPath();
        // Under a rotation even a rectangular path maps to a slanted shape, so both conditions are
        // needed for the short form.
        if (isAxisAligned() && isRectangle(path)) {
            clip.isRect = true;
            clip.rect = m_transform.mapRect(path.boundingRect());
        } else {
            clip.path = m_transform.map(path);
        }
        setClip(changed.clipOperation(), clip);
    }
}

void PdfPaintEngine::setClip(Qt::ClipOperation operation, const Clip& clip) {
    if (operation == Qt::NoClip) {
        m_clip = Clip();
        return;
    }
    // With no clip in force there is nothing to intersect with, so the new one is taken as it is.
    if (operation == Qt::ReplaceClip || !m_clip.on) {
        m_clip = clip;
        m_clipEnabled = true;
        return;
    }
    // Two rectangles meet in a rectangle, so the simple form is kept: x from 0 to 100 and from 60
    // to 200 leaves 60 to 100.
    if (m_clip.isRect && clip.isRect) {
        m_clip.rect = m_clip.rect.intersected(clip.rect);
        return;
    }
    // When either clip is a path, the other is turned into a path too, and from then on the clip
    // stays a path until it is replaced or dropped.
    QPainterPath current = m_clip.path;
    if (m_clip.isRect) {
        current = QPainterPath();
        current.addRect(m_clip.rect);
    }
    QPainterPath added = clip.path;
    if (clip.isRect) {
        added = QPainterPath();
        added.addRect(clip.rect);
    }
    m_clip.isRect = false;
    m_clip.path = current.intersected(added);
}

bool PdfPaintEngine::isAxisAligned() const {
    // Relies on the order of QTransform's types: none, translation and scaling come before
    // rotation. A turn by 90 degrees counts as a rotation and takes the path route.
    return m_transform.type() <= QTransform::TxScale;
}

// Makes the page's clip match the painter's, writing nothing when they already agree. Drawing
// methods call it before they write or queue shapes.
void PdfPaintEngine::applyClip() {
    Clip wanted = m_clipEnabled ? m_clip : Clip();
    if (wanted == m_clipWritten) {
        return;
    }
    // The waiting fills were queued under the old clip, so they are painted before it goes.
    flushFills();
    // Q and q may not stand inside a text object.
    endText();
    // PDF can narrow a clip but not widen it, so the state saved before the clip is restored and
    // saved again for the next change.
    m_content += "Q q\n";
    if (wanted.on) {
        if (wanted.isRect) {
            const QRectF r = wanted.rect.normalized();
            appendNumber(r.x(), 2);
            m_content += ' ';
            appendNumber(r.y(), 2);
            m_content += ' ';
            appendNumber(r.width(), 2);
            m_content += ' ';
            appendNumber(r.height(), 2);
            m_content += " re W n\n";
        } else {
            appendPath(wanted.path);
            m_content += wanted.path.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }
    // Q also brought back the colours, line style and font in force before, so the record starts
    // afresh and the next operators are written in full.
    m_graphics = Graphics();
    m_clipWritten = std::move(wanted);
}

void PdfPaintEngine::beginText() {
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
        // A matrix of zeros cannot equal an invertible one, which makes the first text after BT
        // write its place in full with Tm.
        m_lineMatrix = QTransform(0, 0, 0, 0, 0, 0);  // none yet
    }
}

void PdfPaintEngine::endText() {
    if (m_inText) {
        m_content += "ET\n";
        m_inText = false;
    }
}

// Writes a plain decimal without an exponent, which PDF does not accept, and without trailing
// zeros. With 3 decimals 12.5 becomes 12500, split into 12 and 500, and is written as "12.5".
// decimals must be 0 to 6, the range of the table.
void PdfPaintEngine::appendNumber(double value, int decimals) {
    static constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const long long scale = static_cast<long long>(kScales[decimals]);
    // A value no page can hold (or not a number) is written as 0, never an overflowed integer.
    if (!std::isfinite(value) || std::abs(value) > 1e12) {
        value = 0;
    }
    long long n = std::llround(value * kScales[decimals]);
    // The sign is tested after rounding, so -0.001 with 2 decimals is written as 0 and not as -0.
    if (n < 0) {
        m_content += '-';
        n = -n;
    }
    char digits[32];
    int length = 0;
    long long whole = n / scale;
    do {
        // The digits come out last one first and are copied backwards below. The do loop yields a
        // 0 for values under one.
        digits[length++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (length > 0) {
        m_content += digits[--length];
    }
    long long fraction = n % scale;
    if (fraction == 0) {
        return;
    }
    int places = decimals;
    // Ends because the fraction is not zero here. Each zero dropped takes one place off as well,
    // so that 500 of 1000 becomes 5 with one place.
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    m_content += '.';
    for (int i = places - 1; i >= 0; --i) {
        // Digits are taken from the highest place down, which keeps zeros after the point: a
        // fraction of 5 with two places gives "05".
        long long power = 1;
        for (int k = 0; k < i; ++k) {
            power *= 10;
        }
        m_content += static_cast<char>('0' + (fraction / power) % 10);
    }
}

void PdfPaintEngine::appendColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    appendNumber(rgb.red() / 255.0, 3);
    m_content += ' ';
    appendNumber(rgb.green() / 255.0, 3);
    m_content += ' ';
    appendNumber(rgb.blue() / 255.0, 3);
}

// Text shares this colour with filled shapes, because PDF paints glyphs with the fill colour.
void PdfPaintEngine::setFill(const QColor& colour) {
    const QRgb rgb = colour.rgb();
    if (m_graphics.fill == rgb) {
        return;
    }
    m_graphics.fill = rgb;
    appendColour(colour);
    m_content += " rg\n";
}

void PdfPaintEngine::setStroke(const QPen& pen) {
    const QRgb rgb = pen.color().rgb();
    if (m_graphics.stroke != rgb) {
        m_graphics.stroke = rgb;
        appendColour(pen.color());
        m_content += " RG\n";
    }
    double width = pen.widthF();
    if (pen.isCosmetic()) {
        // A cosmetic pen ignores the transform but is at least one device unit wide.
        width = std::max(1.0, width);
    } else {
        // Points are mapped before they are written, so the width has to be scaled too. Doubling
        // both axes gives a determinant of 4 and a factor of 2.
        width *= std::sqrt(std::abs(m_transform.determinant()));
    }
    if (std::abs(width - m_graphics.lineWidth) > 1e-3) {
        m_graphics.lineWidth = width;
        appendNumber(width, 2);
        m_content += " w\n";
    }
    const int cap = capOf(pen.capStyle());
    if (cap != m_graphics.cap) {
        m_graphics.cap = cap;
        m_content += QByteArray::number(cap) + " J\n";
    }
    const int join = joinOf(pen.joinStyle());
    if (join != m_graphics.join) {
        m_graphics.join = join;
        m_content += QByteArray::number(join) + " j\n";
    }
    // An empty array means a solid line. It is compared like the other patterns, so a solid pen
    // after a dashed one turns the dashes off.
    QByteArray dash = "[]";
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen) {
        dash = "[";
        for (const qreal part : pen.dashPattern()) {
            // Qt gives dash lengths in pen widths and PDF wants them in units: a pattern of 4 and
            // 2 with a width of 5 becomes 20 and 10. The lower bound keeps parts from becoming
            // zero.
            dash += QByteArray::number(std::max(0.01, part * std::max(width, 1.0)), 'f', 2) + ' ';
        }
        dash = dash.trimmed() + ']';
    }
    if (dash != m_graphics.dash) {
        m_graphics.dash = dash;
        m_content += dash + " 0 d\n";
    }
}

// Expects a path already mapped to device units; the callers do the mapping. The operator that
// paints or clips must follow, because this just describes the shape.
void PdfPaintEngine::appendPath(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        appendNumber(element.x, 1);
        m_content += ' ';
        appendNumber(element.y, 1);
        if (element.isMoveTo()) {
            m_content += " m\n";
        } else if (element.isLineTo()) {
            m_content += " l\n";
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements, two control points and the end. The
            // operator c takes the three points together, so the next two are consumed here.
            for (int k = 1; k <= 2; ++k) {
                const QPainterPath::Element next = path.elementAt(i + k);
                m_content += ' ';
                appendNumber(next.x, 1);
                m_content += ' ';
                appendNumber(next.y, 1);
            }
            m_content += " c\n";
            i += 2;
        } else {
            m_content += " l\n";
        }
    }
}

void PdfPaintEngine::drawRects(const QRectF* rects, int count) {
    const bool fill = m_brush.style() != Qt::NoBrush && m_brush.color().alpha() > 0;
    const bool stroke = m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0;
    if (count <= 0 || (!fill && !stroke)) {
        return;
    }
    if (!isAxisAligned()) {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            // The untransformed rectangle is handed over, since drawPath() does the mapping
            // itself.
            drawPath(path);
        }
        return;
    }
    // The clip must be settled before a fill is queued, as flushFills() paints under whatever clip
    // is then in force.
    applyClip();
    if (fill && !stroke) {
        // Fills wait to be joined with the next ones (a table's rows).
        for (int i = 0; i < count; ++i) {
            addFill(m_transform.mapRect(rects[i]), m_brush.color().rgb());
        }
        return;
    }
    // What was queued earlier has to be painted first, or it would cover these rectangles.
    flushFills();
    endText();
    if (fill) {
        setFill(m_brush.color());
    }
    if (stroke) {
        setStroke(m_pen);
    }
    for (int i = 0; i < count; ++i) {
        appendRect(m_transform.mapRect(rects[i]));
    }
    m_content += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
}

void PdfPaintEngine::appendRect(const QRectF& r) {
    appendNumber(r.x(), 1);
    m_content += ' ';
    appendNumber(r.y(), 1);
    m_content += ' ';
    appendNumber(r.width(), 1);
    m_content += ' ';
    appendNumber(r.height(), 1);
    m_content += " re\n";
}

void PdfPaintEngine::addFill(const QRectF& rect, QRgb colour) {
    const auto overlaps = [](const QRectF& a, const QRectF& b) {
        const QRectF both = a.intersected(b);
        return both.width() > kSame && both.height() > kSame;
    };
    // Joined with an earlier fill of its colour that it continues, below or to the right, when
    // no fill since then lies under it (painting it earlier then changes nothing).
    for (auto it = m_fills.rbegin(); it != m_fills.rend(); ++it) {
        QRectF& earlier = it->rect;
        if (it->colour == colour) {
            const bool below = std::abs(earlier.left() - rect.left()) <= kSame &&
                               std::abs(earlier.right() - rect.right()) <= kSame &&
                               std::abs(earlier.bottom() - rect.top()) <= kSame;
            const bool right = std::abs(earlier.top() - rect.top()) <= kSame &&
                               std::abs(earlier.bottom() - rect.bottom()) <= kSame &&
                               std::abs(earlier.right() - rect.left()) <= kSame;
            if (below || right) {
                earlier = earlier.united(rect);
                return;
            }
        }
        if (overlaps(earlier, rect)) {
            // Joining a still older fill would paint this rectangle beneath the one it overlaps,
            // so the search stops and it is queued on top.
            break;
        }
    }
    m_fills.push_back({rect, colour});
}

// Paints the waiting fills in the order they were queued. Code that writes other visible content
// calls this first to keep the painting order.
void PdfPaintEngine::flushFills() {
    if (m_fills.empty()) {
        return;
    }
    endText();
    // Neighbours in the list of one colour are filled as one path.
    for (size_t i = 0; i < m_fills.size(); ++i) {
        if (i == 0 || m_fills[i].colour != m_fills[i - 1].colour) {
            setFill(QColor::fromRgb(m_fills[i].colour));
        }
        appendRect(m_fills[i].rect);
        // The operator f is written where the colour changes and at the end, so fills of red, red
        // and blue need two.
        if (i + 1 == m_fills.size() || m_fills[i + 1].colour != m_fills[i].colour) {
            m_content += "f\n";
        }
    }
    m_fills.clear();
}

void PdfPaintEngine::drawLines(const QLineF* lines, int count) {
    if (count <= 0 || m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0) {
        return;
    }
    // The clip comes before the flush: if it changes, applyClip() paints the waiting fills under
    // the old one.
    applyClip();
    flushFills();
    endText();
    setStroke(m_pen);
    // Lines that continue one another are drawn as one (a table's rows share their lines).
    std::vector<Span> across;
    std::vector<Span> down;
    std::vector<QLineF> others;
    // Dashed lines are left as they are, since joining them would move the dashes.
    const bool solid = m_pen.style() == Qt::SolidLine;
    for (int i = 0; i < count; ++i) {
        const QLineF line = m_transform.map(lines[i]);
        // Tested after mapping, so lines turned by 90 degrees are joined as well. The smaller end
        // goes first because merged() expects a span to run upwards.
        if (solid && std::abs(line.y1() - line.y2()) <= kSame) {
            across.push_back(
                {line.y1(), std::min(line.x1(), line.x2()), std::max(line.x1(), line.x2())});
        } else if (solid && std::abs(line.x1() - line.x2()) <= kSame) {
            down.push_back(
                {line.x1(), std::min(line.y1(), line.y2()), std::max(line.y1(), line.y2())});
        } else {
            others.push_back(line);
        }
    }
    const auto segment = [this](double x1, double y1, double x2, double y2) {
        appendNumber(x1, 1);
        m_content += ' ';
        appendNumber(y1, 1);
        m_content += " m ";
        appendNumber(x2, 1);
        m_content += ' ';
        appendNumber(y2, 1);
        m_content += " l\n";
    };
    for (const Span& span : merged(std::move(across))) {
        segment(span.from, span.at, span.to, span.at);
    }
    for (const Span& span : merged(std::move(down))) {
        segment(span.at, span.from, span.at, span.to);
    }
    for (const QLineF& line : others) {
        segment(line.x1(), line.y1(), line.x2(), line.y2());
    }
    // One stroke operator serves the whole batch, as the lines share one pen.
    m_content += "S\n";
}

void PdfPaintEngine::drawPath(const QPainterPath& path) {
    const bool fill = m_brush.style() != Qt::NoBrush && m_brush.color().alpha() > 0;
    const bool stroke = m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0;
    if (path.isEmpty() || (!fill && !stroke)) {
        return;
    }
    applyClip();
    flushFills();
    endText();
    if (fill) {
        setFill(m_brush.color());
    }
    if (stroke) {
        setStroke(m_pen);
    }
    appendPath(m_transform.map(path));
    // The star forms of the operators fill by the even-odd rule and the plain ones by the winding
    // rule. A stroke alone has no fill rule.
    const bool oddEven = path.fillRule() == Qt::OddEvenFill;
    if (fill && stroke) {
        m_content += oddEven ? "B*\n" : "B\n";
    } else if (fill) {
        m_content += oddEven ? "f*\n" : "f\n";
    } else {
        m_content += "S\n";
    }
}

void PdfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    if (count < 2) {
        return;
    }
    QPainterPath path;
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i) {
        path.lineTo(points[i]);
    }
    if (mode == PolylineMode) {
        const QBrush brush = m_brush;
        // An open line must not be filled, and drawPath() decides that by the brush, so the brush
        // is taken away for the call and put back afterwards.
        m_brush = QBrush();
        drawPath(path);
        m_brush = brush;
        return;
    }
    path.closeSubpath();
    // Modes other than odd-even, convex ones included, use the winding rule.
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    drawPath(path);
}

void PdfPaintEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) {
    drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
}

void PdfPaintEngine::drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                               Qt::ImageConversionFlags) {
    // The source rectangle is widened to whole pixels, so a pixel it partly covers is included.
    QImage part = image.copy(source.toAlignedRect());
    if (part.isNull() || target.isEmpty()) {
        return;
    }
    // Transparent parts over white paper.
    QImage flat(part.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, part);
    }
    QByteArray samples;
    samples.reserve(flat.width() * flat.height() * 3);
    for (int y = 0; y < flat.height(); ++y) {
        // Copied row by row because QImage pads rows to a multiple of four bytes: a row 5 pixels
        // wide has 15 bytes of samples in 16, and PDF expects them without the padding.
        samples.append(reinterpret_cast<const char*>(flat.constScanLine(y)), flat.width() * 3);
    }
    const int object = m_writer.reserve();
    // The image goes straight to the file. That is possible in the middle of a page because the
    // page's content is still in memory and its object is not yet begun.
    m_writer.stream(object,
                    " /Type /XObject /Subtype /Image /Width " + QByteArray::number(flat.width()) +
                        " /Height " + QByteArray::number(flat.height()) +
                        " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                    samples, kCompression);
    const auto index = static_cast<qulonglong>(m_imageObjects.size());
    m_imageObjects.push_back(object);
    applyClip();
    flushFills();
    endText();
    // The image's unit square, its first row at the top, onto the target.
    const QTransform place =
        QTransform(target.width(), 0, 0, -target.height(), target.left(), target.bottom()) *
        m_transform;
    // The q and Q around the image confine its matrix and bring the state back, so the record in
    // m_graphics stays right.
    m_content += "q ";
    for (const double v : {place.m11(), place.m12(), place.m21(), place.m22()}) {
        appendNumber(v, 4);
        m_content += ' ';
    }
    appendNumber(place.dx(), 2);
    m_content += ' ';
    appendNumber(place.dy(), 2);
    m_content += " cm /Im" + QByteArray::number(index) + " Do Q\n";
}

int PdfPaintEngine::faceOf(const QRawFont& font) {
    // Raw fonts already met are compared first, which saves building the key from the font's
    // tables. One face can have several entries here, such as one per size, with the same index.
    for (const auto& [seen, index] : m_rawFonts) {
        if (seen == font) {
            return index;
        }
    }
    const int index = faceOfTables(font);
    m_rawFonts.emplace_back(font, index);
    return index;
}

int PdfPaintEngine::faceOfTables(const QRawFont& font) {
    // The size is left out of the key so that one embedded file serves the face at different
    // sizes. The head table helps to tell apart files that share their names.
    const QByteArray key = font.familyName().toUtf8() + '|' + font.styleName().toUtf8() + '|' +
                           font.fontTable("head").toHex();
    const auto found = m_faceIndex.constFind(key);
    if (found != m_faceIndex.constEnd()) {
        return *found;
    }
    const int index = static_cast<int>(m_faces.size());
    // The object number is reserved now, while the font itself is written in end() once its glyphs
    // are known.
    m_faces.push_back(std::make_unique<PdfEmbeddedFont>(font, m_writer.reserve()));
    m_faceIndex.insert(key, index);
    return index;
}

// Returns the glyph runs of a text, laid out once per font and text. The reference points into the
// cache and may not outlive the next call, which can empty it.
const std::vector<PdfPaintEngine::Run>& PdfPaintEngine::layoutOf(const QFont& font,
                                                                 const QString& text) {
    // Consecutive texts often share a font, so the last one is tried before the search.
    if (m_lastFont < 0 || !(m_fonts[static_cast<size_t>(m_lastFont)] == font)) {
        const auto found = std::find(m_fonts.begin(), m_fonts.end(), font);
        // For a new font this is the size of the list, which is the index it gets from the push
        // below.
        m_lastFont = static_cast<int>(found - m_fonts.begin());
        if (found == m_fonts.end()) {
            m_fonts.push_back(font);
            m_layouts.emplace_back();
        }
    }
    auto& layouts = m_layouts[static_cast<size_t>(m_lastFont)];
    const auto cached = layouts.constFind(text);
    if (cached != layouts.constEnd()) {
        return *cached;
    }
    // Dropping layouts loses no glyphs for the embedded fonts, because the marks made by use() are
    // held by the faces. For the same reason a cached text need not mark its glyphs again.
    if (m_layoutsKept >= kLayoutsKept) {
        for (auto& kept : m_layouts) {
            kept.clear();
        }
        m_layoutsKept = 0;
    }
    ++m_layoutsKept;
    // Laid out as QPainter lays it out on this device: the same faces (fallbacks included),
    // glyphs and places.
    QTextLayout layout(text, font, m_device);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // More columns than the text has characters keep it on one line, so a single createLine()
        // is enough.
        line.setNumColumns(static_cast<int>(text.size()) + 1);
    }
    layout.endLayout();
    std::vector<Run> runs;
    if (line.isValid()) {
        const double baseline = line.ascent();
        // One run for each stretch drawn with a single face; a text with characters from a
        // fallback font gives several.
        for (const QGlyphRun& glyphRun : line.glyphRuns()) {
            const QRawFont rawFont = glyphRun.rawFont();
            const QList<quint32> glyphs = glyphRun.glyphIndexes();
            const QList<QPointF> positions = glyphRun.positions();
            if (glyphs.isEmpty()) {
                continue;
            }
            Run run;
            run.face = faceOf(rawFont);
            run.size = rawFont.pixelSize();
            // Stored relative to the baseline, because the painter gives a text's origin on the
            // baseline while the layout counts from the line's top.
            run.y = positions.first().y() - baseline;
            PdfEmbeddedFont& face = *m_faces[static_cast<size_t>(run.face)];
            // The characters each glyph stands for, from the face's own character map: one
            // glyph per character, a character outside the BMP being two UTF-16 units.
            const QList<quint32> nominal = rawFont.glyphIndexesForString(text);
            QList<qsizetype> starts;
            for (qsizetype at = 0; at < text.size();) {
                starts << at;
                at += text.at(at).isHighSurrogate() && at + 1 < text.size() &&
                              text.at(at + 1).isLowSurrogate()
                          ? 2
                          : 1;
            }
            // The closing entry gives the last character an end. For "A" followed by a character
            // outside the BMP, the starts are 0, 1 and 3, so the second glyph stands for units 1
            // and 2.
            starts << text.size();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const quint32 glyph = glyphs[i];
                run.glyphs.push_back(static_cast<quint16>(glyph));
                run.x.push_back(positions[i].x());
                // Looks up the glyph id, not the position, as the layout may reorder or combine
                // glyphs. A glyph made by shaping is not found and is marked without a text.
                const qsizetype at = nominal.indexOf(glyph);
                face.use(glyph, at >= 0 && at + 1 < starts.size()
                                    ? QStringView(text).mid(starts[at], starts[at + 1] - starts[at])
                                    : QStringView());
            }
            runs.push_back(std::move(run));
        }
    }
    return *layouts.insert(text, std::move(runs));
}

void PdfPaintEngine::drawTextItem(const QPointF& origin, const QTextItem& item) {
    if (m_pen.style() == Qt::NoPen || m_pen.color().alpha() == 0 || item.text().isEmpty()) {
        return;
    }
    const QFont font = item.font();
    const std::vector<Run>& runs = layoutOf(font, item.text());
    applyClip();
    // The text object is left open here, so that texts drawn one after another share it;
    // flushFills() closes it just when fills are waiting.
    flushFills();
    for (const Run& run : runs) {
        PdfEmbeddedFont& face = *m_faces[static_cast<size_t>(run.face)];
        if (!face.isEmbeddable()) {
            // Such a face has no font resource to name, so the flag records it and the rest of the
            // item is left out.
            m_unsupported = true;
            return;
        }
        beginText();
        setFill(m_pen.color());
        // Bold or italic that Qt made up for a face without that style.
        const bool bold = font.weight() >= QFont::DemiBold && face.weight() < 600;
        const bool slanted = font.style() != QFont::StyleNormal && !face.isItalic();
        // The font outlasts the end of a text object in PDF, so it is written again just when it
        // changes or the record was reset.
        if (run.face != m_graphics.face || std::abs(run.size - m_graphics.size) > 1e-4) {
            m_graphics.face = run.face;
            m_graphics.size = run.size;
            m_content += "/F" + QByteArray::number(run.face) + ' ';
            appendNumber(run.size, 3);
            m_content += " Tf\n";
        }
        // Text space: y going up, then the painter's transform.
        const QPointF start = m_transform.map(origin + QPointF(run.x.front(), run.y));
        // The page matrix turns y downwards, so it is turned back here or the glyphs would stand
        // on their heads. With the slant, a point 10 units above the baseline moves 3 to the
        // right.
        const QTransform linear = QTransform(1, 0, slanted ? kSyntheticSlant : 0, -1, 0, 0) *
                                  QTransform(m_transform.m11(), m_transform.m12(),
                                             m_transform.m21(), m_transform.m22(), 0, 0);
        // A relative move works just within the same matrix. The invertibility test allows the
        // division below and also rules out the zero matrix that beginText() sets.
        const bool sameLinear = m_lineMatrix.m11() == linear.m11() &&
                                m_lineMatrix.m12() == linear.m12() &&
                                m_lineMatrix.m21() == linear.m21() &&
                                m_lineMatrix.m22() == linear.m22() && linear.isInvertible();
        if (sameLinear) {
            // A move from where the last text started, in text space; the place written is kept
            // so that rounding does not add up over a page.
            const QPointF move =
                linear.inverted().map(start - QPointF(m_lineMatrix.dx(), m_lineMatrix.dy()));
            // Rounded just as it is written, so the kept place is the reader's: a move of 12.346
            // is written and counted as 12.35, and the next move makes up the 0.004.
            const double tx = std::round(move.x() * 100) / 100;
            const double ty = std::round(move.y() * 100) / 100;
            appendNumber(tx, 2);
            m_content += ' ';
            appendNumber(ty, 2);
            m_content += " Td ";
            const QPointF moved = linear.map(QPointF(tx, ty));
            m_lineMatrix = QTransform(linear.m11(), linear.m12(), linear.m21(), linear.m22(),
                                      m_lineMatrix.dx() + moved.x(), m_lineMatrix.dy() + moved.y());
        } else {
            for (const double v : {linear.m11(), linear.m12(), linear.m21(), linear.m22()}) {
                appendNumber(v, 5);
                m_content += ' ';
            }
            appendNumber(start.x(), 2);
            m_content += ' ';
            appendNumber(start.y(), 2);
            m_content += " Tm ";
            m_lineMatrix =
                QTransform(linear.m11(), linear.m12(), linear.m21(), linear.m22(),
                           std::round(start.x() * 100) / 100, std::round(start.y() * 100) / 100);
        }
        // The glyphs at the widths the font gives them; where the layout places one elsewhere
        // (kerning), the difference in thousandths of the size.
        QByteArray shown = "(";
        bool adjusted = false;
        double pen = 0;  // where the PDF puts the next glyph, from the run's start
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            const double wanted = run.x[i] - run.x.front();
            // At size 20, a glyph wanted at 10.5 when the pen stands at 10 is off by 25
            // thousandths. The guard avoids a division by zero for a font without size.
            const double off = run.size > 0 ? (wanted - pen) / run.size * 1000 : 0;
            if (std::abs(off) >= 1) {
                const double units = std::round(off);
                // A number between strings is subtracted from the position, so it is negated:
                // moving right by 25 is written as -25.
                shown += ") " + QByteArray::number(-units, 'f', 0) + " (";
                pen += units * run.size / 1000;
                adjusted = true;
            }
            appendGlyph(shown, run.glyphs[i]);
            // Advances by the whole-number widths written in the font's /W table, the ones a
            // reader uses, so that the pen here and in the reader stay together.
            pen += face.width(run.glyphs[i]) * run.size / 1000;
        }
        shown += ')';
        const QByteArray show = adjusted ? '[' + shown + "]TJ\n" : shown + "Tj\n";
        m_content += show;
        if (bold) {
            // Struck twice, half a line's width apart, as Qt draws a made-up bold.
            const double offset = std::round(QFontMetricsF(font, m_device).lineWidth() * 50) / 100;
            appendNumber(offset, 2);
            // Marked as no text of its own, so that readers copy the text once.
            m_content += " 0 Td /Span << /ActualText () >> BDC " + show + "EMC\n";
            const QPointF moved = linear.map(QPointF(offset, 0));
            // The move for the second strike also shifted the start of the line, so it is added
            // here; the next relative move would otherwise be off by it.
            m_lineMatrix = QTransform(linear.m11(), linear.m12(), linear.m21(), linear.m22(),
                                      m_lineMatrix.dx() + moved.x(), m_lineMatrix.dy() + moved.y());
        }
    }
    if (font.underline() || font.strikeOut() || font.overline()) {
        // Decorations as Qt draws them: bars of the font's line width across the item.
        const QFontMetricsF metrics(font, m_device);
        // The bar is at least a twentieth of the pixel size thick: 3 units for a size of 60.
        const double thickness = std::max(metrics.lineWidth(), font.pixelSize() / 20.0);
        std::vector<double> offsets;
        if (font.underline()) {
            offsets.push_back(metrics.underlinePos());
        }
        if (font.strikeOut()) {
            // Qt measures this position upwards from the baseline while y grows downwards here,
            // hence the minus sign; the same holds for the overline.
            offsets.push_back(-metrics.strikeOutPos());
        }
        if (font.overline()) {
            offsets.push_back(-metrics.overlinePos());
        }
        const QBrush brush = m_brush;
        const QPen pen = m_pen;
        // The bars go through drawRects(), which reads these members, so they are swapped for a
        // plain fill in the text's colour and restored afterwards.
        m_brush = QBrush(pen.color());
        m_pen = QPen(Qt::NoPen);
        for (const double offset : offsets) {
            const QRectF bar(origin.x(), origin.y() + offset - thickness / 2, item.width(),
                             thickness);
            drawRects(&bar, 1);
        }
        m_brush = brush;
        m_pen = pen;
    }
}
