/*
 * Offers a list of due occurrences to tick and posts the ticked ones to the store on a pool
 * thread. The owner fills it through setOccurrences(); after that the model holds the ticks and
 * amounts, and its tickedChanged signal keeps the count on the button current. postTicked() takes
 * a copy of the ticked rows, locks the controls and starts the job, whose result emits posted or
 * postFailed and then closes the window. While m_posting is set, neither a second posting nor a
 * close gets through.
 */
#include "ui/schedule/DueListWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/common/AsyncTask.h"
#include "core/schedule/DueListModel.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/ScheduleTexts.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"

DueListWindow::DueListWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("周期记账"));
    setWindowIcon(appIcon());
    resize(800, 360);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("dueHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    m_heading->setFont(headingFont);
    auto* hint = new QLabel(
        QStringLiteral(
            "勾选的项目将按各自的日期记账，金额可双击修改；“每次确认”的金额请核对后勾选。"),
        this);
    hint->setWordWrap(true);

    m_model = new DueListModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("dueList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Widths go by position, so they must follow the model's column order. The last column
    // stretches whatever is set for it.
    const int widths[] = {120, 100, 110, 120, 100, 70};
    for (int column = 0; column < int(std::size(widths)); ++column) {
        m_list->setColumnWidth(column, widths[column]);
    }

    m_post = new QPushButton(QStringLiteral("记账"), this);
    m_post->setObjectName(QStringLiteral("postButton"));
    // Enter presses this button; the other has autoDefault off so that it does not become the
    // default by taking the focus.
    m_post->setDefault(true);
    m_later = new QPushButton(QStringLiteral("以后再说"), this);
    m_later->setObjectName(QStringLiteral("laterButton"));
    m_later->setAutoDefault(false);
    connect(m_post, &QPushButton::clicked, this, &DueListWindow::postTicked);
    connect(m_later, &QPushButton::clicked, this, &DueListWindow::reject);
    connect(m_model, &DueListModel::tickedChanged, this, &DueListWindow::showCount);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_post);
    buttons->addWidget(m_later);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

void DueListWindow::setOccurrences(const QList<DueOccurrence>& occurrences) {
    m_model->setOccurrences(occurrences);
    m_heading->setText(ScheduleTexts::dueHeading(int(occurrences.size())));
    // Called directly, so the caption is right for the new rows without relying on a tick change.
    showCount();
}

void DueListWindow::showCount() {
    const int ticked = m_model->tickedCount();
    // Three ticked rows give "记账（3 笔）"; none gives the bare "记账".
    m_post->setText(ticked > 0 ? QStringLiteral("记账（") + QString::number(ticked) +
                                     QStringLiteral(" 笔）")
                               : QStringLiteral("记账"));
}

void DueListWindow::postTicked() {
    if (m_posting) {
        return;
    }
    // A copy by value: the worker never reads the model, which belongs to the window's thread.
    const QList<DueOccurrence> ticked = m_model->tickedOccurrences();
    if (ticked.isEmpty()) {
        m_prompter.remind(this, QStringLiteral("请先勾选要记账的周期记账！"));
        return;
    }
    m_posting = true;
    m_post->setEnabled(false);
    m_later->setEnabled(false);
    m_list->setEnabled(false);
    // The job captures this pointer, not the window, so the context has to outlive the job.
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, ticked] { return ScheduleStore::postAndLog(*context, ticked); },
        [this](const ScheduleStore::PostOutcome& outcome) {
            m_posting = false;
            // Either outcome leaves the controls disabled, because the window closes after a
            // failure too.
            if (!outcome.committed) {
                m_prompter.remind(this, kBusyText);
                emit postFailed();
            } else {
                emit posted(outcome.posted);
            }
            QDialog::reject();  // closes (and goes); not a postponing
        });
}

// Esc, the title bar's close button and "以后再说" all arrive here, so this one check covers them.
void DueListWindow::reject() {
    if (m_posting) {
        return;  // the posting's result closes the window
    }
    QDialog::reject();
}
