#pragma once

#include <QPageLayout>
#include <QPaintDevice>
#include <QString>

#include <memory>

class PdfPaintEngine;
class QIODevice;

// A PDF document to paint pages on with QPainter, written to a device as it is painted: pages of
// one size and orientation, at `resolution` units an inch (as QPdfWriter's resolution), with the
// document's title and creator. QPainter::begin() starts the first page, newPage() the next ones,
// QPainter::end() finishes the file.
class PdfReportDocument : public QPaintDevice {
public:
    PdfReportDocument(QIODevice* device, const QPageLayout& layout, int resolution);
    ~PdfReportDocument() override;

    void setTitle(const QString& title);
    void setCreator(const QString& creator);
    bool newPage();
    // Whether a write to the device failed.
    bool hasFailed() const;
    // Whether a text used a face this writer cannot embed (one without TrueType outlines).
    bool isUnsupported() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_points;
    int m_resolution;
    std::unique_ptr<PdfPaintEngine> m_engine;
};
