#pragma once

#include <QDialog>
#include <QList>

#include "core/common/LatestRun.h"
#include "core/history/ChangeHistory.h"

class AppContext;
class ChangeListModel;
class ChangeRowsModel;
class Prompter;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

// "修改历史": the logged-in account's changes of records and loans, newest first, searched by
// day and kind; below, the rows of the change selected; "撤销这次修改" reverts it as a whole
// after asking (RevertQuestion). Every read and the revert run on the context's thread pool; a
// search started while another loads takes over. After a revert the list reloads and the record
// list of the main window too (LedgerEvents::recordsChanged). Not modal.
class ChangeHistoryWindow : public QDialog {
    Q_OBJECT
public:
    ChangeHistoryWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    // "查询": the days and kind of the boxes.
    void search();
    // "全部": every change of the account.
    void showAll();
    // "撤销这次修改" on the selected change.
    void revertSelected();

signals:
    // The list shows the changes of the latest search.
    void entriesShown();
    // The rows of the selected change are shown.
    void rowsShown();
    // A revert has ended (done or refused), its message told.
    void revertFinished();

private:
    void load(const ChangeHistory::Search& search);
    void showEntries(const QList<ChangeHistory::Entry>& entries, const QStringList& kinds);
    void showRowsOfSelected();
    void setBusy(bool busy);

    AppContext& m_context;
    Prompter& m_prompter;
    LatestRun m_entriesRun;
    LatestRun m_rowsRun;
    bool m_reverting = false;
    ChangeHistory::Search m_search;  // the latest search, loaded again after a revert

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_allButton = nullptr;
    QTableView* m_list = nullptr;
    QTableView* m_rows = nullptr;
    QLabel* m_rowsLabel = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_revertButton = nullptr;
    ChangeListModel* m_model = nullptr;
    ChangeRowsModel* m_rowsModel = nullptr;
};
