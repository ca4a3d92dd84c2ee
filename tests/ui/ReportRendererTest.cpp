#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "PrintChecks.h"
#include "ReportSamples.h"
#include "ScriptedPrompter.h"
#include "core/print/FreePrintLayout.h"
#include "core/print/PrintSource.h"
#include "core/print/ReportBuilder.h"
#include "core/print/ReportTable.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRenderer.h"

namespace {

// The sample report's first record cell (row 5, column 1) painted yellow with blue text, so a
// rendered page shows where the cell is and where its text went.
constexpr ReportTable::Rgb kCellColour = ReportTable::rgb(255, 255, 0);
constexpr ReportTable::Rgb kTextColour = ReportTable::rgb(0, 0, 255);

struct Ink {
    QRect cell;  // the yellow pixels' bounds
    QRect text;  // the blue pixels' bounds
};

// Page 1 at one pixel per tenth of a millimetre: painted on an image, or written as a PDF file
// and rendered by poppler (without smoothing, so that the colours stay pure).
QImage renderedPage(const ReportTable& table, bool throughPdf) {
    const ReportRenderer renderer(table);
    if (throughPdf) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cell.pdf"));
        if (!ReportPreview::writePdf(table, path)) {
            return QImage();
        }
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
                 QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
                 QStringLiteral("no"), QStringLiteral("-singlefile"), path,
                 dir.filePath(QStringLiteral("cell"))});
        return QImage(dir.filePath(QStringLiteral("cell.png")))
            .convertToFormat(QImage::Format_RGB32);
    }
    const QSizeF paper = renderer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    QImage image((paper * 10).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.paintPage(painter, 0, 10.0);
    painter.end();
    return image;
}

// Finds the cell and its text on page 1.
Ink renderedCell(const ReportTable& table, bool throughPdf) {
    const QImage image = renderedPage(table, throughPdf);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (pixel == qRgb(255, 255, 0)) {
                ink.cell |= QRect(x, y, 1, 1);
            } else if (qBlue(pixel) - qRed(pixel) > 40) {
                ink.text |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Text of a month: the last record's time and each amount column's exact sum.
QString centsText(qint64 cents) {
    QString text = QString::number(cents / 100) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

// Writes a table as PDF and, when pictures are asked for, every page as PNG.
QString writeMonth(const ReportTable& table, const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name + QStringLiteral(".pdf"));
    if (!ReportPreview::writePdf(table, path)) {
        return QString();
    }
    const QString shots = qEnvironmentVariable("ORLWEN_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QFile::remove(shots + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        QFile::copy(path, shots + QLatin1Char('/') + name + QStringLiteral(".pdf"));
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), path,
                 shots + QLatin1Char('/') + name});
    }
    return path;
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

    // A text is drawn inside its cell, about 1 mm from its lines: on one line at a smaller size
    // where 60 % of its size is enough, wrapped within the cell below that.
    void textStaysInsideItsCell_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("time shrunk to one line")
            << QStringLiteral("2026-12-31 20:00:00") << 265 << 60 << 35
            << int(ReportTable::MiddleLeft) << true;
        QTest::newRow("amount at the right") << QStringLiteral("16038.25") << 231 << 60 << 35
                                             << int(ReportTable::MiddleRight) << true;
        QTest::newRow("fits as it is")
            << QStringLiteral("餐饮") << 265 << 60 << 35 << int(ReportTable::MiddleCentre) << true;
        QTest::newRow("remark wrapped")
            << QStringLiteral("感冒去社区医院看病拿药，医保报销一部分后自付") << 265 << 100 << 35
            << int(ReportTable::TopLeft) << false;
        QTest::newRow("too long even wrapped")
            << QStringLiteral("给孩子买冬季校服和两双运动鞋，商场打八折，又买了书包和文具") << 200
            << 60 << 40 << int(ReportTable::MiddleLeft) << false;
    }
    void textStaysInsideItsCell() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, size);
        QFETCH(int, alignment);
        QFETCH(bool, oneLine);
        const auto table = sampleReport(2, 0, 0);
        const ReportTable::Range cell{5, 1, 1, 1};
        table->setText(5, 1, text);
        table->setColumnWidth(1, 1, width);
        table->setRowHeight(5, 1, height);
        table->setFontSize(cell, size);
        table->setAlignment(cell, alignment);
        table->setBackColor(cell, kCellColour);
        table->setTextColor(cell, kTextColour);
        // On the screen's painter and on paper (the PDF file as a reader shows it).
        for (const bool throughPdf : {false, true}) {
            const QString way = throughPdf ? QStringLiteral("PDF: ") : QStringLiteral("painted: ");
            const Ink ink = renderedCell(*table, throughPdf);
            QVERIFY(!ink.text.isEmpty());
            // The yellow shows the cell less its one-pixel lines.
            QVERIFY2(
                ink.cell.width() >= width - 2 && ink.cell.height() >= height - 2,
                qPrintable(way +
                           QStringLiteral("%1x%2").arg(ink.cell.width()).arg(ink.cell.height())));
            QVERIFY2(ink.cell.contains(ink.text),
                     qPrintable(way + QStringLiteral("text %1,%2 %3x%4 outside cell %5,%6 %7x%8")
                                          .arg(ink.text.x())
                                          .arg(ink.text.y())
                                          .arg(ink.text.width())
                                          .arg(ink.text.height())
                                          .arg(ink.cell.x())
                                          .arg(ink.cell.y())
                                          .arg(ink.cell.width())
                                          .arg(ink.cell.height())));
            // About 1 mm (10 px) from the side lines, less a glyph's own bearing.
            QVERIFY2(ink.text.left() - ink.cell.left() >= 8,
                     qPrintable(way + QString::number(ink.text.left() - ink.cell.left())));
            QVERIFY2(ink.cell.right() - ink.text.right() >= 8,
                     qPrintable(way + QString::number(ink.cell.right() - ink.text.right())));
            if (oneLine) {
                // One line of characters at most `size` high; two lines would be over 1.5 times.
                QVERIFY2(ink.text.height() <= size,
                         qPrintable(way + QString::number(ink.text.height())));
            }
        }
    }

    // A realistic month in the free print (行高 60, 字体大小 35) and the multi-function print
    // (statistics, serial column, every line, built-in colours): times stay on one line and
    // the statistics row sums to the cent.
    void aMonthPrintsItsTimesAndSums() {
        QTemporaryDir dir;
        const PrintSource month = sampleMonthForFreePrint();
        FreePrintRequest freeRequest;
        freeRequest.columns = {0, 1, 2, 3, 4, 5, 6};
        freeRequest.title = QStringLiteral("2026年12月收支明细");
        freeRequest.titleFont = QStringLiteral("黑体,22");
        freeRequest.paper = 2;
        freeRequest.orientation = 1;
        freeRequest.rowHeight = QStringLiteral("60");
        freeRequest.lineStyle = 1;
        freeRequest.fontSize = QStringLiteral("35");
        const FreePrintTable freePrint = buildFreePrintTable(month, freeRequest);
        QVERIFY(freePrint.table);
        const QString freePath = writeMonth(*freePrint.table, dir, QStringLiteral("free-print"));
        QVERIFY(!freePath.isEmpty());
        const QStringList freeLines = pdfText(freePath).split(QLatin1Char('\n'));
        QVERIFY2(freeLines.filter(QStringLiteral("2026-12-31 20:00:00")).size() == 1,
                 qPrintable(freeLines.join(QLatin1Char('|'))));

        ReportRequest request;
        request.title = QStringLiteral("2026年12月家庭收支");
        request.dateLine = QStringLiteral("打印日期：2027年1月4日");
        request.columns = {1, 2, 3, 4, 5, 6, 7};
        request.serialColumn = true;
        request.lineStyle = 1;
        request.totals = ReportRequest::Totals::Statistics;
        request.statisticsColumns = {QStringLiteral("收入"), QStringLiteral("支出")};
        request.pageNumberPosition = 5;
        request.colourScheme = ReportRequest::Colours::BuiltIn;
        request.colours[0] = ReportRequest::kBuiltInTitle;
        request.colours[1] = request.colours[2] = ReportRequest::kBuiltInRows;
        request.remark = QStringLiteral("本月收入以工资为主，支出中房租和子女教育占大头。");
        const ReportSource source = sampleMonthForReport();
        const std::optional<ReportTable> report = ReportBuilder::buildReportTable(source, request);
        QVERIFY(report);
        const QString reportPath = writeMonth(*report, dir, QStringLiteral("report"));
        QVERIFY(!reportPath.isEmpty());
        qint64 income = 0;
        qint64 expense = 0;
        for (const QStringList& row : source.rows) {
            income += qRound64(row[3].toDouble() * 100);
            expense += qRound64(row[4].toDouble() * 100);
        }
        const QString text = pdfText(reportPath);
        QVERIFY2(
            text.split(QLatin1Char('\n')).filter(QStringLiteral("2026-12-31 20:00:00")).size() == 1,
            qPrintable(text));
        QVERIFY2(text.contains(centsText(income)), qPrintable(centsText(income)));
        QVERIFY2(text.contains(centsText(expense)), qPrintable(centsText(expense)));
    }

    // The preview: its caption, pages from the same renderer, and "保存为PDF" writing them.
    void previewSavesThePagesAsPdf() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("保存.pdf"));
        ScriptedPrompter prompter;
        prompter.queueSaveFile(path);
        QPointer<ReportPreview> preview =
            ReportPreview::open(sampleReport(21, 10, 5), prompter, nullptr);
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
        QVERIFY(!preview->isModal());
        auto* save = preview->findChild<QAction*>(QStringLiteral("savePdfAction"));
        QVERIFY(save != nullptr);
        QCOMPARE(save->text(), QStringLiteral("保存为PDF"));
        QSignalSpy ended(preview.data(), &ReportPreview::pdfSaveEnded);
        const QStringList& opened = prompter.opened;
        prompter.queueAnswer(QMessageBox::Yes);
        save->trigger();
        // The dialog starts in the documents folder (none saved to yet) with the title as name.
        QCOMPARE(prompter.asked.size(), 1);
        QCOMPARE(prompter.asked[0].title, QStringLiteral("保存为PDF"));
        QCOMPARE(prompter.asked[0].filters, QStringList{QStringLiteral("PDF文件 (*.pdf)")});
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(prompter.asked[0].start, QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                              .filePath(QStringLiteral("家庭账本收支明细.pdf")));
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        // Told where, and the folder opened on request.
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown[0].title, QStringLiteral("Orlwen恭喜您："));
        QCOMPARE(prompter.lastText(),
                 QStringLiteral("已保存到 %1\n\n是否打开所在的文件夹？").arg(path));
        QCOMPARE(opened, QStringList{dir.path()});
        QCOMPARE(pdfInfo(path, QStringLiteral("Title")), QStringLiteral("家庭账本收支明细"));
        QCOMPARE(pdfPages(path), 3);
        // Written on a worker, with the fonts of the window thread's pages.
        const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        QVERIFY2(pages[2].contains(QStringLiteral("家庭账本收支明细")), qPrintable(pages[2]));
        QVERIFY(pages[2].contains(QStringLiteral("第 3 页")));

        // The next save starts in the folder saved to; a No leaves the folder closed.
        const QString second = dir.filePath(QStringLiteral("第二份.pdf"));
        prompter.queueSaveFile(second);
        prompter.queueAnswer(QMessageBox::No);
        save->trigger();
        QCOMPARE(prompter.asked.size(), 2);
        QCOMPARE(QFileInfo(prompter.asked[1].start).absolutePath(), dir.path());
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(prompter.shown.size(), 2);
        QCOMPARE(opened.size(), 1);
        preview->close();
        QTRY_VERIFY(preview.isNull());  // it deletes itself
    }
};

QTEST_MAIN(ReportRendererTest)
#include "ReportRendererTest.moc"
