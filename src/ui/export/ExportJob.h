#pragma once

#include <QString>

#include <functional>

#include "core/export/TableExport.h"

class AppContext;
class QObject;
class QWidget;

// Writes a snapshot of a list to a file. A short list is written at once on the window thread;
// a long one on a worker, behind a window-modal progress dialog "正在导出表格…" with a cancel
// button. The bytes go to a temporary file beside the target, which is moved into place on the
// window thread, and only when the dialog was not cancelled by then: a cancelled or failed
// export leaves the earlier file untouched.
namespace ExportJob {

using Done = std::function<void(TableExport::Result)>;

// Where a short list is written: at once on the window thread, or on a worker like a long one
// (without the progress dialog).
enum class Thread { WindowForShortLists, AlwaysWorker };

// done runs on the window thread, with receiver still alive (it is dropped otherwise); for a
// short list written on the window thread before run() returns.
void run(AppContext& context, QWidget* window, EncodedTable table, TableExport::Format format,
         const QString& path, QObject* receiver, Done done,
         Thread thread = Thread::WindowForShortLists);

inline const QString kProgressText = QStringLiteral("正在导出表格…");

}  // namespace ExportJob
