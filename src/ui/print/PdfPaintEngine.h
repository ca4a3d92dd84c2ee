#pragma once

#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <memory>
#include <utility>
#include <vector>

#include "ui/print/PdfObjectWriter.h"

class PdfEmbeddedFont;
class QIODevice;

// A paint engine that writes what QPainter draws as the pages of a PDF file: compressed content
// streams in which texts are strings of glyph ids of the faces Qt lays them out in (each face
// embedded once, cut down to the glyphs used), and rectangles, lines, paths, clips, colours and
// images as PDF operators. Pages start with newPage(); end() writes the fonts and the rest.
//
// Faces without TrueType outlines are not embedded: isUnsupported() then tells the caller to
// write the document another way.
class PdfPaintEngine : public QPaintEngine {
public:
    // Pages of `pagePoints` (1/72 inch), painted at `resolution` device units an inch.
    PdfPaintEngine(QIODevice* device, QSizeF pagePoints, int resolution);
    ~PdfPaintEngine() override;

    void setTitle(const QString& title) { m_title = title; }
    void setCreator(const QString& creator) { m_creator = creator; }
    // Ends the page being painted and starts the next one.
    bool newPage();
    // Whether a write failed.
    bool hasFailed() const { return !m_writer.ok(); }
    bool isUnsupported() const { return m_unsupported; }

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& changed) override;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& origin, const QTextItem& item) override;
    Type type() const override { return QPaintEngine::User; }

    // Content streams are compressed at this zlib level: most of the gain of the highest for
    // a fraction of its time.
    static constexpr int kCompression = 6;

private:
    // A text's glyphs in one face, as Qt lays them out.
    struct Run {
        int face = 0;
        double size = 0;  // pixels of the layout, units of the painter
        double y = 0;     // from the baseline of the text item
        std::vector<quint16> glyphs;
        std::vector<double> x;  // each glyph's place from the text item's start
    };
    struct Clip {
        bool on = false;
        bool isRect = false;
        QRectF rect;        // device units, when isRect
        QPainterPath path;  // device units
        bool operator==(const Clip& other) const;
    };
    // What the content stream has in force: PDF's defaults after each "q".
    struct Graphics {
        QRgb fill = 0xff000000;
        QRgb stroke = 0xff000000;
        double lineWidth = 1;
        int cap = 0;
        int join = 0;
        QByteArray dash = "[]";
        int face = -1;
        double size = -1;
    };

    const std::vector<Run>& layoutOf(const QFont& font, const QString& text);
    int faceOf(const QRawFont& font);
    // The face of a font at any size and style: its tables tell.
    int faceOfTables(const QRawFont& font);
    void startPage();
    void finishPage();
    void applyClip();
    void setClip(Qt::ClipOperation operation, const Clip& clip);
    void beginText();
    void endText();
    void setFill(const QColor& colour);
    void setStroke(const QPen& pen);
    void appendPath(const QPainterPath& devicePath);
    void appendRect(const QRectF& deviceRect);
    void addFill(const QRectF& deviceRect, QRgb colour);
    void flushFills();
    void appendNumber(double value, int decimals);
    void appendColour(const QColor& colour);
    bool isAxisAligned() const;

    PdfObjectWriter m_writer;
    QSizeF m_pagePoints;
    int m_resolution;
    QPaintDevice* m_device = nullptr;
    QString m_title;
    QString m_creator;
    bool m_unsupported = false;
    bool m_pageOpen = false;

    // The painter's state.
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    bool m_clipEnabled = false;
    Clip m_clip;         // the painter's clip, in device units
    Clip m_clipWritten;  // the clip the content stream has in force

    // The page being written.
    QByteArray m_content;
    Graphics m_graphics;
    bool m_inText = false;
    struct Fill {
        QRectF rect;  // device units
        QRgb colour;
    };
    std::vector<Fill> m_fills;  // not written yet
    QTransform m_lineMatrix;    // the text matrix where the last text started
    std::vector<int> m_pageObjects;

    // Fonts: each QFont seen, the layouts of its texts, the faces the layouts use.
    std::vector<QFont> m_fonts;
    int m_lastFont = -1;
    std::vector<QHash<QString, std::vector<Run>>> m_layouts;
    int m_layoutsKept = 0;
    std::vector<std::unique_ptr<PdfEmbeddedFont>> m_faces;
    QHash<QByteArray, int> m_faceIndex;
    std::vector<std::pair<QRawFont, int>> m_rawFonts;
    std::vector<int> m_imageObjects;
};
