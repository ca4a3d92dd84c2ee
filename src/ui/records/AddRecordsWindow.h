#pragma once

#include <QDialog>
#include <QList>

#include "core/records/RecordBatch.h"

class AppContext;
class ChoiceComboFiller;
class EntryGridDelegate;
class Prompter;
class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;

// "添加新收支记录": a batch of records typed into a grid, saved together with one record time.
// Columns: 收支类别, 收入, 支出, 收支账户, 经手人, 备注; amount cells take arithmetic.
class AddRecordsWindow : public QDialog {
    Q_OBJECT
public:
    enum Column {
        CategoryColumn,
        IncomeColumn,
        ExpenseColumn,
        AccountColumn,
        HandlerColumn,
        RemarkColumn,
        ColumnCount
    };

    AddRecordsWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~AddRecordsWindow() override;

    QDateTimeEdit* dateBox() const { return m_dateBox; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QLabel* lunarLabel() const { return m_lunarLabel; }
    QTableWidget* grid() const { return m_grid; }
    EntryGridDelegate* gridDelegate() const { return m_delegate; }
    QToolBar* toolBar() const { return m_toolBar; }
    QCheckBox* continuousBox() const { return m_continuous; }
    QPushButton* addButton() const { return m_addButton; }
    bool reloadOnClose() const { return m_reloadOnClose; }
    // True from the start of a save until its result has been applied.
    bool isSaving() const { return m_saving; }

    // Empties the grid and builds it again: titles, widths, centring, drop-down lists.
    void resetEntryGrid();
    // The "确定添加" button.
    void confirmAdd();
    // Closing (Esc, the window's ×): asks first while the grid holds rows not yet saved.
    void reject() override;

signals:
    // The main window's list should be reloaded (a batch was saved and the window closes, or
    // the window closes after batches saved with "连续记账").
    void reloadRequested();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void applyTimeLock();
    void refreshGridChoices();
    void openListEditorFor(const QString& kind);
    void startCalculator();
    void clearGrid();
    void showLunarDate();
    void cellChanged(QTableWidgetItem* item);
    void saveNewRecords();
    void finishSave(const BatchOutcome& outcome);
    void setEditingEnabled(bool enabled);
    void moveToFirstCell();
    bool hasFilledRows() const;
    QTableWidgetItem* firstUncomputableCell() const;
    QList<EntryRow> gridRows() const;
    QString cellText(int row, int column) const;

    AppContext& m_context;
    Prompter& m_prompter;
    ChoiceComboFiller* m_choiceFiller = nullptr;  // reads the lists for the drop-downs
    int m_rows = 50;
    bool m_reloadOnClose = false;
    bool m_saving = false;
    bool m_settingCell = false;
    int m_lunarRequest = 0;

    QDateTimeEdit* m_dateBox = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_lunarLabel = nullptr;
    QToolBar* m_toolBar = nullptr;
    QTableWidget* m_grid = nullptr;
    EntryGridDelegate* m_delegate = nullptr;
    QCheckBox* m_continuous = nullptr;
    QPushButton* m_addButton = nullptr;
};
