#include <QAction>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "PrintChecks.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedPrompter.h"
#include "core/print/ReportTable.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRenderer.h"

namespace {

// The report template with n records of three columns under a title, the column titles in the
// fourth header row, framed with all inner lines.
std::shared_ptr<ReportTable> records(int n, int rowsPerPage, int pageNumberPosition) {
    auto table = std::make_shared<ReportTable>();
    table->loadTemplate(ReportTable::Template::Report);
    table->insertColumns(2, 1);
    table->mergeCells({1, 1, 1, 3});
    table->setText(1, 1, QStringLiteral("家庭账本收支明细"));
    table->setFontSize({1, 1, 1, 3}, 80);
    table->setFontAttributes({1, 1, 1, 3}, ReportTable::Bold);
    table->setRowHeight(1, 1, 240);
    table->setText(4, 1, QStringLiteral("时间"));
    table->setText(4, 2, QStringLiteral("收支类别"));
    table->setText(4, 3, QStringLiteral("收入"));
    table->appendRows(n);
    for (int j = 1; j <= n; ++j) {
        table->setText(j + 4, 1, QStringLiteral("2024-05-%1").arg(j % 28 + 1, 2, 10, QChar('0')));
        table->setText(j + 4, 2, j % 2 ? QStringLiteral("餐饮") : QStringLiteral("工资"));
        table->setText(j + 4, 3, QString::number(j * 12.5));
    }
    table->setRowHeight(5, n, 60);
    table->addLines({4, 1, n + 1, 3}, ReportTable::AllLines);
    table->setBackColor({4, 1, 1, 3}, ReportTable::rgb(222, 223, 206));
    table->setHeaderRowCount(4);
    PrintSettings settings;
    settings.rowsPerPage = rowsPerPage;
    settings.pageNumberPosition = pageNumberPosition;
    settings.marginLeft = settings.marginTop = settings.marginRight = settings.marginBottom = 180;
    table->setPrintSettings(settings);
    return table;
}

}  // namespace

// The report renderer through PDF files: the pages, their header rows and page numbers as a PDF
// reader finds them, and the preview window that uses the same renderer.
class ReportRendererTest : public QObject {
    Q_OBJECT
private slots:
    void pagesCarryHeadersAndPageNumbers() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        const auto table = records(21, 10, 5);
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
        const auto plain = records(21, 0, 0);
        QVERIFY(ReportPreview::writePdf(*plain, path));
        QCOMPARE(pdfPages(path), 1);
        QVERIFY(!pdfText(path).contains(QStringLiteral("第 1 页")));

        // A page as a picture, to look at when asked for.
        const QString shots = qEnvironmentVariable("ORLWEN_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QVERIFY(ReportPreview::writePdf(*records(40, 0, 5), path));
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
        QPointer<ReportPreview> preview = ReportPreview::open(records(21, 10, 5), prompter, nullptr);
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
        preview->close();
        QTRY_VERIFY(preview.isNull());  // it deletes itself
    }
};

QTEST_MAIN(ReportRendererTest)
#include "ReportRendererTest.moc"
