#pragma once

#include <QString>

#include <memory>

class QPrintPreviewDialog;
class QWidget;
class ReportTable;

// The print preview of a report table: the platform's preview window with the caption "打印预览"
// (pages, zoom, printing with the printer dialog), painted by the one report renderer, with an
// extra tool "保存为PDF" that writes the same pages to a PDF file.
class ReportPreview {
public:
    // Opens the preview as a window of its own (not modal); it deletes itself when closed. The
    // table lives as long as the preview.
    static QPrintPreviewDialog* open(std::shared_ptr<const ReportTable> table, QWidget* parent);

    // Writes the table's pages to a PDF file; false when the file could not be written.
    static bool writePdf(const ReportTable& table, const QString& path);

    static inline const QString kTitle = QStringLiteral("打印预览");
    static inline const QString kSavePdfText = QStringLiteral("保存为PDF");
};
