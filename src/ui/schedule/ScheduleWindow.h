#pragma once

#include <QDialog>

#include <optional>
#include "core/common/LatestRun.h"

#include "core/schedule/ScheduleStore.h"

class AppContext;
class Prompter;
class QPushButton;
class QTableView;
class ScheduleListModel;

// "周期记账": the account's schedules with their next date; 添加, 修改, 暂停/继续, 删除 and
// 编辑此后 (a change from a date on, leaving what was posted before it). Reads and writes run on
// the context's workers; the list is read again after each change. Not modal.
class ScheduleWindow : public QDialog {
    Q_OBJECT
public:
    ScheduleWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);

    ScheduleListModel* model() const { return m_model; }
    QTableView* list() const { return m_list; }
    // True while a read or a change runs.
    bool isBusy() const { return m_reads.isRunning() || m_writing; }
    // True once a change was stored while the window was open.
    bool changedSchedules() const { return m_changed; }

    void reload();
    void addSchedule();
    void editSchedule();
    void togglePause();
    void deleteSchedule();
    void editFromDate();

    static inline const QString kSaveFailedText =
        QStringLiteral("保存失败，周期记账没有保存！请检查磁盘空间或数据库是否被其他程序占用。");

signals:
    // The list was read again (after opening or a change).
    void reloaded();

private:
    // A copy of the selected schedule with its next date (a reload may replace the list while a
    // dialog is open), or nothing: while a read or change runs, or when none is chosen (then the
    // user is told to choose one).
    std::optional<ScheduleStore::ListedSchedule> selected();
    // Runs a change on a worker; then tells the user when it failed and reads the list again.
    void change(std::function<bool()> work);
    void showSelection();

    AppContext& m_context;
    Prompter& m_prompter;
    LatestRun m_reads;
    bool m_writing = false;
    bool m_changed = false;
    qint64 m_keepSelected = 0;

    ScheduleListModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_split = nullptr;
};
