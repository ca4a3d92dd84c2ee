/*
 * Tests that write a report table or hand-painted shapes to a PDF and then judge the finished file
 * from outside. Each slot works in its own temporary directory and reads its files back through
 * command-line PDF tools, as text, a font list or a bitmap. The helpers ahead of the class build
 * the sample table, run those tools and turn their output into values the slots can compare. Two
 * slots start from the same mixed table, while the third paints straight on the document with
 * QPainter. The slots share no state, so their order does not matter.
 */
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

#include "PrintChecks.h"
#include "ReportSamples.h"
#include "core/print/ReportTable.h"
#include "ui/print/PdfReportDocument.h"
#include "ui/print/ReportPdfFile.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRenderer.h"

namespace {

// Every letter and digit: in the Latin face their glyph ids include the bytes a PDF string
// must escape ( "(", ")", "\" and CR).
const QString kLatin =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz *()\\");

// The sample report with cells of mixed faces, escapes and decorations.
std::shared_ptr<ReportTable> mixedReport() {
    // 21 records at 10 a page fill three pages: 10, 10 and 1. Record n sits in table row n + 4, so
    // rows 5 to 7 changed below are records 1 to 3, all on page 1. That matters because the
    // picture comparison renders page 1 alone.
    auto table = sampleReport(21, 10, 5);
    table->setColumnWidth(2, 1, 900);
    table->setText(5, 2, QStringLiteral("工资 Salary 2026年"));
    table->setText(6, 2, kLatin);
    table->setFontSize({6, 2, 1, 1}, 25);
    table->setText(7, 2, QStringLiteral("人情往来（随礼）"));
    table->setFontAttributes({7, 2, 1, 1}, ReportTable::Underline | ReportTable::Italic);
    table->setTextColor({7, 2, 1, 1}, ReportTable::rgb(200, 0, 0));
    return table;
}

// A page of a PDF at ten pixels a millimetre, without smoothing.
QImage pageInColour(const QString& pdf, int page) {
    const QString stem = pdf + QStringLiteral("-colour");
    // 254 dots an inch over 25.4 mm gives the ten pixels a millimetre. Smoothing is off so that a
    // pixel inside a shape carries its exact colour. With -singlefile the picture is named
    // stem.png without a page number, so a second call for the same PDF overwrites the first one's
    // file; the returned image is already loaded by then.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
             QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"),
             QStringLiteral("no"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, stem});
    // A picture that cannot be read stays null through the conversion, so callers check isNull.
    // RGB32 makes pixel() return full alpha, as qRgb() does.
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Page 1 of a PDF as a grey picture.
QImage pageImage(const QString& pdf, int dpi) {
    const QString stem = pdf + QStringLiteral("-page");
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"),
             QString::number(dpi), QStringLiteral("-singlefile"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
    // One byte a pixel, which lets the caller index a scan line directly by x.
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

struct Fonts {
    QStringList names;  // without the subset tag
    // Stays true when no font is listed at all, so a caller has to look at the names as well.
    bool allEmbeddedSubsetMapped = true;
};

Fonts pdfFonts(const QString& path) {
    Fonts fonts;
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines are the column headings and the rule of dashes beneath them.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name, type (two words), encoding, emb, sub, uni, object id (two)
        const QString name = fields.value(0);
        // A subset font is named by six letters, a plus and the face, so the plus stands at index
        // 6. Without a tag indexOf gives -1, mid(0) keeps the whole name and the flag turns false.
        const qsizetype tag = name.indexOf(QLatin1Char('+'));
        fonts.names << name.mid(tag + 1);
        fonts.allEmbeddedSubsetMapped =
            fonts.allEmbeddedSubsetMapped && tag == 6 && fields.value(4) == QLatin1String("yes") &&
            fields.value(5) == QLatin1String("yes") && fields.value(6) == QLatin1String("yes");
    }
    return fonts;
}

}  // namespace

// The report's PDF file as a reader sees it: pages, title, the texts copied back, the fonts
// embedded once each and cut down, the pages drawn as Qt's own writer draws them.
class PdfReportDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void readersFindTheTextsTitleAndFonts() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报表.pdf"));
        const auto table = mixedReport();
        QVERIFY(ReportPdfFile::save(ReportRenderer(*table), path));
        QCOMPARE(pdfPages(path), 3);
        QCOMPARE(pdfInfo(path, QStringLiteral("Title")), QStringLiteral("家庭账本收支明细"));
        QCOMPARE(pdfInfo(path, QStringLiteral("Creator")), ReportPdfFile::kCreator);
        // Empty parts are dropped, which removes the piece after a closing form feed but would
        // also remove a page without text, so the count of 3 proves that each page has some.
        const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        for (int page = 0; page < 3; ++page) {
            QStringList drawn = {QStringLiteral("家庭账本收支明细"), QStringLiteral("时间"),
                                 QStringLiteral("收支类别"), QStringLiteral("收入"),
                                 QStringLiteral("第 %1 页").arg(page + 1)};
            // The last page takes only record 21: page 2 counts from 21 to min(21, 30).
            for (int record = page * 10 + 1; record <= std::min(21, page * 10 + 10); ++record) {
                for (int column = 1; column <= 3; ++column) {
                    drawn << table->text(record + 4, column);
                }
            }
            for (const QString& text : drawn) {
                // The text must come back in one piece: a cell broken over two lines would not be
                // found. In the message, text and page go in with one arg() call, so a percent
                // sign and digit inside them is not taken for a placeholder.
                QVERIFY2(pages[page].contains(text),
                         qPrintable(QStringLiteral("page %1 lacks '%2' in:\n%3")
                                        .arg(page + 1)
                                        .arg(text, pages[page])));
            }
        }
        QVERIFY(pages[0].contains(kLatin));

        // One font per face, each embedded, cut down and mapped back to its characters.
        const Fonts fonts = pdfFonts(path);
        QVERIFY2(fonts.allEmbeddedSubsetMapped, qPrintable(fonts.names.join(QLatin1Char(','))));
        QVERIFY2(fonts.names.contains(QStringLiteral("WenQuanYiMicroHeiRegular")),
                 qPrintable(fonts.names.join(QLatin1Char(','))));
        // With the tags stripped, a face embedded twice under different tags shows up as a
        // repeated name.
        QStringList distinct = fonts.names;
        distinct.removeDuplicates();
        QCOMPARE(distinct.size(), fonts.names.size());
        // The Chinese face alone weighs megabytes; its subset for a few dozen characters not.
        QVERIFY2(QFile(path).size() < 100 * 1024, qPrintable(QString::number(QFile(path).size())));
    }

    // The first page in grey at 60 dpi, ours against QPdfWriter's: every patch of about 2 mm
    // looks alike (glyph edges and hairlines are smoothed differently).
    void pagesLookLikeQtsWriter() {
        QTemporaryDir dir;
        const auto table = mixedReport();
        const ReportRenderer renderer(*table);
        const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
        const QString qts = dir.filePath(QStringLiteral("qt.pdf"));
        QVERIFY(ReportPdfFile::save(renderer, ours));
        {
            // The block destroys the writer, and so completes its file, before pdftoppm reads it.
            QPdfWriter writer(qts);
            writer.setResolution(ReportPdfFile::kResolution);
            QVERIFY(renderer.paintAll(writer));
        }
        const QImage a = pageImage(ours, 60);
        const QImage b = pageImage(qts, 60);
        QVERIFY(!a.isNull());
        // The loops below read both pictures within the bounds of the first, so the sizes must
        // match; a null second picture fails here too.
        QCOMPARE(a.size(), b.size());
        constexpr int kPatch = 5;
        double total = 0;
        int worst = 0;
        for (int y = 0; y + kPatch <= a.height(); y += kPatch) {
            for (int x = 0; x + kPatch <= a.width(); x += kPatch) {
                int sumA = 0;
                int sumB = 0;
                for (int dy = 0; dy < kPatch; ++dy) {
                    for (int dx = 0; dx < kPatch; ++dx) {
                        sumA += a.constScanLine(y + dy)[x + dx];
                        sumB += b.constScanLine(y + dy)[x + dx];
                    }
                }
                // The mean grey difference of the patch, rounded down. Sums are compared instead
                // of pixels, so an edge shifted within a patch cancels out. Four black pixels
                // against white give 1020 / 25 = 40 and pass the limit of 48; five give 1275 / 25
                // = 51 and fail.
                const int difference = std::abs(sumA - sumB) / (kPatch * kPatch);
                worst = std::max(worst, difference);
                total += difference;
            }
        }
        const double mean = total / ((a.width() / kPatch) * (a.height() / kPatch));
        QVERIFY2(worst <= 48, qPrintable(QString::number(worst)));
        QVERIFY2(mean <= 1.0, qPrintable(QString::number(mean)));
    }

    // What else a painter draws: fills, images, clips that a restore lifts, paths, pages.
    void shapesImagesAndClipsAreDrawn() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("图形.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        {
            // Zero margins put the painter's origin at the corner of the sheet, so the millimetres
            // painted below are also the millimetres looked up in the rendered page.
            PdfReportDocument document(
                &file, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
                ReportPdfFile::kResolution);
            document.setTitle(QStringLiteral("图形"));
            QPainter painter(&document);
            painter.scale(ReportPdfFile::kResolution / 25.4, ReportPdfFile::kResolution / 25.4);
            painter.fillRect(QRectF(10, 10, 30, 20), QColor(255, 0, 0));
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(QColor(0, 160, 0));
            painter.drawImage(QRectF(50, 10, 30, 20), image);
            painter.save();
            painter.setClipRect(QRectF(10, 40, 20, 20));
            painter.fillRect(QRectF(0, 30, 100, 100), QColor(0, 0, 255));
            painter.restore();
            // A fill continuing an earlier one of its colour stays above what lies between.
            painter.fillRect(QRectF(10, 80, 30, 10), QColor(255, 0, 0));
            // Red covers 80 to 90 mm down, blue 85 to 105, red again 90 to 100. Joining the two
            // reds into one fill would show: drawn early, blue hides the red at 95; drawn late,
            // red hides the blue at 87.
            painter.fillRect(QRectF(10, 85, 30, 20), QColor(0, 0, 255));
            painter.fillRect(QRectF(10, 90, 30, 10), QColor(255, 0, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 0, 255));
            painter.drawEllipse(QRectF(50, 40, 30, 30));
            // The painter stays active across the page break and keeps its scale, which the spot
            // at 125,125 mm on page 2 confirms.
            QVERIFY(document.newPage());
            painter.fillRect(QRectF(100, 100, 50, 50), QColor(0, 0, 255));
            QVERIFY(painter.end());
            QVERIFY(!document.hasFailed());
        }
        file.close();
        QCOMPARE(pdfPages(path), 2);
        QCOMPARE(pdfInfo(path, QStringLiteral("Title")), QStringLiteral("图形"));
        struct Spot {
            int page;
            QPoint mm;
            QRgb colour;
        };
        const QRgb white = qRgb(255, 255, 255);
        // The ellipse has its centre at 65,55 and a radius of 15 mm; 52,42 lies 13 mm off both
        // ways, about 18 mm away, inside its bounding box but outside the curve.
        const Spot spots[] = {
            {1, {25, 20}, qRgb(255, 0, 0)},
            {1, {65, 20}, qRgb(0, 160, 0)},
            {1, {20, 50}, qRgb(0, 0, 255)},
            {1, {35, 50}, white},  // the fill clipped away
            {1, {20, 35}, white},
            {1, {65, 55}, qRgb(255, 0, 255)},  // outside the clip, after the restore
            {1, {52, 42}, white},              // outside the ellipse
            {1, {25, 82}, qRgb(255, 0, 0)},
            {1, {25, 87}, qRgb(0, 0, 255)},
            {1, {25, 95}, qRgb(255, 0, 0)},
            {1, {25, 102}, qRgb(0, 0, 255)},
            {2, {125, 125}, qRgb(0, 0, 255)},
            {2, {25, 20}, white},
        };
        const QImage pages[] = {pageInColour(path, 1), pageInColour(path, 2)};
        for (const Spot& spot : spots) {
            const QImage& page = pages[spot.page - 1];
            QVERIFY(!page.isNull());
            // Ten pixels a millimetre: the spot 25,20 is read at pixel 250,200.
            const QRgb pixel = page.pixel(spot.mm * 10);
            QVERIFY2(pixel == spot.colour, qPrintable(QStringLiteral("page %1 at %2,%3 mm: %4")
                                                          .arg(spot.page)
                                                          .arg(spot.mm.x())
                                                          .arg(spot.mm.y())
                                                          .arg(pixel, 8, 16)));
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for Qt to
// find the slots.
QTEST_MAIN(PdfReportDocumentTest)
#include "PdfReportDocumentTest.moc"
