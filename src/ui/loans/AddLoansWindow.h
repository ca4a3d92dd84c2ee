#pragma once

#include <QList>

#include "core/loans/LoanBatch.h"
#include "ui/records/EntryGridWindow.h"

class QTableWidgetItem;

// "添加新借款记录": many loans typed into a grid, saved together with one loan date.
// Columns: 名字, 订单号, 类型 (借出/借入), 借款金额 (takes arithmetic), 收支账户, 备注.
class AddLoansWindow : public EntryGridWindow {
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

signals:
    // Loans were stored: the loan register should load its list again (sent when the window
    // closes after a save, or after saves that continued with a fresh grid).
    void loansChanged();

protected:
    void cellEdited(QTableWidgetItem* item) override;
    SaveJob prepareSave(const QString& dateTime) override;
    QString failureMessage(const SaveResult& result) const override;
    void announceSaved() override;

private:
    QList<LoanEntryRow> gridRows() const;
};
