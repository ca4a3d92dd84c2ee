#pragma once

#include <QDialog>

#include "core/schedule/Schedule.h"

class AppContext;
class DueListModel;
class Prompter;
class QLabel;
class QPushButton;
class QTableView;

// The due list: "有 3 笔周期记账到期", one row per due date with its own date, ticked unless its
// amount is confirmed at each date; amounts are editable. "记账" posts the ticked rows on a
// worker (all or nothing); "以后再说" closes the list and they are proposed again later. Not
// modal; it goes when it is closed.
class DueListWindow : public QDialog {
    Q_OBJECT
public:
    DueListWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    void setOccurrences(const QList<DueOccurrence>& occurrences);

    DueListModel* model() const { return m_model; }
    QTableView* list() const { return m_list; }
    QPushButton* postButton() const { return m_post; }
    QPushButton* laterButton() const { return m_later; }
    bool isPosting() const { return m_posting; }

    void postTicked();

    // What other saves say when the ledger could not be written.
    static inline const QString kBusyText =
        QStringLiteral("保存失败，记录没有保存！请检查磁盘空间或数据库是否被其他程序占用。");

signals:
    // The ticked dates were posted (count records stored); the window closes.
    void posted(int count);
    // The ledger could not be written: nothing was stored and the user was told; the window
    // closes and the dates are proposed again later.
    void postFailed();

protected:
    void reject() override;

private:
    void showCount();

    AppContext& m_context;
    Prompter& m_prompter;
    bool m_posting = false;

    DueListModel* m_model = nullptr;
    QLabel* m_heading = nullptr;
    QTableView* m_list = nullptr;
    QPushButton* m_post = nullptr;
    QPushButton* m_later = nullptr;
};
