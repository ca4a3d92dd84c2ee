#pragma once

#include <QDialog>
#include <QList>

#include "core/oplog/LogQuery.h"

class AppContext;
class ElidedLabel;
class LogListModel;
class LogLoader;
class Prompter;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableView;

// "日志管理": the logged-in account's operation-log entries, newest first, searched by time
// range, entry name and a keyword of the details, or all at once. Each search loads on the
// context's thread pool; a search started while another loads takes over. Opens showing this
// month's entries.
class LogManagementWindow : public QDialog {
    Q_OBJECT
public:
    explicit LogManagementWindow(AppContext& context, QWidget* parent = nullptr);

    // "搜索": the time range, item and keyword of the boxes.
    void search();
    // "所有日志": every entry of the account.
    void showAllEntries();
    // "修改历史": the change history window, not modal.
    void openChangeHistory();
    // The prompter the change history window opened from here asks with (the real message
    // boxes when none is set).
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

signals:
    // A search has ended and the list shows its entries.
    void entriesShown();
    // "修改历史" opened its window.
    void changeHistoryOpened(QDialog* window);

private:
    void startLoad(const LogFilter& filter);
    void showEntries(const QList<LogEntry>& entries);

    AppContext& m_context;
    LogListModel* m_model = nullptr;
    LogLoader* m_loader = nullptr;

    QDateTimeEdit* m_from = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QComboBox* m_item = nullptr;
    QLineEdit* m_keyword = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_allButton = nullptr;
    QPushButton* m_historyButton = nullptr;
    Prompter* m_prompter = nullptr;
    QTableView* m_list = nullptr;
    ElidedLabel* m_status0 = nullptr;
    ElidedLabel* m_status1 = nullptr;
};
