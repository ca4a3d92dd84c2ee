/*
 * Exports the model's table to an .xls file the user picks, one export at a time. exportChartList
 * asks for the path and hands the work to ExportJob; its callback opens the file or shows why
 * there is none, then emits finished. m_busy is set from the hand-over until the callback.
 */
#include "ui/export/ChartTableExporter.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QWidget>

#include <utility>

#include "core/startup/AppContext.h"
#include "ui/common/Prompter.h"
#include "ui/export/ExportJob.h"
#include "ui/export/ListExporter.h"

// The window is the QObject parent as well, so it deletes the exporter.
ChartTableExporter::ChartTableExporter(AppContext& context, Prompter& prompter,
                                       const QAbstractItemModel& model, QWidget* window)
    : QObject(window), m_context(context), m_prompter(prompter), m_model(model), m_window(window) {}

QString ChartTableExporter::xlsFolder() const {
    return m_context.folders().baseDir() + QStringLiteral("/XLS");
}

void ChartTableExporter::exportChartList() {
    if (m_busy) {
        return;
    }
    // The folder must exist before the dialog opens: MessageBoxPrompter would take a missing one
    // for a file name and fill in "XLS".
    QDir().mkpath(xlsFolder());
    const Prompter::SaveRequest request{
        .title = kDialogTitle,
        .filters = {kFilter},
        .initialPath = m_lastPath.isEmpty() ? xlsFolder() : m_lastPath,
        .defaultSuffix = QStringLiteral("xls")};
    const QString path = m_prompter.saveFile(m_window, request);
    // Cancelling here keeps the last path and emits no finished.
    if (path.isEmpty()) {
        return;
    }
    // Kept whatever the export's result, so the next dialog offers the same file.
    m_lastPath = path;

    m_busy = true;
    ExportJob::run(
        m_context.threadPool(), m_window, m_model, TableExport::kWholeListFirstColumn,
        TableExport::Format::Xls, path, this,
        [this, path](TableExport::Result result) {
            // Cleared before the messages and the signal, so a slot of finished can start the next
            // export.
            m_busy = false;
            switch (result) {
                case TableExport::Result::Written:
                    m_prompter.openPath(path);
                    break;
                case TableExport::Result::Failed:
                    m_prompter.remind(m_window, ListExporter::kFailureText);
                    break;
                case TableExport::Result::TooManyRows:
                    m_prompter.remind(m_window, ListExporter::kTooManyRowsText);
                    break;
                case TableExport::Result::Cancelled:
                    break;
            }
            emit finished(result);
        },
        ExportJob::Thread::AlwaysWorker);
}
