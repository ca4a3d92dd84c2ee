#pragma once

#include <QList>

#include "core/records/RecordBatch.h"
#include "ui/records/EntryGridWindow.h"

class BudgetSaveWarning;
class QLabel;
class QTableWidgetItem;

// "添加新收支记录": a batch of records typed into a grid, saved together with one record time.
// Columns: 收支类别, 收入, 支出, 收支账户, 经手人, 备注; amount cells take arithmetic.
class AddRecordsWindow : public EntryGridWindow {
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

    // Shows the record time in place of the date box while 锁定记录时间 is on.
    QLabel* timeLabel() const { return m_timeLabel; }

signals:
    // The main window's list should be reloaded (a batch was saved and the window closes, or
    // the window closes after batches saved with "连续记账").
    void reloadRequested();

protected:
    void cellEdited(QTableWidgetItem* item) override;
    SaveJob prepareSave(const QString& dateTime) override;
    QString failureMessage(const SaveResult& result) const override;
    void announceSaved() override;
    QString closeQuestion() const override;

private:
    bool hasFilledRows() const;
    QTableWidgetItem* firstUncomputableCell() const;
    QList<EntryRow> gridRows() const;

    QLabel* m_timeLabel = nullptr;
    BudgetSaveWarning* m_budgetWarning = nullptr;
};
