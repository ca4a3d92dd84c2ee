#pragma once

#include <QString>

#include <functional>

#include "core/export/TableExport.h"

class QAbstractItemModel;
class QObject;
class QThreadPool;
class QWidget;

// Exports what a list shows to a file. A short list is read and written at once on the window
// thread. A long one is read in slices between events (SnapshotReader) and written on a worker,
// behind a window-modal progress dialog "正在导出表格…" that shows the percentage done and has a
// cancel button; the dialog keeps the user from changing the list while it is read. The bytes go
// to a temporary file beside the target, which is moved into place on the window thread, and
// only when the dialog was not cancelled by then: a cancelled or failed export leaves the
// earlier file untouched and no file of its own.
namespace ExportJob {

using Done = std::function<void(TableExport::Result)>;

// Where a short list is written: at once on the window thread, or on a worker like a long one
// (without the progress dialog).
enum class Thread { WindowForShortLists, AlwaysWorker };

// Exports columns firstColumn..last of the model. done runs on the window thread, with receiver
// still alive (it is dropped otherwise); for a short list written on the window thread before
// run() returns.
void run(QThreadPool& pool, QWidget* window, const QAbstractItemModel& model, int firstColumn,
         TableExport::Format format, const QString& path, QObject* receiver, Done done,
         Thread thread = Thread::WindowForShortLists);

inline const QString kProgressText = QStringLiteral("正在导出表格…");

// The progress dialog's scale: reading the list takes this share of it, writing the rest
// (measured on a million rows: 3.4 s to read the texts, 0.2 s to write the CSV file).
constexpr int kProgressSteps = 1000;
constexpr int kReadingSteps = 940;

}  // namespace ExportJob
