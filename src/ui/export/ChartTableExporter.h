#pragma once

#include <QObject>
#include <QString>

#include "core/export/TableExport.h"

class AppContext;
class Prompter;
class QAbstractItemModel;
class QWidget;

// The export of the comparison table ("导出表格" of the comparison chart window): asks for a
// path in the dialog "保存为XLS表格", starting in the folder XLS beside the program (made
// first), writes every column of the table, the first (the period) included, as XLS whatever
// the extension, and opens the file with the application the system associates with it. No
// log entry and no success message. The dialog is shown on the window thread; only the writing
// runs on a worker (or at once for a short table).
class ChartTableExporter : public QObject {
    Q_OBJECT
public:
    ChartTableExporter(AppContext& context, Prompter& prompter, const QAbstractItemModel& model,
                       QWidget* window);

    void exportChartList();

    QString lastPath() const { return m_lastPath; }
    // The folder the dialog starts in.
    QString xlsFolder() const;

    static inline const QString kDialogTitle = QStringLiteral("保存为XLS表格");
    static inline const QString kFilter = QStringLiteral("XLS表格 (*.xls)");

signals:
    void finished(TableExport::Result result);

private:
    AppContext& m_context;
    Prompter& m_prompter;
    const QAbstractItemModel& m_model;
    QWidget* m_window;
    QString m_lastPath;
    bool m_busy = false;
};
