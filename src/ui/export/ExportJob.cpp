#include "ui/export/ExportJob.h"

#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

#include "core/common/AsyncTask.h"
#include "core/export/FileReplacement.h"
#include "core/startup/AppContext.h"

namespace ExportJob {

namespace {

using TableExport::Result;

// What the worker and the window share while a long list is written.
struct Progress {
    std::atomic<bool> cancel{false};
    std::atomic<int> rows{0};
};

// The written file moved into place, or dropped.
Result finish(FileReplacement& file, Result result) {
    if (result != Result::Written) {
        file.discard();
        return result;
    }
    return file.commit() ? Result::Written : Result::Failed;
}

// The window-modal progress dialog of a long list; its cancel button stops the write.
QPointer<QProgressDialog> showProgress(QWidget* window, int total,
                                       const std::shared_ptr<Progress>& progress) {
    auto* dialog = new QProgressDialog(kProgressText, QStringLiteral("取消"), 0, total, window);
    dialog->setObjectName(QStringLiteral("exportProgress"));
    dialog->setWindowTitle(QStringLiteral("Orlwen记账本"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog,
                     [progress] { progress->cancel.store(true); });
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, dialog,
                     [dialog, progress] { dialog->setValue(progress->rows.load()); });
    poll->start(100);
    dialog->show();
    return dialog;
}

}  // namespace

void run(AppContext& context, QWidget* window, EncodedTable table, TableExport::Format format,
         const QString& path, QObject* receiver, Done done, Thread thread) {
    if (format == TableExport::Format::Xls && table.rowCount() > TableExport::kMaxXlsDataRows) {
        done(Result::TooManyRows);
        return;
    }
    auto file = std::make_shared<FileReplacement>(path);
    if (!file->open()) {
        done(Result::Failed);
        return;
    }
    const int total = static_cast<int>(table.rowCount()) + 1;
    const bool isLong = table.rowCount() > TableExport::kLongListRows;
    if (!isLong && thread == Thread::WindowForShortLists) {
        done(finish(*file, TableExport::writeInto(table, format, file->device())));
        return;
    }

    auto progress = std::make_shared<Progress>();
    QPointer<QProgressDialog> shown;
    if (isLong) {
        shown = showProgress(window, total, progress);
    }
    AsyncTask::run(
        context.threadPool(), receiver,
        [table = std::move(table), format, file, progress] {
            TableExport::Control control;
            control.cancel = &progress->cancel;
            control.progress = [progress](int rows) { progress->rows.store(rows); };
            return TableExport::writeInto(table, format, file->device(), control);
        },
        [file, progress, dialog = shown, done = std::move(done)](Result result) {
            if (dialog != nullptr) {
                dialog->disconnect();
                dialog->hide();
                dialog->deleteLater();
            }
            // A cancel pressed after the last row was written still keeps the earlier file.
            done(finish(*file, progress->cancel.load() ? Result::Cancelled : result));
        });
}

}  // namespace ExportJob
