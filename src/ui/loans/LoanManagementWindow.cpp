/*
 * Lists the ledger's loans and is the place from which they are searched, added, edited, repaid,
 * deleted and exported. The searches and view buttons set m_view and call loadLoans, the loader
 * reads on a worker, and showLoaded puts rows and totals on screen. Because m_view is kept, a
 * reload through m_reloadTimer repeats the same view. An edit or a repayment rereads just its own
 * loan, while additions and deletions reload the list. Actions on a loan start from the selected
 * row and go on with its id, since rows can move while a worker runs.
 */
#include "ui/loans/LoanManagementWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/accounts/AccountService.h"
#include "core/common/AsyncTask.h"
#include "core/loans/LoanListModel.h"
#include "core/loans/LoanLoader.h"
#include "core/loans/LoanSort.h"
#include "core/oplog/OperationLog.h"
#include "core/startup/AppContext.h"
#include "core/startup/LedgerEvents.h"
#include "ui/common/AppIcon.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/Prompter.h"
#include "ui/export/ListExporter.h"
#include "ui/loans/AddLoansWindow.h"
#include "ui/loans/EditLoanWindow.h"
#include "ui/loans/RepaymentWindow.h"

namespace {

// Indexed by model column. A column added to the model without a width here would get 0 and not be
// seen. The widths add up to 965, which fits the list's 997 at the opening window width of 1005.
constexpr int kColumnWidths[LoanColumnCount] = {0, 60, 90, 120, 120, 55, 100, 100, 120, 200};
// The height of the controls above the list (more when a large font needs it); the list takes
// the window less 8 wide and less 100 high.
constexpr int kControlsHeight = 72;
constexpr int kListMarginWidth = 8;
constexpr int kListMarginHeight = 100;
constexpr int kStatus0Width = 300;
constexpr int kGroupGap = 16;
// The list keeps at least this height when the window is made small.
constexpr int kListMinimumHeight = 120;

QDateEdit* makeDateBox(const QString& name, const QDate& date, QWidget* parent) {
    QDateEdit* box = DateTimeBox::date(parent, name);
    box->setDate(date);
    return box;
}

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Builds the parts in the order they depend on each other: the model before the exporter and the
// table that use it, the controls, table and status bar before the sizes are worked out, and the
// first search at the very end.
LoanManagementWindow::LoanManagementWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_prompter(prompter) {
    setWindowTitle(kTitle);
    setWindowIcon(appIcon());

    m_model = new LoanListModel(this);
    m_loader = new LoanLoader(context, this);
    connect(m_loader, &LoanLoader::loaded, this,
            [this](const std::shared_ptr<LoanList>& loans) { showLoaded(*loans); });
    m_exporter = new ListExporter(context, prompter, *m_model, kExportLogPrefix, this);
    m_exporter->setObjectName(QStringLiteral("loanListExporter"));
    // Single shot, so a series of reload requests ends in one load instead of repeating it.
    m_reloadTimer.setSingleShot(true);
    connect(&m_reloadTimer, &QTimer::timeout, this, &LoanManagementWindow::loadLoans);
    // Loans changed elsewhere (a change reverted from the change history): read again.
    connect(&context.ledgerEvents(), &LedgerEvents::recordsChanged, this,
            [this] { requestReload(0); });

    buildControls();
    buildList();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_status0 = new ElidedLabel(QString(), m_statusBar);
    m_status0->setObjectName(QStringLiteral("loanStatus0"));
    // Part 0 takes its longest fixed texts whole in the window's font: the date range of two
    // days, and the welcome text it starts with.
    int status0Width = kStatus0Width;
    const QDate today = m_context.now().date();
    for (const QString& text : {LoanView::dateRange(today, today).statusText(), kWelcomeText}) {
        m_status0->setText(text);
        status0Width = std::max(status0Width, m_status0->fullTextWidth());
    }
    // Fixed at the widest text measured, at least 300, so the second part does not shift when the
    // view's text changes.
    m_status0->setFixedWidth(status0Width);
    m_status1 = new ElidedLabel(kHintText, m_statusBar);
    m_status1->setObjectName(QStringLiteral("loanStatus1"));
    // Ignored lets this part become narrower than its text, so a long line of totals cannot force
    // the window wider.
    m_status1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusBar->addWidget(m_status0);
    m_statusBar->addWidget(m_status1, 1);

    // Focusing a date box ticks the date radio; focusing the keyword box ticks its radio.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { checkRadioOfFocus(now); });

    // The window never gets so small that a control's text would be cut.
    setMinimumSize(
        m_controls->minimumSizeHint().width(),
        std::max(kListMarginHeight, controlsHeight() + m_statusBar->sizeHint().height()) +
            kListMinimumHeight);
    // From here on resizeEvent may run; it places m_controls, m_list and m_statusBar, which must
    // all exist.
    resize(1005, 650);
    // The date radio starts checked and both dates are today, so the window opens with the range
    // from today to today.
    searchLoans();
}

// Creates the controls above the list, lays them out in two rows and connects them. Qt's tab order
// follows creation, so moving a creation line also moves its place in the tab order, whatever the
// layout says.
void LoanManagementWindow::buildControls() {
    m_controls = new QWidget(this);
    const QDate today = m_context.now().date();

    // Made in the order the controls read and take focus: the three loan-entry buttons, the date
    // search, the keyword search and its button, the kind boxes and the view buttons.
    m_addButton = makeButton(QStringLiteral("添加新借款"), QStringLiteral("loanAdd"), m_controls);
    m_editButton =
        makeButton(QStringLiteral("修改借款信息"), QStringLiteral("loanEdit"), m_controls);
    m_repayButton =
        makeButton(QStringLiteral("还款信息登记"), QStringLiteral("loanRepay"), m_controls);

    m_dateRadio = new QRadioButton(QStringLiteral("根据借款日期从"), m_controls);
    m_dateRadio->setObjectName(QStringLiteral("loanDateRadio"));
    // The two radios exclude each other because they share the parent m_controls; no button group
    // is needed, and searchLoans can decide by this one alone.
    m_dateRadio->setChecked(true);
    m_from = makeDateBox(QStringLiteral("loanFrom"), today, m_controls);
    m_to = makeDateBox(QStringLiteral("loanTo"), today, m_controls);
    m_keywordRadio =
        new QRadioButton(QStringLiteral("名字、订单号、收支账户、备注的关键字："), m_controls);
    m_keywordRadio->setObjectName(QStringLiteral("loanKeywordRadio"));
    m_keyword = new QLineEdit(m_controls);
    m_keyword->setObjectName(QStringLiteral("loanKeyword"));
    m_keyword->setMinimumWidth(120);
    m_searchButton = makeButton(QStringLiteral("搜索"), QStringLiteral("loanSearch"), m_controls);

    m_lentBox = new QCheckBox(QStringLiteral("借出"), m_controls);
    m_lentBox->setObjectName(QStringLiteral("loanLentBox"));
    m_lentBox->setChecked(true);
    m_borrowedBox = new QCheckBox(QStringLiteral("借入"), m_controls);
    m_borrowedBox->setObjectName(QStringLiteral("loanBorrowedBox"));
    m_borrowedBox->setChecked(true);
    m_allButton = makeButton(QStringLiteral("所有"), QStringLiteral("loanAll"), m_controls);
    m_unsettledButton =
        makeButton(QStringLiteral("未还清"), QStringLiteral("loanUnsettled"), m_controls);
    m_settledButton =
        makeButton(QStringLiteral("已还清"), QStringLiteral("loanSettled"), m_controls);

    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(m_addButton);
    firstRow->addWidget(m_editButton);
    firstRow->addWidget(m_repayButton);
    firstRow->addSpacing(kGroupGap);
    firstRow->addWidget(m_dateRadio);
    firstRow->addWidget(m_from);
    firstRow->addWidget(new QLabel(QStringLiteral("到"), m_controls));
    firstRow->addWidget(m_to);
    firstRow->addStretch(1);

    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(m_keywordRadio);
    secondRow->addWidget(m_keyword, 1);
    secondRow->addWidget(m_searchButton);
    secondRow->addSpacing(kGroupGap);
    secondRow->addWidget(m_lentBox);
    secondRow->addWidget(m_borrowedBox);
    secondRow->addWidget(m_allButton);
    secondRow->addWidget(m_unsettledButton);
    secondRow->addWidget(m_settledButton);

    auto* layout = new QVBoxLayout(m_controls);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(firstRow);
    layout->addLayout(secondRow);

    connect(m_searchButton, &QPushButton::clicked, this, &LoanManagementWindow::searchLoans);
    // Enter follows the state of the search button, which loadLoans switches off, so it cannot
    // start another search while one is being loaded.
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] {
        if (m_searchButton->isEnabled()) {
            searchLoans();
        }
    });
    connect(m_addButton, &QPushButton::clicked, this, &LoanManagementWindow::openAddLoans);
    connect(m_editButton, &QPushButton::clicked, this, &LoanManagementWindow::editSelectedLoan);
    connect(m_repayButton, &QPushButton::clicked, this, &LoanManagementWindow::openRepayments);
    connect(m_allButton, &QPushButton::clicked, this, [this] { showLoans(LoanView::Kind::All); });
    connect(m_unsettledButton, &QPushButton::clicked, this,
            [this] { showLoans(LoanView::Kind::Unsettled); });
    connect(m_settledButton, &QPushButton::clicked, this,
            [this] { showLoans(LoanView::Kind::Settled); });
}

void LoanManagementWindow::buildList() {
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("loanList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Together with the fixed row height of 22 this keeps a long remark on one line.
    m_list->setWordWrap(false);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = m_list->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setMinimumSectionSize(0);
    for (int column = 0; column < LoanColumnCount; ++column) {
        m_list->setColumnWidth(column, kColumnWidths[column]);
    }
    // Only the view hides the id; the model keeps it, and selectedLoanId gets it from there.
    m_list->setColumnHidden(LoanIdColumn, true);
    connect(header, &QHeaderView::sectionClicked, this, &LoanManagementWindow::sortLoanList);
    // The index in the signal is not used: openRepayments reads the selection, which the first
    // press of the double click has already set.
    connect(m_list, &QAbstractItemView::doubleClicked, this, &LoanManagementWindow::openRepayments);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("loanMenu"));
    QAction* remove = m_menu->addAction(QStringLiteral("删除记录"));
    remove->setObjectName(QStringLiteral("loanDeleteAction"));
    connect(remove, &QAction::triggered, this, &LoanManagementWindow::deleteLoan);
    m_menu->addSeparator();
    QAction* exportList = m_menu->addAction(QStringLiteral("导出表格"));
    exportList->setObjectName(QStringLiteral("loanExportAction"));
    connect(exportList, &QAction::triggered, this, &LoanManagementWindow::exportLoans);

    // With this policy a right click shows nothing by itself but emits the signal connected below,
    // and showPopupMenu decides whether there is a loan under the pointer.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            &LoanManagementWindow::showPopupMenu);
}

// Places the three parts by hand, as the window has no layout of its own: controls at the top,
// status bar at the bottom, the list between them.
void LoanManagementWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    const int top = controlsHeight();
    const int barHeight = m_statusBar->sizeHint().height();
    m_controls->setGeometry(0, 0, width, top);
    // The list is the window less 8 wide and less 100 high; only when a large font makes the
    // controls or the status bar taller than that leaves room for does the list give way.
    const int listHeight = std::min(height - kListMarginHeight, height - top - barHeight);
    // At 1005 by 650, with controls of 72 and a bar of, say, 22, the height is min(550, 556) =
    // 550, the left edge 4 and the width 997. With controls of 90 it would be min(550, 538) = 538,
    // so the list does not run under the bar. A negative height is cut to 0.
    m_list->setGeometry(kListMarginWidth / 2, top, width - kListMarginWidth,
                        std::max(0, listHeight));
    m_statusBar->setGeometry(0, height - barHeight, width, barHeight);
}

// Used both for the minimum size and in resizeEvent, so the two agree on where the list begins.
int LoanManagementWindow::controlsHeight() const {
    return std::max(kControlsHeight, m_controls->sizeHint().height());
}

// Called for focus changes in the whole application, not just this window; a widget that belongs
// to neither search leaves the radios as they are.
void LoanManagementWindow::checkRadioOfFocus(QWidget* focused) {
    // Qt reports a null widget when the focus leaves the application.
    if (focused == nullptr) {
        return;
    }
    // The focus may sit on a child of a date box, such as its inner line edit, so descendants
    // count as well as the box.
    if (focused == m_from || focused == m_to || m_from->isAncestorOf(focused) ||
        m_to->isAncestorOf(focused)) {
        m_dateRadio->setChecked(true);
    } else if (focused == m_keyword) {
        m_keywordRadio->setChecked(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Views and loading

void LoanManagementWindow::searchLoans() {
    // The dates or the keyword are taken over at this moment. What is typed afterwards has no
    // effect on a reload until the next search.
    m_view = m_dateRadio->isChecked() ? LoanView::dateRange(m_from->date(), m_to->date())
                                      : LoanView::withKeyword(m_keyword->text());
    loadLoans();
}

void LoanManagementWindow::showLoans(LoanView::Kind which) {
    // Plain locals are passed and written back to the boxes, so if ofKinds settles on other kinds
    // than the ones ticked, the boxes show those of the view.
    bool lent = m_lentBox->isChecked();
    bool borrowed = m_borrowedBox->isChecked();
    m_view = LoanView::ofKinds(which, lent, borrowed);
    m_lentBox->setChecked(lent);
    m_borrowedBox->setChecked(borrowed);
    loadLoans();
}

// The way into every full load: searches, view buttons and the reload timer all end here, with
// m_view already set.
void LoanManagementWindow::loadLoans() {
    // This load also answers a reload still waiting. After a deletion asks for one in 100 ms and
    // the user searches at 40 ms, the list is read once, not twice.
    m_reloadTimer.stop();
    // The load runs on a worker, so the view's text replaces "loading" at once.
    m_status0->setText(m_view.statusText());
    // Stays off until showLoaded switches it on again.
    m_searchButton->setEnabled(false);
    m_loader->start(m_view);
}

// Moves the rows out of the list the loader shares through its signal, so loans.rows must not be
// relied on after this call; the sums are still intact. setRows returns the rows it had before,
// and these go back to the loader.
void LoanManagementWindow::showLoaded(LoanList& loans) {
    // The rows replaced lend their memory to the next load.
    m_loader->recycle(m_model->setRows(std::move(loans.rows)));
    m_status0->setText(m_view.statusText());
    m_status1->setText(LoanQuery::totalsText(loans.sums));
    m_searchButton->setEnabled(true);
    emit loansShown();
}

void LoanManagementWindow::requestReload(int delayMs) {
    // Starting a running timer restarts it, so the last request sets the time: 100 ms asked for at
    // 0 and 10 ms asked for at 50 give one load at 60.
    m_reloadTimer.start(delayMs);
}

// Brings one row up to date after an edit or a repayment, without reading the whole list again.
void LoanManagementWindow::loanChanged(qint64 loanId) {
    // Read on a worker; of two reads of one loan on their way, the later one is shown. A loan's
    // run stays while the window lives (its callback refers to it), one per loan changed.
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    // try_emplace finds the run of this loan or makes one on its first change. Two changes of one
    // loan therefore meet in the same run, where the later can replace the earlier, while reads of
    // different loans do not disturb each other.
    m_rowReads.try_emplace(loanId).first->second.start(
        m_context.threadPool(), this,
        [context, userId, loanId](std::stop_token) {
            return LoanQuery::loadOne(context->ledgerDb(), userId, loanId);
        },
        [this, loanId](const LoanRows& row) {
            m_model->replaceLoan(row);
            emit loanRowRewritten(loanId);
        });
}

// After a sort the same row number can stand for another loan, so work that outlasts the click has
// to hold on to the loan id.
void LoanManagementWindow::sortLoanList(int column) {
    m_model->sortLoanList(column, LoanSort::program());
}

// ---------------------------------------------------------------------------------------------
// The selected loan and the popup menu

qint64 LoanManagementWindow::selectedLoanId() const {
    // Single selection gives one row at most. 0 stands for no selection, and callers treat any id
    // that is not positive the same way.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : m_model->loanId(rows.first().row());
}

void LoanManagementWindow::showPopupMenu(const QPoint& position) {
    // Only on a loan row: a click below the last row shows nothing.
    const QModelIndex at = m_list->indexAt(position);
    if (!at.isValid()) {
        return;
    }
    // The menu's actions work on the selection, not on the clicked point, so the clicked row has
    // to be the selected one before the menu opens.
    m_list->selectRow(at.row());
    if (selectedLoanId() <= 0) {
        return;
    }
    // A table reports this position relative to its viewport, below the header. Mapping it from
    // m_list itself would put the menu too high by the header's height.
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

// First of two steps: a worker looks for repayments, the user is asked, and only a yes goes on to
// runDeletion. m_deleting stays set across both steps, the open question included, so a second
// deletion cannot start in between.
void LoanManagementWindow::deleteLoan() {
    const qint64 id = selectedLoanId();
    if (id <= 0 || m_deleting) {
        return;
    }
    const int userId = m_context.loggedInId();
    Database* db = &m_context.ledgerDb();
    // A positive id means a row is selected, so first() has an element.
    const int row = m_list->selectionModel()->selectedRows().first().row();
    // Copied now because the selection or the rows may change before the answer comes; the
    // question must name the loan whose id was taken.
    const QString name = m_model->cell(row, LoanNameColumn);
    // Asked of the ledger, not of the row: another register may have registered a repayment
    // since this list was loaded (the deletion asks again inside its transaction). Read on a
    // worker, so another program holding the ledger does not freeze the window.
    m_deleting = true;
    AsyncTask::run(
        m_context.threadPool(), this,
        [db, userId, id] { return LoanDeletion::repaymentsOf(*db, userId, id); },
        [this, db, userId, id, name](LoanDeletion::Repayments repayments) {
            // Whatever is not a clear None ends the attempt: Some is explained as existing
            // repayments, and the remaining case is reported as a busy ledger.
            if (repayments != LoanDeletion::Repayments::None) {
                m_deleting = false;
                m_prompter.remind(this, repayments == LoanDeletion::Repayments::Some
                                            ? LoanDeletion::kHasRepaymentsText
                                            : AccountService::kLedgerBusy);
                emit deletionChecked();
                return;
            }
            const bool confirmed = m_prompter.askYesNo(this, LoanDeletion::questionText(name));
            // Sent once the question is answered, whether with yes or no, and above also when no
            // question was asked.
            emit deletionChecked();
            if (!confirmed) {
                m_deleting = false;
                return;
            }
            runDeletion(db, userId, id);
        });
}

// Second step, entered with m_deleting already set by deleteLoan; the callback here clears it for
// every outcome.
void LoanManagementWindow::runDeletion(Database* db, int userId, qint64 id) {
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, db, userId, id] {
            LoanDeletion::Result result = LoanDeletion::deleteLoan(*db, userId, id);
            // The log entry is written by the same worker and only for a loan that is really gone,
            // so refused and failed deletions leave no entry.
            if (result.outcome == LoanDeletion::Outcome::Deleted) {
                writeLogEntry(*context, LoanDeletion::kLogName, result.logDetails);
            }
            return result;
        },
        [this](const LoanDeletion::Result& result) {
            m_deleting = false;
            switch (result.outcome) {
                case LoanDeletion::Outcome::Deleted:
                    // The row is not taken out by hand: a fresh load renews the totals in the
                    // status bar too.
                    requestReload(100);
                    break;
                // Reached when a repayment was registered after the first check, for instance
                // while the question was open.
                case LoanDeletion::Outcome::HasRepayments:
                    m_prompter.remind(this, LoanDeletion::kHasRepaymentsText);
                    break;
                case LoanDeletion::Outcome::Failed:
                    m_prompter.remind(this, LoanDeletion::kFailedText);
                    break;
            }
            // Goes out last, after m_deleting is cleared and any message has been shown.
            emit deletionFinished(result.outcome);
        });
}

void LoanManagementWindow::exportLoans() {
    m_exporter->exportListToFile();
}

// ---------------------------------------------------------------------------------------------
// The loan-entry windows

void LoanManagementWindow::openAddLoans() {
    // Not modal: show() returns at once and the register stays usable. The window is a child of
    // the register and deletes itself on closing.
    auto* window = new AddLoansWindow(m_context, m_prompter, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The signal can come from the destructor of the closing window, which is still a live sender
    // at that point. Going through the timer moves the load to a later turn of the event loop,
    // when the closing is over.
    connect(window, &AddLoansWindow::loansChanged, this, [this] { requestReload(10); });
    window->show();
}

void LoanManagementWindow::editSelectedLoan() {
    const qint64 id = selectedLoanId();
    if (id <= 0) {
        m_prompter.remind(this, QStringLiteral("请先选择要修改的记录！"));
        return;
    }
    // Lives on the stack, which suits exec(): it returns only after the dialog is closed, and the
    // connection ends with the dialog.
    EditLoanWindow window(m_context, m_prompter, static_cast<int>(id), this);
    // The new outstanding amount is left unused, because an edit can also change the name, date,
    // account or remark; the whole row is read again.
    connect(&window, &EditLoanWindow::loanSaved, this, [this](int loanId, double) {
        loanChanged(loanId);
        m_status1->setText(EditLoanWindow::kSavedStatus);
    });
    window.exec();
}

void LoanManagementWindow::openRepayments() {
    const qint64 id = selectedLoanId();
    if (id <= 0) {
        m_prompter.remind(this, QStringLiteral("请先选择要还款的记录！"));
        return;
    }
    RepaymentWindow window(m_context, m_prompter, static_cast<int>(id), this);
    // Arrives while exec() is still running, so the row behind the repayment window is brought up
    // to date before that window closes.
    connect(&window, &RepaymentWindow::outstandingChanged, this,
            [this](int loanId, double) { loanChanged(loanId); });
    window.exec();
}
