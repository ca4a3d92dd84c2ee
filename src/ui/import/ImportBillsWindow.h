#pragma once

#include <QWidget>

#include "core/import/DateOrderQuestion.h"
#include "core/import/ImportLedger.h"

class AppContext;
class BudgetSaveWarning;
class ChoiceComboFiller;
class ImportBillsController;
class ImportPreviewDelegate;
class Prompter;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// "导入账单": a bill file chosen with "选择账单文件…" or dropped on the window is read into a
// preview (a table of unknown columns first asks which column is which, ColumnMappingWindow) (what
// kind of bill, how many rows it says it holds, each row with its badge, 时间, editable 收支类别
// and 收支账户, 收入, 支出, 备注); one 经手人 for all rows; "记住这个分类" turns the current row's
// category into a rule; "导入选中的记录" stores the ticked rows in one transaction; "撤销导入"
// lists the imports and removes one. The work is the controller's; this window shows it and asks
// the user (Prompter). Not modal.
class ImportBillsWindow : public QWidget {
    Q_OBJECT
public:
    ImportBillsWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    ImportBillsController& controller() const { return *m_controller; }

    // Reads the file into the preview (as choosing or dropping it does).
    void openFile(const QString& path);
    // "选择账单文件…".
    void chooseFile();
    // "记住这个分类" for the current row.
    void rememberCategory();
    // "导入选中的记录".
    void importTicked();
    // "撤销导入": the imports are read on a worker, then listed (importListShown follows).
    void showImports();
    // "分类规则…": the remembered rules, to edit and delete.
    void showRules();

    static inline const QString kTitle = QStringLiteral("导入账单");

signals:
    // Records were stored or removed: the main window's list is loaded again.
    void recordsChanged();
    // The preview shows a newly read file (or its failure was told).
    void previewShown();
    // The list of imports of "撤销导入" is open.
    void importListShown();
    // An undo asked for in that list has been answered: refused, declined or started.
    void undoAnswered();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showPreview();
    void showCounts();
    void setBusy(bool busy);
    void openImportList(const QList<ImportLedger::ImportEntry>& entries);
    // With the import's plan read: asks how to undo the import (how many records go, how many
    // changed since stay) and starts the undo that was chosen.
    void askAndUndo(const ImportLedger::ImportEntry& entry, const ImportLedger::UndoPlan& plan);
    void askUndoQuestion(const ImportLedger::ImportEntry& entry,
                         const ImportLedger::UndoPlan& plan);

    Prompter& m_prompter;
    BudgetSaveWarning* m_budgetWarning = nullptr;
    ImportBillsController* m_controller;
    ChoiceComboFiller* m_filler;
    ImportPreviewDelegate* m_delegate;
    QPushButton* m_chooseButton;
    QPushButton* m_undoButton;
    QLabel* m_formatLabel;
    QTableView* m_table;
    QComboBox* m_handlerCombo;
    QPushButton* m_tickAllButton;
    QPushButton* m_tickNoneButton;
    QPushButton* m_rememberButton;
    QPushButton* m_rulesButton;
    QLabel* m_countsLabel;
    QPushButton* m_importButton;
    // The QIF date order: asked once per file.
    DateOrderQuestion m_dateOrder;
};
