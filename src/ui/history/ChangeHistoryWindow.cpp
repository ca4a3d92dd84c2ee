/*
 * Shows the change history in two lists filled by background reads, and reverts the selected
 * change. load() reads entries and kinds on the thread pool, showEntries() fills the upper list
 * and selects its first row, and a change of the current row makes showRowsOfSelected() read the
 * lower list. revertSelected() chains plan, question and revert: the database steps run on
 * workers, the question and the messages on the window thread. m_reverting spans that chain,
 * keeping a second revert out and the revert button off. The workers get the context pointer and
 * copied values, not the widgets.
 */
#include "ui/history/ChangeHistoryWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "core/common/AsyncTask.h"
#include "core/history/ChangeListModel.h"
#include "core/history/ChangeRevert.h"
#include "core/history/ChangeRowsModel.h"
#include "core/startup/AppContext.h"
#include "core/startup/LedgerEvents.h"
#include "ui/common/AppIcon.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/Prompter.h"
#include "ui/history/RevertQuestion.h"

namespace {

// Item 0 of the kind box; search() recognises it by that index, not by its text.
const QString kAllKinds = QStringLiteral("全部");
// Widths by column for the two lists. The constructor's loops run to each model's ColumnCount, so
// a model with more columns than widths here would be read past the end of its array. The last
// column stretches to fill the list, whatever its width here.
constexpr int kEntryWidths[] = {150, 90, 420, 50, 70};
constexpr int kRowWidths[] = {70, 60, 50, 600};

// The setup both lists share: whole rows, one at a time, read only. The model is set here because
// a view gets a new selection model with each setModel(); the constructor may connect to
// selectionModel() only afterwards.
QTableView* makeList(const QString& name, QAbstractItemModel* model, QWidget* parent) {
    auto* list = new QTableView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(22);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setStretchLastSection(true);
    return list;
}

// With 3 reverted and 2 skipped the text is "已撤销这次修改，共恢复 3 笔；之后又被修改过的 2 笔保持不变。"; with none skipped
// the part after the semicolon is left out.
QString revertedText(const ChangeRevert::Outcome& outcome) {
    if (outcome.reverted == 0) {
        // Every row had changed again by the time of the revert, and each was kept.
        return QStringLiteral("没有恢复任何记录：这次修改涉及的 ") +
               QString::number(outcome.skipped) + QStringLiteral(" 笔之后都又被修改过，保持不变。");
    }
    QString text = QStringLiteral("已撤销这次修改，共恢复 ") + QString::number(outcome.reverted) +
                   QStringLiteral(" 笔");
    if (outcome.skipped > 0) {
        text += QStringLiteral("；之后又被修改过的 ") + QString::number(outcome.skipped) +
                QStringLiteral(" 笔保持不变");
    }
    return text + QStringLiteral("。");
}

// What one worker run of load() brings back, so that the list and the kind box are refreshed
// together.
struct Loaded {
    QList<ChangeHistory::Entry> entries;
    QStringList kinds;
};

}  // namespace

ChangeHistoryWindow::ChangeHistoryWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("修改历史"));
    setWindowIcon(appIcon());
    resize(900, 620);

    m_from = DateTimeBox::date(this, QStringLiteral("historyFrom"));
    m_to = DateTimeBox::date(this, QStringLiteral("historyTo"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("historyKind"));
    m_kind->addItem(kAllKinds);
    m_kind->setMinimumContentsLength(6);
    m_searchButton = new QPushButton(QStringLiteral("查询"), this);
    m_searchButton->setObjectName(QStringLiteral("historySearch"));
    m_allButton = new QPushButton(QStringLiteral("全部"), this);
    m_allButton->setObjectName(QStringLiteral("historyAll"));
    m_revertButton = new QPushButton(QStringLiteral("撤销这次修改"), this);
    m_revertButton->setObjectName(QStringLiteral("historyRevert"));
    m_revertButton->setEnabled(false);
    // In a QDialog push buttons are auto-default, so Enter in a date box would press one of them.
    for (QPushButton* button : {m_searchButton, m_allButton, m_revertButton}) {
        button->setAutoDefault(false);
    }

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("日期从："), this));
    filterRow->addWidget(m_from);
    filterRow->addWidget(new QLabel(QStringLiteral("到"), this));
    filterRow->addWidget(m_to);
    filterRow->addSpacing(6);
    filterRow->addWidget(new QLabel(QStringLiteral("修改类型："), this));
    filterRow->addWidget(m_kind);
    filterRow->addWidget(m_searchButton);
    filterRow->addWidget(m_allButton);
    filterRow->addStretch(1);

    m_model = new ChangeListModel(this);
    m_list = makeList(QStringLiteral("historyList"), m_model, this);
    for (int column = 0; column < ChangeListModel::ColumnCount; ++column) {
        m_list->setColumnWidth(column, kEntryWidths[column]);
    }
    m_rowsModel = new ChangeRowsModel(this);
    m_rows = makeList(QStringLiteral("historyRows"), m_rowsModel, this);
    for (int column = 0; column < ChangeRowsModel::ColumnCount; ++column) {
        m_rows->setColumnWidth(column, kRowWidths[column]);
    }
    m_rowsLabel = new QLabel(QStringLiteral("这次修改涉及的记录："), this);
    m_rowsLabel->setObjectName(QStringLiteral("historyRowsLabel"));

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(4);
    lowerLayout->addWidget(m_rowsLabel);
    lowerLayout->addWidget(m_rows, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_list);
    splitter->addWidget(lower);
    // Height gained by enlarging the window is shared 3 to 2: of 100 extra pixels the entries get
    // about 60 and the rows 40.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("historyStatus"));
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_status, 1);
    bottomRow->addWidget(m_revertButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(filterRow);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottomRow);

    connect(m_searchButton, &QPushButton::clicked, this, &ChangeHistoryWindow::search);
    connect(m_allButton, &QPushButton::clicked, this, &ChangeHistoryWindow::showAll);
    connect(m_revertButton, &QPushButton::clicked, this, &ChangeHistoryWindow::revertSelected);
    // Follows the current row, so the mouse, the arrow keys and selectRow() in showEntries() all
    // lead to the same read.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showRowsOfSelected(); });
    connect(&m_context.ledgerEvents(), &LedgerEvents::replaced, this, &QDialog::close);

    const QDate today = m_context.now().date();
    // addMonths() keeps to the length of the month: on 31 March the box starts at the last day of
    // February. The dates only prepare a later search, since the first list is loaded by showAll()
    // without them.
    m_from->setDate(today.addMonths(-1));
    m_to->setDate(today);
    showAll();
}

void ChangeHistoryWindow::search() {
    ChangeHistory::Search search;
    search.from = m_from->date();
    search.to = m_to->date();
    // Index 0 is kAllKinds, and -1 means nothing is chosen; both give an empty kind.
    search.kind = m_kind->currentIndex() > 0 ? m_kind->currentText() : QString();
    load(search);
}

void ChangeHistoryWindow::showAll() {
    // A default Search; the boxes keep their days and kind, although these don't apply to the list
    // then shown.
    load({});
}

void ChangeHistoryWindow::load(const ChangeHistory::Search& search) {
    // Stored before the read starts, so the reload after a revert repeats the search asked for
    // last, even if its result has not arrived yet.
    m_search = search;
    m_status->setText(QStringLiteral("正在读取修改历史……"));
    AppContext* context = &m_context;
    // The account is read here on the window thread and passed by value, so entries and kinds are
    // read for the same one.
    const int userId = m_context.loggedInId();
    m_entriesRun.start(
        m_context.threadPool(), this,
        [context, userId, search](std::stop_token) {
            return Loaded{ChangeHistory::entries(context->ledgerDb(), userId, search),
                          ChangeHistory::kinds(context->ledgerDb(), userId)};
        },
        [this](const Loaded& loaded) { showEntries(loaded.entries, loaded.kinds); });
}

void ChangeHistoryWindow::showEntries(const QList<ChangeHistory::Entry>& entries,
                                      const QStringList& kinds) {
    // The choice is kept by its text, because its index may shift when the kinds are read again.
    // If the kind is gone, findText() returns -1 and max() turns that into 0, all kinds.
    const QString chosen = m_kind->currentText();
    m_kind->blockSignals(true);
    m_kind->clear();
    m_kind->addItem(kAllKinds);
    m_kind->addItems(kinds);
    m_kind->setCurrentIndex(std::max(0, m_kind->findText(chosen)));
    m_kind->blockSignals(false);

    m_model->setEntries(entries);
    // Drops the rows of the entry selected before; with an empty result no new selection would
    // replace them.
    m_rowsModel->setRows({});
    m_status->setText(entries.isEmpty() ? QStringLiteral("没有找到修改记录。")
                                        : QStringLiteral("共 ") + QString::number(entries.size()) +
                                              QStringLiteral(" 次修改（最新的在最上面）"));
    // Off until an entry is selected: showRowsOfSelected() decides whether it may be pressed.
    m_revertButton->setEnabled(false);
    if (!entries.isEmpty()) {
        m_list->selectRow(0);
    }
    // Emitted when the upper list is ready; the rows of its first entry may still be loading, and
    // rowsShown() tells when they are there.
    emit entriesShown();
}

void ChangeHistoryWindow::showRowsOfSelected() {
    const QModelIndex current = m_list->currentIndex();
    // Refilling the model can leave no current row, or one beyond the new entries; entry() is only
    // called with a row inside the list.
    if (!current.isValid() || current.row() >= m_model->entryCount()) {
        m_revertButton->setEnabled(false);
        return;
    }
    const ChangeHistory::Entry entry = m_model->entry(current.row());
    // Both conditions are needed: the selection can still be moved during a revert, and that must
    // not turn the button on again.
    m_revertButton->setEnabled(!m_reverting && !entry.reverted);
    m_rowsLabel->setText(QStringLiteral("这次修改涉及的记录（") + QString::number(entry.rows) +
                         QStringLiteral(" 笔）："));
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    // Moving quickly through the list starts one read after another on m_rowsRun. The label above
    // already gives the new count, while the lower list keeps the old rows until the new ones
    // arrive.
    m_rowsRun.start(
        m_context.threadPool(), this,
        [context, userId, id = entry.id](std::stop_token) {
            return ChangeHistory::rows(context->ledgerDb(), userId, id);
        },
        [this](const QList<ChangeHistory::RowChange>& rows) {
            m_rowsModel->setRows(rows);
            emit rowsShown();
        });
}

// Leaving the busy state does not turn the revert button back on, because that depends on the
// selected entry; showRowsOfSelected() does it, called directly or through the reload.
void ChangeHistoryWindow::setBusy(bool busy) {
    m_reverting = busy;
    m_searchButton->setEnabled(!busy);
    m_allButton->setEnabled(!busy);
    if (busy) {
        m_revertButton->setEnabled(false);
    }
}

void ChangeHistoryWindow::revertSelected() {
    const QModelIndex current = m_list->currentIndex();
    if (m_reverting || !current.isValid() || current.row() >= m_model->entryCount()) {
        return;
    }
    // A copy, carried through all the steps below: the selection may move meanwhile, but the
    // question and the revert stay with the change the user pressed the button for.
    const ChangeHistory::Entry entry = m_model->entry(current.row());
    setBusy(true);
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    // The plan is read first because the question depends on how many rows were changed later.
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, id = entry.id] {
            return ChangeRevert::plan(context->ledgerDb(), userId, id);
        },
        [this, entry, context](const ChangeRevert::Plan& plan) {
            // The entry comes from the last load, so it may have been reverted or removed since;
            // the plan reflects the ledger now.
            if (!plan.found || plan.reverted) {
                m_prompter.remind(this, ChangeRevert::messageFor(
                                            plan.found ? ChangeRevert::Result::AlreadyReverted
                                                       : ChangeRevert::Result::NotFound));
                setBusy(false);
                emit revertFinished();
                return;
            }
            const std::optional<ChangeRevert::Answer> answer =
                RevertQuestion::ask(m_prompter, this, entry, plan);
            // Nothing has been changed at this point. Selecting the rows again is what gives the
            // button back.
            if (!answer) {
                setBusy(false);
                showRowsOfSelected();
                emit revertFinished();
                return;
            }
            m_status->setText(QStringLiteral("正在撤销这次修改……"));
            AsyncTask::run(
                m_context.threadPool(), this,
                [context, id = entry.id, a = *answer] {
                    return ChangeRevert::revertAndLog(*context, id, a);
                },
                [this](const ChangeRevert::Outcome& outcome) {
                    // Must come before load(): showEntries() selects the first row, and the button
                    // would stay off if m_reverting were still set.
                    setBusy(false);
                    if (outcome.result == ChangeRevert::Result::Reverted) {
                        m_context.ledgerEvents().announceRecordsChanged();
                        m_prompter.congratulate(this, revertedText(outcome));
                    } else {
                        // A refused revert is followed by the reload as well, since the refusal
                        // may mean that the list is out of date.
                        m_prompter.remind(this, ChangeRevert::messageFor(outcome.result));
                    }
                    load(m_search);  // the same search again, with the revert on top
                    emit revertFinished();
                });
        });
}
