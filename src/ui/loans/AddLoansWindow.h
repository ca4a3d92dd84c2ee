#pragma once

#include <QDialog>
#include <QList>

#include "core/loans/LoanBatch.h"

class AppContext;
class ChoiceComboFiller;
class EntryGridDelegate;
class Prompter;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;

// "添加新借款记录": many loans typed into a grid, saved together with one loan date.
// Columns: 名字, 订单号, 类型 (借出/借入), 借款金额 (takes arithmetic), 收支账户, 备注.
class AddLoansWindow : public QDialog {
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        OrderColumn,
        KindColumn,
        AmountColumn,
        AccountColumn,
        RemarkColumn,
        ColumnCount
    };

    AddLoansWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~AddLoansWindow() override;

    QDateTimeEdit* dateBox() const { return m_dateBox; }
    QLabel* lunarLabel() const { return m_lunarLabel; }
    QTableWidget* grid() const { return m_grid; }
    EntryGridDelegate* gridDelegate() const { return m_delegate; }
    QToolBar* toolBar() const { return m_toolBar; }
    QCheckBox* continuousBox() const { return m_continuous; }
    QPushButton* addButton() const { return m_addButton; }
    // True from the start of a save until its result has been applied.
    bool isSaving() const { return m_saving; }

    // Empties the grid and builds it again: titles, widths, centring, drop-down lists.
    void resetLoanGrid();
    // The "确定添加" button.
    void addLoans();

signals:
    // Loans were stored: the loan register should load its list again (sent when the window
    // closes after a save, or after saves that continued with a fresh grid).
    void loansChanged();
    // A save has been applied to the window (stored, refused or failed).
    void saveFinished();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void refreshGridChoices();
    void openListEditorFor(const QString& kind);
    void startCalculator();
    void clearGrid();
    void cellChanged(QTableWidgetItem* item);
    void finishSave(const LoanBatchOutcome& outcome);
    void setEditingEnabled(bool enabled);
    QList<LoanEntryRow> gridRows() const;
    QString cellText(int row, int column) const;

    AppContext& m_context;
    Prompter& m_prompter;
    ChoiceComboFiller* m_choiceFiller = nullptr;
    int m_rows = 50;
    bool m_reloadOnClose = false;
    bool m_saving = false;
    bool m_settingCell = false;

    QDateTimeEdit* m_dateBox = nullptr;
    QLabel* m_lunarLabel = nullptr;
    QToolBar* m_toolBar = nullptr;
    QTableWidget* m_grid = nullptr;
    EntryGridDelegate* m_delegate = nullptr;
    QCheckBox* m_continuous = nullptr;
    QPushButton* m_addButton = nullptr;
};
