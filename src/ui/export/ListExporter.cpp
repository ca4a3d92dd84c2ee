/*
 * Turns one request into a path question, an ExportJob and a message about how it ended. The job
 * reads m_model and answers through a callback, which for a short list or a refusal runs before
 * ExportJob::run() returns. m_busy spans the time from the chosen path to that callback, and
 * report() closes each export with finished().
 */
#include "ui/export/ListExporter.h"

#include <QAbstractItemModel>
#include <QWidget>

#include <utility>

#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "ui/common/Prompter.h"
#include "ui/export/ExportJob.h"

ListExporter::ListExporter(AppContext& context, Prompter& prompter, const QAbstractItemModel& model,
                           QString logPrefix, QWidget* window)
    : QObject(window),
      m_context(context),
      m_prompter(prompter),
      m_model(model),
      m_logPrefix(std::move(logPrefix)),
      m_window(window) {}

void ListExporter::exportListToFile() {
    // A request made during an export is dropped, not queued.
    if (m_busy) {
        return;
    }
    const Prompter::SaveRequest request{
        .title = kDialogTitle, .filters = {kXlsFilter, kCsvFilter}, .initialPath = m_lastPath};
    const QString path = m_prompter.saveFile(m_window, request);
    if (path.isEmpty()) {
        return;
    }
    // Kept before the outcome is known, so the dialog offers the path again after a failed or
    // cancelled export too.
    m_lastPath = path;

    // The texts as the list shows them; once they are read, the list may change while the file
    // is written.
    m_busy = true;
    emit started();
    ExportJob::run(m_context.threadPool(), m_window, m_model, TableExport::kListFirstColumn,
                   TableExport::formatForPath(path), path, this,
                   [this, path](TableExport::Result result) {
                       // Cleared before report(), so a slot on finished() finds the exporter free
                       // and may start the next export.
                       m_busy = false;
                       report(path, result);
                   });
}

void ListExporter::report(const QString& path, TableExport::Result result) {
    switch (result) {
        case TableExport::Result::Written:
            writeLogEntry(m_context, kLogName, m_logPrefix + path);
            m_prompter.congratulate(m_window, kSuccessText);
            break;
        case TableExport::Result::Failed:
            m_prompter.remind(m_window, kFailureText);
            break;
        case TableExport::Result::TooManyRows:
            m_prompter.remind(m_window, kTooManyRowsText);
            break;
        // No message and no log entry, but finished() is still emitted below.
        case TableExport::Result::Cancelled:
            break;
    }
    emit finished(result);
}
