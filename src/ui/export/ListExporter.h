#pragma once

#include <QObject>
#include <QString>

#include "core/export/TableExport.h"

class AppContext;
class Prompter;
class QAbstractItemModel;
class QWidget;

// The export of the record list and of the loan list ("导出表格"): asks for a path in the
// save dialog "Orlwen记账本导出表格" (XLS or CSV, the format chosen by the path), writes what
// the list shows (every column but the hidden id), adds the log entry "导出表格" and says
// "导出表格成功！". A window owns one exporter, which remembers the path chosen last and shows
// it in the dialog the next time.
class ListExporter : public QObject {
    Q_OBJECT
public:
    // logPrefix: put before the path in the log entry (empty for the record list,
    // "导出借款表格：" for the loan list). model: the list's model, read on the window thread.
    ListExporter(AppContext& context, Prompter& prompter, const QAbstractItemModel& model,
                 QString logPrefix, QWidget* window);

    void exportListToFile();

    // True while a long list is being read or written.
    bool isBusy() const { return m_busy; }
    QString lastPath() const { return m_lastPath; }

    static inline const QString kDialogTitle = QStringLiteral("Orlwen记账本导出表格");
    static inline const QString kXlsFilter = QStringLiteral("XLS表格 (*.xls)");
    static inline const QString kCsvFilter = QStringLiteral("CSV表格 (*.csv)");
    static inline const QString kLogName = QStringLiteral("导出表格");
    static inline const QString kSuccessText = QStringLiteral("导出表格成功！");
    static inline const QString kFailureText = QStringLiteral("导出表格失败，文件没有保存！");
    static inline const QString kTooManyRowsText =
        QStringLiteral("要导出的记录超过65535行，XLS表格放不下，请导出为CSV表格！");

signals:
    // An export has begun (a path was chosen); finished() follows.
    void started();
    // The export has ended: written, failed, cancelled or refused (not after a cancelled dialog).
    void finished(TableExport::Result result);

private:
    void report(const QString& path, TableExport::Result result);

    AppContext& m_context;
    Prompter& m_prompter;
    const QAbstractItemModel& m_model;
    QString m_logPrefix;
    QWidget* m_window;
    QString m_lastPath;
    bool m_busy = false;
};
