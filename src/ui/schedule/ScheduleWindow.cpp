/*
 * Shows the schedules in a table and carries out changes to them. Each action takes a copy of the
 * selected row, asks the user where needed, and hands the write to a worker; when that ends,
 * reload() reads the list again and reselects a row. m_writing and m_reads together make up
 * isBusy(), which blocks new actions in the meantime. m_keepSelected carries the id of the row to
 * select across the reload.
 */
#include "ui/schedule/ScheduleWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/common/AsyncTask.h"
#include "core/schedule/ScheduleListModel.h"
#include "core/schedule/ScheduleStore.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"
#include "ui/schedule/ScheduleEditDialog.h"

namespace {

// In a QDialog, push buttons are auto-default, so pressing Enter in the table could trigger one of
// them; that is turned off here.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Carries success beside the list, so that a failed reading does not look like an account without
// schedules.
struct ListRead {
    bool ok = false;
    QList<ScheduleStore::ListedSchedule> schedules;
};

}  // namespace

ScheduleWindow::ScheduleWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("周期记账"));
    setWindowIcon(appIcon());
    resize(860, 460);

    m_model = new ScheduleListModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("scheduleList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {110, 150, 140, 100, 70, 110};
    for (int column = 0; column < int(std::size(widths)); ++column) {
        m_list->setColumnWidth(column, widths[column]);
    }
    connect(m_list, &QTableView::doubleClicked, this, [this] { editSchedule(); });
    // This has to come after setModel(), which gives the view a new selection model; a connection
    // to an earlier one would no longer report anything.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ScheduleWindow::showSelection);

    m_add = button(QStringLiteral("添加"), "addButton", this);
    m_edit = button(QStringLiteral("修改"), "editButton", this);
    m_pause = button(QStringLiteral("暂停"), "pauseButton", this);
    m_delete = button(QStringLiteral("删除"), "deleteButton", this);
    m_split = button(QStringLiteral("编辑此后"), "splitButton", this);
    m_split->setToolTip(QStringLiteral("从某一日期起修改，之前已记账的记录不变"));
    QPushButton* close = button(QStringLiteral("关闭"), "closeButton", this);
    connect(m_add, &QPushButton::clicked, this, &ScheduleWindow::addSchedule);
    connect(m_edit, &QPushButton::clicked, this, &ScheduleWindow::editSchedule);
    connect(m_pause, &QPushButton::clicked, this, &ScheduleWindow::togglePause);
    connect(m_delete, &QPushButton::clicked, this, &ScheduleWindow::deleteSchedule);
    connect(m_split, &QPushButton::clicked, this, &ScheduleWindow::editFromDate);
    connect(close, &QPushButton::clicked, this, &ScheduleWindow::reject);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_edit, m_pause, m_delete, m_split}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // Nothing is selected yet, so this turns off the four buttons that need a row.
    showSelection();
    reload();
}

// A failed reading leaves the model as it was, so the user keeps seeing the previous list.
// reloaded() is emitted in either case.
void ScheduleWindow::reload() {
    AppContext* context = &m_context;
    m_reads.start(
        m_context.threadPool(), this,
        [context](std::stop_token) {
            ListRead read;
            read.ok =
                ScheduleStore::list(context->ledgerDb(), context->loggedInId(), read.schedules);
            return read;
        },
        [this](const ListRead& read) {
            if (!read.ok) {
                m_prompter.remind(
                    this, QStringLiteral("读取周期记账失败，请检查数据库是否被其他程序占用。"));
            } else {
                m_model->setSchedules(read.schedules);
                // The row is looked up by id, since its position may differ after a change. If the
                // id is not found, no row is selected here.
                const int row = m_model->rowOf(m_keepSelected);
                if (row >= 0) {
                    m_list->selectRow(row);
                }
            }
            // Needed even when the selection did not change: the buttons also depend on isBusy(),
            // and the pause text on the paused flag that was just read.
            showSelection();
            emit reloaded();
        });
}

std::optional<ScheduleStore::ListedSchedule> ScheduleWindow::selected() {
    if (isBusy()) {
        return std::nullopt;  // the buttons are off until the list is read again
    }
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // The view allows a single row, so the first one is the selection. The bounds check protects
    // at(), which must not be given an index outside the list.
    if (rows.isEmpty() || rows.first().row() >= m_model->schedules().size()) {
        m_prompter.remind(this, QStringLiteral("请先选择一个周期记账！"));
        return std::nullopt;
    }
    return m_model->schedules().at(rows.first().row());
}

// Brings the buttons in line with the selection and the busy state. It runs on each selection
// change, but a change of m_writing sends no signal, so code that sets it has to call this itself.
void ScheduleWindow::showSelection() {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    const bool chosen = !rows.isEmpty() && !isBusy();
    for (QPushButton* b : {m_edit, m_pause, m_delete, m_split}) {
        b->setEnabled(chosen);
    }
    m_add->setEnabled(!isBusy());
    // The button names what a click will do: a paused schedule shows 继续, a running one, or no
    // selection, 暂停.
    const bool paused = !rows.isEmpty() && rows.first().row() < m_model->schedules().size() &&
                        m_model->schedules().at(rows.first().row()).schedule.paused;
    m_pause->setText(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
}

// m_writing is set before showSelection(), which reads it through isBusy() to turn the buttons
// off. It is cleared before reload(), whose reading then takes over the busy state. The list is
// also read after a failure. work runs on a worker, so it should capture plain values and not
// touch widgets.
void ScheduleWindow::change(std::function<bool()> work) {
    m_writing = true;
    showSelection();
    AsyncTask::run(m_context.threadPool(), this, std::move(work), [this](bool stored) {
        m_writing = false;
        if (stored) {
            m_changed = true;
        } else {
            m_prompter.remind(this, kSaveFailedText);
        }
        reload();
    });
}

void ScheduleWindow::addSchedule() {
    if (isBusy()) {
        return;  // the buttons are off until the list is read again
    }
    Schedule initial;
    const QDate today = m_context.now().date();
    // The form opens with a repetition of every 1 month counted from today.
    initial.recurrence = Recurrence::from(Recurrence::Unit::Months, 1, today);
    ScheduleEditDialog dialog(m_context, m_prompter, QStringLiteral("添加周期记账"), initial, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The id of the new schedule is not known here: work only reports whether add() returned
    // something other than 0. So no id is kept for the reload.
    m_keepSelected = 0;
    AppContext* context = &m_context;
    const Schedule schedule = dialog.schedule();
    change([context, schedule] {
        return ScheduleStore::add(context->ledgerDb(), context->loggedInId(), schedule) != 0;
    });
}

// Also runs on a double click in the table. entry is a copy, so chosen stays valid while the
// dialog is open, whatever happens to the model.
void ScheduleWindow::editSchedule() {
    const std::optional<ScheduleStore::ListedSchedule> entry = selected();
    if (!entry) {
        return;
    }
    const Schedule& chosen = entry->schedule;
    m_keepSelected = chosen.id;
    ScheduleEditDialog dialog(m_context, m_prompter, QStringLiteral("修改周期记账"), chosen, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    AppContext* context = &m_context;
    const Schedule schedule = dialog.schedule();
    // The schedule still has its id, because the dialog began with a copy of chosen; update() gets
    // no separate one.
    change([context, schedule] {
        return ScheduleStore::update(context->ledgerDb(), context->loggedInId(), schedule);
    });
}

// The new state is fixed here from the copied row, so the worker sets a definite value instead of
// flipping whatever it finds. The date is also taken now, not when the worker gets to run.
void ScheduleWindow::togglePause() {
    const std::optional<ScheduleStore::ListedSchedule> entry = selected();
    if (!entry) {
        return;
    }
    const Schedule& chosen = entry->schedule;
    m_keepSelected = chosen.id;
    AppContext* context = &m_context;
    const qint64 id = chosen.id;
    const bool pause = !chosen.paused;
    const QDate today = m_context.now().date();
    change([context, id, pause, today] {
        return ScheduleStore::setPaused(context->ledgerDb(), context->loggedInId(), id, pause,
                                        today);
    });
}

void ScheduleWindow::deleteSchedule() {
    const std::optional<ScheduleStore::ListedSchedule> entry = selected();
    if (!entry) {
        return;
    }
    const Schedule& chosen = entry->schedule;
    if (!m_prompter.askYesNo(this, QStringLiteral("确定要删除周期记账“") + chosen.record.category +
                                       QStringLiteral("”吗？已记账的记录不会删除。"))) {
        return;
    }
    // Set only after the user agreed, as the deleted id cannot be selected again.
    m_keepSelected = 0;
    AppContext* context = &m_context;
    const qint64 id = chosen.id;
    change([context, id] {
        return ScheduleStore::remove(context->ledgerDb(), context->loggedInId(), id);
    });
}

// Follows the same steps as change(), but cannot use it: a split has four outcomes and may return
// a new id, while change() handles only true or false.
void ScheduleWindow::editFromDate() {
    const std::optional<ScheduleStore::ListedSchedule> entry = selected();
    if (!entry) {
        return;
    }
    const Schedule& chosen = entry->schedule;
    m_keepSelected = chosen.id;
    const QDate next = entry->next;
    const QDate today = m_context.now().date();
    ScheduleEditDialog dialog(m_context, m_prompter, QStringLiteral("编辑此后"), chosen, this);
    // The next date is proposed as the first one to change. A schedule without a next date falls
    // back to today.
    dialog.askFromDate(next.isValid() ? next : today);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    AppContext* context = &m_context;
    const qint64 id = chosen.id;
    const QDate from = dialog.fromDate();
    const Schedule changed = dialog.schedule();
    m_writing = true;
    showSelection();
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, id, from, changed] {
            return ScheduleStore::splitFrom(context->ledgerDb(), context->loggedInId(), id, from,
                                            changed);
        },
        [this](const ScheduleStore::SplitOutcome& outcome) {
            m_writing = false;
            switch (outcome.result) {
                case ScheduleStore::SplitResult::Split:
                    m_changed = true;
                    // After a split the new schedule is selected on reload. The other outcomes
                    // leave the id set above, so the original row stays selected.
                    m_keepSelected = outcome.newId;
                    break;
                case ScheduleStore::SplitResult::PostedFromThen:
                    m_prompter.remind(this, QStringLiteral("该日期及以后已有记账，只能修改之后的"
                                                           "日期，请选择更晚的日期！"));
                    break;
                case ScheduleStore::SplitResult::NothingLeft:
                    m_prompter.remind(this, QStringLiteral("从该日期起已没有要记账的日期！"));
                    break;
                case ScheduleStore::SplitResult::Failed:
                    m_prompter.remind(this, kSaveFailedText);
                    break;
            }
            // Runs for every outcome, so the table and the buttons are refreshed after a refusal
            // or failure as well.
            reload();
        });
}
