/*
 * Shows a report table in Qt's print preview and writes the same pages to a PDF file. Both ways
 * end in ReportRenderer::paintAll, which sets the paper and scales to the device, so the layout
 * does not depend on the target. The preview's connections keep the table and renderer alive,
 * while the printer is deleted by hand once the dialog is gone.
 */
#include "ui/print/ReportPreview.h"

#include <QAction>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include "core/print/ReportTable.h"
#include "ui/export/FileDialogs.h"
#include "ui/print/ReportRenderer.h"

namespace {

const QString kPdfFilter = QStringLiteral("PDF文件 (*.pdf)");

}  // namespace

QPrintPreviewDialog* ReportPreview::open(std::shared_ptr<const ReportTable> table,
                                         QWidget* parent) {
    // The printer and the renderer live as long as the preview.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setFullPage(true);
    auto renderer = std::make_shared<ReportRenderer>(*table);
    // Set before the dialog is built, so that it starts with the table's paper and orientation.
    printer->setPageLayout(renderer->pageLayout());

    auto* preview = new QPrintPreviewDialog(printer, parent, Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(kTitle);
    preview->setWindowModality(Qt::NonModal);
    // The renderer holds only a reference to the table, so the shared table is captured beside it.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [renderer, table](QPrinter* device) {
                         device->setFullPage(true);
                         renderer->paintAll(*device);
                     });
    // The dialog does not own a printer passed to it. QObject's destructor emits destroyed, after
    // the dialog's own destructor has run.
    QObject::connect(preview, &QObject::destroyed, [printer] { delete printer; });

    if (auto* toolBar = preview->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QAction* savePdf = toolBar->addAction(kSavePdfText);
        savePdf->setObjectName(QStringLiteral("savePdfAction"));
        QObject::connect(savePdf, &QAction::triggered, preview, [preview, table] {
            const QString path = FileDialogs::current().saveFileName(
                preview, {.title = kSavePdfText,
                          .filters = {kPdfFilter},
                          .initialPath = QString(),
                          .defaultSuffix = QStringLiteral("pdf")});
            if (!path.isEmpty()) {
                writePdf(*table, path);
            }
        });
    }
    preview->show();
    return preview;
}

bool ReportPreview::writePdf(const ReportTable& table, const QString& path) {
    QPdfWriter writer(path);
    // paintAll derives its scale from this, here 600 / 25.4 or about 23.6 dots per mm, so it comes
    // first.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Orlwen记账本"));
    return ReportRenderer(table).paintAll(writer);
}
