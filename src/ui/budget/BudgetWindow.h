#pragma once

#include <QWidget>

#include <optional>

#include "core/budget/BudgetStore.h"
#include "core/common/LatestRun.h"

class AppContext;
class BudgetMonth;
class BudgetMonthModel;
class ListExporter;
class Prompter;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

// "预算设置": the budgets of one month beside what the account's records of that month hold, per
// category of the 收支类别 list (and the categories with records or budgets it does not hold),
// then the total budget and the income target. A budget is edited in place (arithmetic as in the
// entry grid; an emptied cell removes it); "复制上月预算" takes the previous month's budgets as
// this month's own. The month is read on a worker, the newest request winning; edits are written
// on a worker and the month read again. The month view exports through the list export and
// prints through the print preview settings.
class BudgetWindow : public QWidget {
    Q_OBJECT
public:
    BudgetWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // The month shown, "yyyy-MM".
    QString month() const;
    void setMonth(const QString& month);
    const BudgetMonthModel& model() const { return *m_model; }

signals:
    // The month view shows what the ledger holds (after a read).
    void loaded();
    // An amount edit or a copy was written (or refused by the ledger).
    void written(bool ok);

private:
    void reload();
    void store(BudgetStore::Kind kind, const QString& category, std::optional<qint64> cents);
    void copyPreviousMonth();
    void exportMonth();
    void printMonth();
    void setBusy(bool busy);

    AppContext& m_context;
    Prompter& m_prompter;
    BudgetMonthModel* m_model = nullptr;
    QDateEdit* m_monthBox = nullptr;
    QCheckBox* m_onlyThisMonth = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_status = nullptr;
    ListExporter* m_exporter = nullptr;
    LatestRun m_read;
    int m_writing = 0;
};
