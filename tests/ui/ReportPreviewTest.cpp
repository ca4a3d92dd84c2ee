#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "PrintChecks.h"
#include "ReportSamples.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "core/print/ReportTable.h"
#include "ui/print/ReportPageView.h"
#include "ui/print/ReportPdfFile.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRenderer.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The temporary files of saves to `target` left in its folder.
QStringList temporariesOf(const QString& target) {
    const QFileInfo info(target);
    QStringList found;
    for (const QString& name :
         info.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (ReportPdfFile::isTemporaryName(name, info.fileName())) {
            found << name;
        }
    }
    return found;
}

// Files beyond this size cannot be written while it lives: a disk that fills up during a save.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

}  // namespace

// The print preview: its first pages shown without painting the others, 保存为PDF written on a
// worker into a file that replaces the chosen one only when whole, a failed or cancelled save
// that leaves the earlier file as it was, and saves killed at random points.
class ReportPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        for (ReportPreview* preview : openPreviews()) {
            delete preview;
        }
        QThreadPool::globalInstance()->waitForDone();
    }

    // A report of thousands of pages shows its first page at once and paints further pages only
    // as the user turns to them.
    void theFirstPageShowsWithoutPaintingTheOthers() {
        ScriptedPrompter prompter;
        ReportPreview* preview = ReportPreview::open(sampleReport(5000, 1, 5), prompter, nullptr);
        QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
        QVERIFY(!preview->isModal());
        ReportPageView* view = preview->pageView();
        QCOMPARE(view->pageCount(), 5000);
        QSignalSpy painted(view, &ReportPageView::pagePainted);
        QTRY_VERIFY(!painted.isEmpty());
        QCOMPARE(painted.first().first().toInt(), 1);
        QVERIFY2(view->paintedPageCount() < 20,
                 qPrintable(QString::number(view->paintedPageCount())));

        auto* pageEdit = preview->findChild<QLineEdit*>(QStringLiteral("pageNumberEdit"));
        QCOMPARE(pageEdit->text(), QStringLiteral("1"));
        QCOMPARE(preview->findChild<QLabel*>(QStringLiteral("pageCountLabel"))->text().trimmed(),
                 QStringLiteral("/ 5000"));
        auto* previous = preview->findChild<QAction*>(QStringLiteral("previousPageAction"));
        QVERIFY(!previous->isEnabled());

        painted.clear();
        preview->findChild<QAction*>(QStringLiteral("lastPageAction"))->trigger();
        QCOMPARE(pageEdit->text(), QStringLiteral("5000"));
        QTRY_VERIFY(painted.contains(QVariantList{5000}));
        QVERIFY(previous->isEnabled());
        pageEdit->setText(QStringLiteral("2500"));
        emit pageEdit->editingFinished();
        QCOMPARE(view->currentPage(), 2500);
        QTRY_VERIFY(painted.contains(QVariantList{2500}));
        QVERIFY(view->paintedPageCount() < 60);

        // Zooming out shows more pages at once, still only those in view.
        auto* zoomBox = preview->findChild<QComboBox*>(QStringLiteral("zoomBox"));
        zoomBox->setCurrentText(QStringLiteral("25%"));
        emit zoomBox->textActivated(QStringLiteral("25%"));
        QCOMPARE(view->zoom(), 0.25);
        QCOMPARE(zoomBox->currentText(), QStringLiteral("25%"));
        QCOMPARE(view->currentPage(), 2500);
        preview->findChild<QAction*>(QStringLiteral("zoomInAction"))->trigger();
        QCOMPARE(zoomBox->currentText(), QStringLiteral("31.3%"));
        QTRY_VERIFY(painted.contains(QVariantList{2501}));
        QVERIFY(view->paintedPageCount() < 80);

        // The tools keep the texts of the platform's preview.
        for (const char* name :
             {"fitWidthAction", "fitPageAction", "zoomInAction", "zoomOutAction", "firstPageAction",
              "nextPageAction", "printAction", "savePdfAction"}) {
            auto* action = preview->findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action != nullptr && !action->text().isEmpty(), name);
        }
        QCOMPARE(preview->findChild<QAction*>(QStringLiteral("savePdfAction"))->text(),
                 QStringLiteral("保存为PDF"));
        // No tool's text is cut.
        saveScreenshot(*preview, QStringLiteral("print-preview"));
        const QStringList cut = cutTexts(*preview);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // A folder that takes no new file, and a disk that fills up half-way: the message, and the
    // earlier file as it was.
    void aFailedSaveTellsAndKeepsTheEarlierFile_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("read-only folder") << false;
        QTest::newRow("disk full half-way") << true;
    }
    void aFailedSaveTellsAndKeepsTheEarlierFile() {
        QFETCH(bool, fullDisk);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(ReportPreview::writePdf(*sampleReport(21, 10, 5), path));
        const QByteArray earlier = bytesOf(path);
        QVERIFY(!earlier.isEmpty());
        if (!fullDisk) {
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            if (::access(QFile::encodeName(dir.path()).constData(), W_OK) == 0) {
                // Permissions do not stop this user (root): a folder no one can add a file to.
                path = QStringLiteral("/proc/self/报表.pdf");
            }
        }
        ScriptedPrompter prompter;
        ReportPreview* preview = ReportPreview::open(sampleReport(300, 1, 5), prompter, nullptr);
        QSignalSpy ended(preview, &ReportPreview::pdfSaveEnded);
        {
            const std::unique_ptr<FileSizeLimit> limit =
                fullDisk ? std::make_unique<FileSizeLimit>(64 * 1024) : nullptr;
            preview->savePdf(path);
            QTRY_COMPARE(ended.size(), 1);
        }
        QCOMPARE(ended.first().first().toBool(), false);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown.first().title, QStringLiteral("Orlwen提醒您："));
        QCOMPARE(prompter.lastText(), ReportPreview::kSaveFailedText);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString target = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(bytesOf(target) == earlier);
        QVERIFY(temporariesOf(target).isEmpty());
        QVERIFY(!preview->isBusy());
    }

    // Cancelling the progress dialog, or closing the preview, while the pages are written.
    void aStoppedSaveKeepsTheEarlierFile_data() {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("cancel button") << false;
        QTest::newRow("preview closed") << true;
    }
    void aStoppedSaveKeepsTheEarlierFile() {
        QFETCH(bool, closeWindow);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(ReportPreview::writePdf(*sampleReport(21, 10, 5), path));
        const QByteArray earlier = bytesOf(path);
        ScriptedPrompter prompter;
        QPointer<ReportPreview> preview =
            ReportPreview::open(sampleReport(40000, 1, 5), prompter, nullptr);
        QSignalSpy ended(preview.data(), &ReportPreview::pdfSaveEnded);
        preview->savePdf(path);
        auto* progress = preview->findChild<QProgressDialog*>(QStringLiteral("pdfProgress"));
        QVERIFY(progress != nullptr);
        QTRY_VERIFY(progress->isVisible());
        QTRY_VERIFY(progress->value() > 0);
        QVERIFY2(progress->labelText().endsWith(QStringLiteral("页，共 40000 页")),
                 qPrintable(progress->labelText()));
        if (closeWindow) {
            preview->close();
            QTRY_VERIFY(preview.isNull());
            QThreadPool::globalInstance()->waitForDone();
        } else {
            QPushButton* cancel = progress->findChild<QPushButton*>();
            QVERIFY(cancel != nullptr);
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            cancel->click();
            QTRY_COMPARE(ended.size(), 1);
            QCOMPARE(ended.first().first().toBool(), false);
            QVERIFY(!preview->isBusy());
        }
        QVERIFY(prompter.shown.isEmpty());
        QVERIFY(bytesOf(path) == earlier);
        QVERIFY(temporariesOf(path).isEmpty());
    }

    // 打印 paints the chosen pages on a worker; a printer that cannot be opened is told.
    void printPaintsTheChosenPages_data() {
        QTest::addColumn<bool>("openable");
        QTest::newRow("pages 2 to 3") << true;
        QTest::newRow("printer that cannot be opened") << false;
    }
    void printPaintsTheChosenPages() {
        QFETCH(bool, openable);
        QTemporaryDir dir;
        const QString path = openable ? dir.filePath(QStringLiteral("打印.pdf"))
                                      : dir.filePath(QStringLiteral("没有的文件夹/打印.pdf"));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        ScriptedPrompter prompter;
        ReportPreview* preview = ReportPreview::open(sampleReport(21, 10, 5), prompter, nullptr);
        QSignalSpy ended(preview, &ReportPreview::printEnded);
        preview->printPages(std::move(printer), 2, 3);
        QVERIFY(preview->isBusy());
        QVERIFY(!preview->findChild<QAction*>(QStringLiteral("printAction"))->isEnabled());
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toBool(), openable);
        QVERIFY(!preview->isBusy());
        if (!openable) {
            QCOMPARE(prompter.lastText(), ReportPreview::kPrintFailedText);
            return;
        }
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(pdfPages(path), 2);
        const QStringList pages = pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        QVERIFY2(pages[0].contains(QStringLiteral("第 2 页")), qPrintable(pages[0]));
        QVERIFY(pages[1].contains(QStringLiteral("第 3 页")));
    }

    // A program saving a long report over an earlier PDF is killed (SIGKILL) at random points:
    // the file at the path is the earlier one byte for byte, or, when the save had renamed its
    // file into place, the whole new one; and its folder holds at most the temporary file of the
    // killed save, which the next save removes.
    void aKilledSaveLeavesTheEarlierFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("报表.pdf"));
        QVERIFY(ReportPreview::writePdf(*sampleReport(21, 10, 5), path));
        QByteArray earlier = bytesOf(path);
        constexpr int kTrials = 30;
        constexpr int kRecords = 10000;
        constexpr int kLongestDelayUs = 1400000;
        int finished = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            QProcess child;
            child.start(QStringLiteral(PDF_CHILD), {path, QString::number(kRecords)});
            QVERIFY2(child.waitForReadyRead(60000),
                     qPrintable(QStringLiteral("state %1, trial %2: %3")
                                    .arg(child.state())
                                    .arg(trial)
                                    .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
            QVERIFY(child.readAll().startsWith("started"));
            std::this_thread::sleep_for(
                std::chrono::microseconds(QRandomGenerator::global()->bounded(kLongestDelayUs)));
            child.kill();
            QVERIFY(child.waitForFinished());
            const QByteArray now = bytesOf(path);
            if (child.exitStatus() == QProcess::NormalExit) {
                QCOMPARE(child.exitCode(), 0);
            }
            if (now != earlier) {
                // The save had renamed its file into place (and perhaps ended) before the kill:
                // the new file is whole.
                QVERIFY2(pdfPages(path) == kRecords,
                         qPrintable(QStringLiteral("trial %1").arg(trial)));
                earlier = now;
                ++finished;
            }
            QVERIFY2(temporariesOf(path).size() <= 1, qPrintable(temporariesOf(path).join(u' ')));
        }
        qInfo("%d of %d saves had replaced the file before the kill", finished, kTrials);
        QVERIFY(finished < kTrials);
        QVERIFY(ReportPreview::writePdf(*sampleReport(21, 10, 5), path));
        QCOMPARE(pdfPages(path), 3);
        QVERIFY(temporariesOf(path).isEmpty());
    }
};

QTEST_MAIN(ReportPreviewTest)
#include "ReportPreviewTest.moc"
