/*
 * Runs the preview window of a report: a tool bar that steers a ReportPageView, and two long
 * tasks, saving a PDF and printing, whose pages are painted on a pool thread. Window and worker
 * share a Job: the window sets its cancel flag, the worker its page count, and a timer shows the
 * count as progress. A save goes through askAndSavePdf(), savePdf() and endSave(), a print through
 * print(), printPages() and endPrint(), with showProgress() before the work and endProgress()
 * after it.
 */
#include "ui/print/ReportPreview.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <optional>

#include "core/common/AsyncTask.h"
#include "core/print/ReportTable.h"
#include "ui/common/Prompter.h"
#include "ui/print/ReportPageView.h"
#include "ui/print/ReportPdfFile.h"
#include "ui/print/ReportRenderer.h"
#include "ui/print/WindowPlacement.h"

namespace {

const QString kPdfFilter = QStringLiteral("PDF文件 (*.pdf)");

// The folder of the last PDF saved in this session; empty before the first.
QString& lastFolder() {
    // One static for all preview windows of the process; endSave() sets it after a successful
    // commit.
    static QString folder;
    return folder;
}

// A file name from a title: the characters no file name may hold become "_".
QString fileNameOf(const QString& title) {
    // " a/b " becomes "a_b.pdf"; a title that is empty after trimming gives the default name.
    QString name = title.trimmed();
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20) {
            c = QLatin1Char('_');
        }
    }
    return name.isEmpty() ? QStringLiteral("报表.pdf") : name + QStringLiteral(".pdf");
}
constexpr int kProgressPollMs = 50;
const double kZoomSteps[] = {12.5, 25, 50, 75, 100, 125, 150, 200, 400, 800};

// The texts of the platform's print preview, in the language of Qt's own texts.
QString previewText(const char* text) {
    // translate() gives the text back unchanged when no translation is loaded, so the tools are
    // then in English.
    return QCoreApplication::translate("QPrintPreviewDialog", text);
}

// The desktop theme's icon, as the platform's preview uses; without one, the style's arrow where
// there is one, or else none (the tool then shows its text).
QIcon toolIcon(const char* theme, const QWidget* widget,
               std::optional<QStyle::StandardPixmap> fallback = std::nullopt) {
    return QIcon::fromTheme(QString::fromLatin1(theme),
                            fallback ? widget->style()->standardIcon(*fallback) : QIcon());
}

QString percentText(double zoom) {
    // Rounds to a tenth of a percent and writes no needless zero: 0.125 gives "12.5%", 1.0 gives
    // "100%" and a third gives "33.3%".
    return QString::number(std::round(zoom * 1000) / 10, 'f', QLocale::FloatingPointShortest) +
           QLatin1Char('%');
}

}  // namespace

// A save to a PDF file or a print, shared by the window and its worker.
struct ReportPreview::Job {
    // Set on the window's side and read by the worker before each page; atomic because both
    // threads use it without a lock.
    std::atomic<bool> cancel{false};
    // Written by the worker and read by the poll timer; for a print it counts the pages of the
    // chosen range.
    std::atomic<int> pagesDone{0};
    std::optional<ReportPdfFile> file;  // a save
    QString path;                       // the file it replaces
    std::unique_ptr<QPrinter> printer;  // a print
};

ReportPreview::ReportPreview(std::shared_ptr<const ReportTable> table, Prompter& prompter,
                             QWidget* parent)
    : QDialog(parent, Qt::Window),
      m_table(std::move(table)),
      m_renderer(std::make_shared<const ReportRenderer>(*m_table)),
      m_prompter(prompter) {
    setWindowTitle(kTitle);
    setWindowModality(Qt::NonModal);
    // The view must exist before buildToolBar(), which connects to it and reads its page count.
    // The bar then goes into the layout before the view, so that it stands on top.
    m_view = new ReportPageView(m_renderer, this);
    m_view->setObjectName(QStringLiteral("pageView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(m_view);
    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreview::showPage);
    connect(m_view, &ReportPageView::zoomChanged, this, &ReportPreview::showZoom);
    // Both signals tell of changes only, so the starting values are shown by hand.
    showPage(m_view->currentPage());
    showZoom(m_view->zoom());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        resize(std::min(room.width(), 900), room.height() * 9 / 10);
    }
}

ReportPreview::~ReportPreview() {
    // A save or print still running stops at its next page; a save leaves no file of its own.
    if (m_job) {
        // The worker holds the job by its own shared pointer, so the flag outlives this window.
        m_job->cancel.store(true);
    }
}

void ReportPreview::buildToolBar() {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("previewToolBar"));
    layout()->addWidget(toolBar);

    QAction* fitWidth =
        toolBar->addAction(toolIcon("zoom-fit-width", this), previewText("Fit width"));
    fitWidth->setObjectName(QStringLiteral("fitWidthAction"));
    connect(fitWidth, &QAction::triggered, m_view, &ReportPageView::fitToWidth);
    QAction* fitPage = toolBar->addAction(toolIcon("zoom-fit-best", this), previewText("Fit page"));
    fitPage->setObjectName(QStringLiteral("fitPageAction"));
    connect(fitPage, &QAction::triggered, m_view, &ReportPageView::fitInView);

    m_zoomBox = new QComboBox(toolBar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setEditable(true);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setMinimumContentsLength(7);
    for (const double step : kZoomSteps) {
        m_zoomBox->addItem(percentText(step / 100));
    }
    toolBar->addWidget(m_zoomBox);
    // Takes "150" and "150%" alike as a zoom of 1.5. Text that is no number, or not above zero,
    // leaves the zoom alone.
    auto applyZoomText = [this](const QString& text) {
        QString number = text.trimmed();
        number.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = number.toDouble(&ok);
        if (ok && percent > 0) {
            m_view->setZoom(percent / 100);
        }
        // The view signals only a real change, so the box is refilled here: "abc" goes back to the
        // present zoom, and "2000" becomes "800%" after clamping.
        showZoom(m_view->zoom());
    };
    connect(m_zoomBox, &QComboBox::textActivated, this, applyZoomText);
    connect(m_zoomBox->lineEdit(), &QLineEdit::editingFinished, this,
            [this, applyZoomText] { applyZoomText(m_zoomBox->lineEdit()->text()); });
    QAction* zoomIn = toolBar->addAction(toolIcon("zoom-in", this), previewText("Zoom in"));
    zoomIn->setObjectName(QStringLiteral("zoomInAction"));
    connect(zoomIn, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    QAction* zoomOut = toolBar->addAction(toolIcon("zoom-out", this), previewText("Zoom out"));
    zoomOut->setObjectName(QStringLiteral("zoomOutAction"));
    connect(zoomOut, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    toolBar->addSeparator();

    m_firstAction = toolBar->addAction(toolIcon("go-first", this, QStyle::SP_MediaSkipBackward),
                                       previewText("First page"));
    m_firstAction->setObjectName(QStringLiteral("firstPageAction"));
    connect(m_firstAction, &QAction::triggered, this, [this] { m_view->setCurrentPage(1); });
    m_previousAction = toolBar->addAction(toolIcon("go-previous", this, QStyle::SP_ArrowBack),
                                          previewText("Previous page"));
    m_previousAction->setObjectName(QStringLiteral("previousPageAction"));
    connect(m_previousAction, &QAction::triggered, this,
            [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    m_pageEdit = new QLineEdit(toolBar);
    m_pageEdit->setObjectName(QStringLiteral("pageNumberEdit"));
    m_pageEdit->setAlignment(Qt::AlignRight);
    m_pageEdit->setValidator(new QIntValidator(1, std::max(1, m_view->pageCount()), m_pageEdit));
    const QString widest = QString::number(m_view->pageCount());
    m_pageEdit->setFixedWidth(
        m_pageEdit->fontMetrics().horizontalAdvance(widest + QStringLiteral("00")) + 12);
    toolBar->addWidget(m_pageEdit);
    // Qt sends editingFinished only for text the validator accepts, so toInt() yields a number
    // within the validator's range.
    connect(m_pageEdit, &QLineEdit::editingFinished, this,
            [this] { m_view->setCurrentPage(m_pageEdit->text().toInt()); });
    auto* total = new QLabel(QStringLiteral(" / %1 ").arg(m_view->pageCount()), toolBar);
    total->setObjectName(QStringLiteral("pageCountLabel"));
    toolBar->addWidget(total);
    m_nextAction = toolBar->addAction(toolIcon("go-next", this, QStyle::SP_ArrowForward),
                                      previewText("Next page"));
    m_nextAction->setObjectName(QStringLiteral("nextPageAction"));
    connect(m_nextAction, &QAction::triggered, this,
            [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    m_lastAction = toolBar->addAction(toolIcon("go-last", this, QStyle::SP_MediaSkipForward),
                                      previewText("Last page"));
    m_lastAction->setObjectName(QStringLiteral("lastPageAction"));
    connect(m_lastAction, &QAction::triggered, this,
            [this] { m_view->setCurrentPage(m_view->pageCount()); });
    toolBar->addSeparator();

    m_printAction = toolBar->addAction(toolIcon("document-print", this), previewText("Print"));
    m_printAction->setObjectName(QStringLiteral("printAction"));
    connect(m_printAction, &QAction::triggered, this, &ReportPreview::print);
    toolBar->addSeparator();
    m_savePdfAction = toolBar->addAction(kSavePdfText);
    m_savePdfAction->setObjectName(QStringLiteral("savePdfAction"));
    connect(m_savePdfAction, &QAction::triggered, this, &ReportPreview::askAndSavePdf);
}

ReportPreview* ReportPreview::open(std::shared_ptr<const ReportTable> table, Prompter& prompter,
                                   QWidget* parent) {
    auto* preview = new ReportPreview(std::move(table), prompter, parent);
    // The window deletes itself when closed, so a caller must not use the returned pointer after
    // that.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    WindowPlacement::centreOnOwner(*preview);
    preview->show();
    return preview;
}

bool ReportPreview::writePdf(const ReportTable& table, const QString& path) {
    return ReportPdfFile::save(ReportRenderer(table), path);
}

void ReportPreview::showPage(int page) {
    const int count = m_view->pageCount();
    m_pageEdit->setText(QString::number(page));
    // In a report of one page all four steps are off.
    m_firstAction->setEnabled(page > 1);
    m_previousAction->setEnabled(page > 1);
    m_nextAction->setEnabled(page < count);
    m_lastAction->setEnabled(page < count);
}

void ReportPreview::showZoom(double zoom) {
    m_zoomBox->setEditText(percentText(zoom));
}

QString ReportPreview::startFolder() {
    // The folder may have been removed since the last save; the documents folder, or else the home
    // folder, then takes its place.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) {
        return lastFolder();
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void ReportPreview::askAndSavePdf() {
    if (isBusy()) {
        return;
    }
    const QString initialPath = QDir(startFolder()).filePath(fileNameOf(m_table->documentTitle()));
    const QString path = m_prompter.saveFile(this, {.title = kSavePdfText,
                                                    .filters = {kPdfFilter},
                                                    .initialPath = initialPath,
                                                    .defaultSuffix = QStringLiteral("pdf")});
    if (!path.isEmpty()) {
        savePdf(path);
    }
}

void ReportPreview::showProgress(const std::shared_ptr<Job>& job, const QString& format,
                                 const QString& name, int pages) {
    // Held here so that the destructor can cancel the task; both tools stay off until
    // endProgress().
    m_job = job;
    m_savePdfAction->setEnabled(false);
    m_printAction->setEnabled(false);
    m_progress =
        new QProgressDialog(format.arg(1).arg(pages), QStringLiteral("取消"), 0, pages, this);
    m_progress->setObjectName(name);
    m_progress->setWindowTitle(QStringLiteral("Orlwen记账本"));
    m_progress->setWindowModality(Qt::WindowModal);
    // Otherwise QProgressDialog would reset and hide itself once the value reaches the maximum,
    // while the worker may still be finishing the file.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    // Polled from the worker's count: the worker never waits for the window.
    auto* poll = new QTimer(m_progress);
    connect(poll, &QTimer::timeout, m_progress, [this, job, format, pages] {
        if (m_progress->wasCanceled()) {
            job->cancel.store(true);
            return;
        }
        const int done = job->pagesDone.load();
        // The page in work is one more than those done; the cap keeps the text at page 10 of 10
        // when the tenth is finished.
        m_progress->setLabelText(format.arg(std::min(done + 1, pages)).arg(pages));
        // This stays the last statement: a modal QProgressDialog handles pending events inside
        // setValue().
        m_progress->setValue(done);
    });
    poll->start(kProgressPollMs);
    // Passes a cancel on at once, without waiting up to 50 ms for the next poll.
    connect(m_progress, &QProgressDialog::canceled, this, [job] { job->cancel.store(true); });
    m_progress->show();
}

// Undoes what showProgress() set up and hands the job to endSave() or endPrint(), which must
// settle its file or printer.
std::shared_ptr<ReportPreview::Job> ReportPreview::endProgress() {
    std::shared_ptr<Job> job = std::move(m_job);
    m_job.reset();
    if (m_progress) {
        if (m_progress->wasCanceled()) {
            job->cancel.store(true);
        }
        // The dialog lives on until the event loop deletes it; a tick in between would still reach
        // it.
        for (QTimer* poll : m_progress->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
            poll->stop();
        }
        m_progress->hide();
        m_progress->deleteLater();
    }
    m_savePdfAction->setEnabled(true);
    m_printAction->setEnabled(true);
    return job;
}

void ReportPreview::savePdf(const QString& path) {
    if (isBusy()) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->file.emplace(path);
    job->path = path;
    // Tried before the worker starts, so a folder that cannot be written is reported at once and
    // no progress dialog appears.
    if (!job->file->open()) {
        m_prompter.remind(this, kSaveFailedText);
        emit pdfSaveEnded(false);
        return;
    }
    showProgress(job, kProgressText, QStringLiteral("pdfProgress"), m_renderer->pageCount());
    // The work holds the job, the renderer and the table by shared pointers, so all three last
    // until it is done even if the window closes.
    AsyncTask::run(
        *QThreadPool::globalInstance(), this,
        [job, renderer = m_renderer, table = m_table] {
            ReportPdfFile::Control control;
            control.cancel = &job->cancel;
            control.progress = [shared = job.get()](int written) {
                shared->pagesDone.store(written);
            };
            return static_cast<int>(job->file->write(*renderer, control));
        },
        [this](int result) { endSave(result); });
}

// Settles the temporary file: commit() only for a complete file that was not cancelled, discard()
// for everything else. A failure is told to the user; a cancel, which the user chose, is not.
void ReportPreview::endSave(int result) {
    const std::shared_ptr<Job> job = endProgress();
    // A cancel that came after the last page still keeps the earlier file.
    if (static_cast<ReportPdfFile::Result>(result) == ReportPdfFile::Result::Written &&
        !job->cancel.load()) {
        if (job->file->commit()) {
            const QFileInfo saved(job->path);
            // Remembered only after the commit, so a failed save does not change the folder
            // offered next.
            lastFolder() = saved.absolutePath();
            if (m_prompter.prompt(
                    this, Prompter::Icon::Information, Prompter::kCongratsTitle,
                    kSavedText.arg(QDir::toNativeSeparators(saved.absoluteFilePath())),
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
                m_prompter.openPath(saved.absolutePath());
            }
            emit pdfSaveEnded(true);
            return;
        }
        m_prompter.remind(this, kSaveFailedText);
        emit pdfSaveEnded(false);
        return;
    }
    job->file->discard();
    // A write can also fail after the user has cancelled; no message is shown then.
    if (static_cast<ReportPdfFile::Result>(result) == ReportPdfFile::Result::Failed &&
        !job->cancel.load()) {
        m_prompter.remind(this, kSaveFailedText);
    }
    emit pdfSaveEnded(false);
}

void ReportPreview::print() {
    if (isBusy()) {
        return;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The renderer places a page from the corner of the paper, so the printer's origin must be
    // there and not at its margins.
    printer->setFullPage(true);
    printer->setPageLayout(m_renderer->pageLayout());
    const int pages = m_renderer->pageCount();
    printer->setFromTo(1, pages);
    QPrintDialog dialog(printer.get(), this);
    dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    int first = 1;
    int last = pages;
    // A page range is cut to the report: with 10 pages, 8 to 20 prints 8 to 10. fromPage() is 0
    // when no range was set, and then the whole report prints.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::max(1, printer->fromPage());
        last = std::min(pages, std::max(first, printer->toPage()));
    } else if (printer->printRange() == QPrinter::CurrentPage) {
        first = last = m_view->currentPage();
    }
    printPages(std::move(printer), first, last);
}

void ReportPreview::printPages(std::unique_ptr<QPrinter> printer, int first, int last) {
    if (isBusy()) {
        return;
    }
    // The range counts from 1 and includes both ends; a last page below the first prints just the
    // first.
    first = std::clamp(first, 1, m_renderer->pageCount());
    last = std::clamp(last, first, m_renderer->pageCount());
    // Set again because the print dialog lets the user change the paper, while the pages are
    // already laid out for the renderer's own.
    printer->setFullPage(true);
    printer->setPageLayout(m_renderer->pageLayout());
    auto job = std::make_shared<Job>();
    job->printer = std::move(printer);
    showProgress(job, kPrintProgressText, QStringLiteral("printProgress"), last - first + 1);
    // Painted on a worker like a PDF file (a printer may be painted off the window thread).
    AsyncTask::run(
        *QThreadPool::globalInstance(), this,
        [job, renderer = m_renderer, table = m_table, first, last] {
            QPrinter& device = *job->printer;
            QPainter painter;
            if (!painter.begin(&device)) {
                return false;
            }
            const double dotsPerMm = device.logicalDpiX() / 25.4;
            for (int page = first; page <= last; ++page) {
                if (job->cancel.load()) {
                    // abort() comes before end(), which would otherwise finish the print with the
                    // pages painted so far.
                    device.abort();
                    painter.end();
                    return false;
                }
                if (page > first && !device.newPage()) {
                    painter.end();
                    return false;
                }
                // The range counts from 1, the renderer from 0.
                renderer->paintPage(painter, page - 1, dotsPerMm);
                // Counted within the range: when 8 to 10 are printed, page 8 is the first of 3.
                job->pagesDone.store(page - first + 1);
            }
            return painter.end();
        },
        [this](bool printed) { endPrint(printed); });
}

void ReportPreview::endPrint(bool printed) {
    const std::shared_ptr<Job> job = endProgress();
    // Releases the printer before a message waits for the user.
    job->printer.reset();
    if (!printed && !job->cancel.load()) {
        m_prompter.remind(this, kPrintFailedText);
    }
    // A cancelled print counts as not printed, even when the painting had reached its end.
    emit printEnded(printed && !job->cancel.load());
}
