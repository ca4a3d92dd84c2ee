#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "PrintChecks.h"
#include "ReportSamples.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedPrompter.h"
#include "core/print/ReportTable.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRenderer.h"

// The report renderer through PDF files: the pages, their header rows and page numbers as a PDF
// reader finds them, and the preview window that uses the same renderer.
class ReportRendererTest : public QObject {
    Q_OBJECT
private slots:
    void pagesCarryHeadersAndPageNumbers() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        const auto table = sampleReport(21, 10, 5);
        QVERIFY(ReportPreview::writePdf(*table, path));
        QCOMPARE(pdfPages(path), 3);
        const QString text = pdfText(path);
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("家庭账本收支明细")), qPrintable(pages[i]));
            QVERIFY(pages[i].contains(QStringLiteral("收支类别")));
            QVERIFY(pages[i].contains(QStringLiteral("第 %1 页").arg(i + 1)));
        }
        QVERIFY(pages[0].contains(QStringLiteral("125")));     // record 10
        QVERIFY(!pages[0].contains(QStringLiteral("137.5")));  // record 11, on page 2
        QVERIFY(pages[2].contains(QStringLiteral("262.5")));   // record 21 alone on page 3

        // Without a page-number position no numbers are printed; without rows per page the
        // 21 records fit on one A4 page.
        const auto plain = sampleReport(21, 0, 0);
        QVERIFY(ReportPreview::writePdf(*plain, path));
        QCOMPARE(pdfPages(path), 1);
        QVERIFY(!pdfText(path).contains(QStringLiteral("第 1 页")));

        // A page as a picture, to look at when asked for.
        const QString shots = qEnvironmentVariable("ORLWEN_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QVERIFY(ReportPreview::writePdf(*sampleReport(40, 0, 5), path));
            runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                     QStringLiteral("1"), path, shots + QStringLiteral("/report-page")});
        }
    }

    // The preview: its caption, pages from the same renderer, and "保存为PDF" writing them.
    void previewSavesThePagesAsPdf() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("保存.pdf"));
        ScriptedFileDialogs dialogs;
        dialogs.queuePath(path);
        ScriptedPrompter prompter;
        QPointer<ReportPreview> preview =
            ReportPreview::open(sampleReport(21, 10, 5), prompter, nullptr);
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
        QVERIFY(!preview->isModal());
        auto* save = preview->findChild<QAction*>(QStringLiteral("savePdfAction"));
        QVERIFY(save != nullptr);
        QCOMPARE(save->text(), QStringLiteral("保存为PDF"));
        QSignalSpy ended(preview.data(), &ReportPreview::pdfSaveEnded);
        save->trigger();
        QCOMPARE(dialogs.requests.size(), 1);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(pdfPages(path), 3);
        // Written on a worker, with the fonts of the window thread's pages.
        const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        QVERIFY2(pages[2].contains(QStringLiteral("家庭账本收支明细")), qPrintable(pages[2]));
        QVERIFY(pages[2].contains(QStringLiteral("第 3 页")));
        preview->close();
        QTRY_VERIFY(preview.isNull());  // it deletes itself
    }
};

QTEST_MAIN(ReportRendererTest)
#include "ReportRendererTest.moc"
