/*
 * Saves the shown chart as a PNG in three steps: saveImage() asks for a path and has the page draw
 * the picture, write() decodes and stores it on the pool, and written() reports back. m_saving
 * stays set from the script call to the result, and a request made meanwhile is dropped.
 */
#include "ui/charts/ChartImageSaver.h"

#include <QPointer>
#include <QStandardPaths>
#include <QVariant>
#include <QWebEnginePage>

#include <utility>

#include "core/charts/ChartImage.h"
#include "core/common/AsyncTask.h"
#include "core/common/FileReplacement.h"
#include "ui/charts/ChartView.h"
#include "ui/common/Prompter.h"

ChartImageSaver::ChartImageSaver(ChartView& view, Prompter& prompter, QThreadPool& pool,
                                 QWidget* window, QString fileName)
    : QObject(window),
      m_view(view),
      m_prompter(prompter),
      m_pool(pool),
      m_window(window),
      m_fileName(std::move(fileName)) {}

void ChartImageSaver::saveImage() {
    if (m_saving || m_view.page() == nullptr) {
        return;
    }
    QString initial = m_lastPath;
    if (initial.isEmpty()) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        initial =
            (pictures.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
                                : pictures) +
            QLatin1Char('/') + m_fileName;
    }
    const Prompter::SaveRequest request{.title = kDialogTitle,
                                        .filters = {kFilter},
                                        .initialPath = initial,
                                        .defaultSuffix = QStringLiteral("png")};
    const QString path = m_prompter.saveFile(m_window, request);
    // The view may be destroyed while the dialog is open, so the page is fetched again after it.
    QWebEnginePage* page = m_view.page();
    if (path.isEmpty() || page == nullptr) {
        return;
    }
    // Kept before the outcome is known, so a failed save offers the same path again.
    m_lastPath = path;
    m_saving = true;
    // The page draws the picture; the answer comes back on the window thread.
    QPointer<ChartImageSaver> self(this);
    page->runJavaScript(ChartImage::captureScript(), [self, path](const QVariant& value) {
        if (self) {
            self->write(path, value.toString());
        }
    });
}

void ChartImageSaver::write(const QString& path, const QString& dataUrl) {
    if (dataUrl.isEmpty()) {
        m_saving = false;
        emit finished(false, path);  // no chart on the page
        return;
    }
    // Decoded and written off the window thread; the file is replaced only when whole.
    AsyncTask::run(
        m_pool, this,
        [path, dataUrl] {
            const QByteArray png = ChartImage::pngFromDataUrl(dataUrl);
            FileReplacement file(path);
            // The chain stops at the first failure: an empty picture never opens the file, and a
            // short write never reaches commit().
            return !png.isEmpty() && file.open() && file.device().write(png) == png.size() &&
                   file.commit();
        },
        [this, path](bool saved) { written(saved, path); });
}

void ChartImageSaver::written(bool saved, const QString& path) {
    // Cleared before the reminder and the signal, so a slot on finished() can start the next save.
    m_saving = false;
    if (!saved) {
        m_prompter.remind(m_window, kFailureText);
    }
    emit finished(saved, path);
}
