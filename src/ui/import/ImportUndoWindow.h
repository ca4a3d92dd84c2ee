#pragma once

#include <QDialog>
#include <QList>

#include "core/import/ImportLedger.h"

class QPushButton;
class QTableWidget;

// "撤销导入": the imports of the ledger account (time, file, records), newest first; "撤销这次导入"
// hands the chosen one back through undoRequested and closes the list.
class ImportUndoWindow : public QDialog {
    Q_OBJECT
public:
    ImportUndoWindow(const QList<ImportLedger::ImportEntry>& entries, QWidget* parent = nullptr);

    static inline const QString kTitle = QStringLiteral("撤销导入");

signals:
    void undoRequested(const ImportLedger::ImportEntry& entry);

private:
    QList<ImportLedger::ImportEntry> m_entries;
    QTableWidget* m_table = nullptr;
    QPushButton* m_undo = nullptr;
};
