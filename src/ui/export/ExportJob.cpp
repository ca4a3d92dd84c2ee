#include "ui/export/ExportJob.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

#include "core/common/AsyncTask.h"
#include "core/common/FileReplacement.h"
#include "core/export/SnapshotReader.h"

namespace ExportJob {

namespace {

using TableExport::Result;

// How often the progress dialog shows the progress made.
constexpr int kProgressPollMs = 100;

// One export: the file being made, what the worker and the window share while it is written,
// and how it ends.
struct Job {
    Job(const QString& path, Done whenDone) : file(path), done(std::move(whenDone)) {}

    FileReplacement file;
    Done done;
    std::atomic<bool> cancel{false};
    std::atomic<int> rowsWritten{0};  // the header row included
    // Window thread only.
    int rowsRead = 0;
    int rows = 0;
    bool writing = false;
    bool ended = false;
    QPointer<QProgressDialog> dialog;
};

// The share of the dialog's scale done so far.
int progressValue(const Job& job) {
    const qint64 readSteps =
        job.rows > 0 ? qint64(kReadingSteps) * job.rowsRead / job.rows : kReadingSteps;
    const qint64 writeSteps =
        qint64(kProgressSteps - kReadingSteps) * job.rowsWritten.load() / (job.rows + 1);
    return static_cast<int>(readSteps + writeSteps);
}

// The written file moved into place, or dropped; the dialog closed; the caller told. A cancel
// pressed after the last row was written still keeps the earlier file.
void end(Job& job, Result result) {
    if (job.ended) {
        return;
    }
    job.ended = true;
    if (job.dialog != nullptr) {
        job.dialog->disconnect();
        job.dialog->hide();
        job.dialog->deleteLater();
    }
    if (job.cancel.load()) {
        result = Result::Cancelled;
    }
    if (result != Result::Written) {
        job.file.discard();
    } else if (!job.file.commit()) {
        result = Result::Failed;
    }
    job.done(result);
}

// Writes the table on a worker; the job ends on the window thread when it is written.
void writeOnWorker(QThreadPool& pool, QObject* receiver, const std::shared_ptr<Job>& job,
                   EncodedTable table) {
    job->writing = true;
    AsyncTask::run(
        pool, receiver,
        [job, table = std::move(table)] {
            TableExport::Control control;
            control.cancel = &job->cancel;
            control.progress = [shared = job.get()](int rows) { shared->rowsWritten.store(rows); };
            return TableExport::writeInto(table, job->file.device(), control);
        },
        [job](Result result) { end(*job, result); });
}

// The window-modal progress dialog of a long list.
QProgressDialog* showProgress(QWidget* window, const std::shared_ptr<Job>& job) {
    auto* dialog =
        new QProgressDialog(kProgressText, QStringLiteral("取消"), 0, kProgressSteps, window);
    dialog->setObjectName(QStringLiteral("exportProgress"));
    dialog->setWindowTitle(QStringLiteral("Orlwen记账本"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    // Polled rather than set from the reading: setValue on a modal dialog processes events,
    // which must not happen inside a slice.
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, dialog,
                     [dialog, job] { dialog->setValue(progressValue(*job)); });
    poll->start(kProgressPollMs);
    dialog->show();
    return dialog;
}

}  // namespace

void run(QThreadPool& pool, QWidget* window, const QAbstractItemModel& model, int firstColumn,
         TableExport::Format format, const QString& path, QObject* receiver, Done done,
         Thread thread) {
    const int rows = model.rowCount();
    if (format == TableExport::Format::Xls && rows > TableExport::kMaxXlsDataRows) {
        done(Result::TooManyRows);
        return;
    }
    auto job = std::make_shared<Job>(path, std::move(done));
    if (!job->file.open()) {
        job->done(Result::Failed);
        return;
    }
    if (rows <= TableExport::kLongListRows) {
        EncodedTable table = TableExport::snapshot(model, firstColumn, format);
        if (thread == Thread::WindowForShortLists) {
            end(*job, TableExport::writeInto(table, job->file.device()));
        } else {
            writeOnWorker(pool, receiver, job, std::move(table));
        }
        return;
    }

    // A long list: read in slices while the dialog keeps the window's commands from the user,
    // then written on a worker.
    job->rows = rows;
    job->dialog = showProgress(window, job);
    auto* reader = new SnapshotReader(model, firstColumn, format, job->dialog);
    QObject::connect(reader, &SnapshotReader::progressed, receiver,
                     [job = job.get()](int read, int total) {
                         job->rowsRead = read;
                         job->rows = total;
                     });
    QObject::connect(reader, &SnapshotReader::finished, receiver,
                     [&pool, receiver, job, reader](bool complete) {
                         if (!complete) {
                             end(*job, Result::Failed);
                             return;
                         }
                         EncodedTable table = reader->takeTable();
                         // The list may have changed (and grown) while it was read.
                         if (table.layout() == TableExport::Format::Xls &&
                             table.rowCount() > TableExport::kMaxXlsDataRows) {
                             end(*job, Result::TooManyRows);
                             return;
                         }
                         writeOnWorker(pool, receiver, job, std::move(table));
                     });
    QObject::connect(job->dialog, &QProgressDialog::canceled, receiver, [job, reader] {
        job->cancel.store(true);
        // While the list is read the export stops here; a write sees the request and stops.
        if (!job->writing) {
            reader->cancel();
            end(*job, Result::Cancelled);
        }
    });
    reader->start();
}

}  // namespace ExportJob
