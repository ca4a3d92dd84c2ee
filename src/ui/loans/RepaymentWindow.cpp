/*
 * Builds the repayment dialog and moves its data between the ledger and the widgets. The
 * constructor lays out the form and starts the read of the loan; its result fills the form and
 * asks for the first list load. Registering and cancelling share one path: check on the GUI
 * thread, write on a worker, take over the returned outstanding amount, then reload the list after
 * a short delay. Two fields keep the asynchronous steps apart: m_changing admits one write at a
 * time, and m_loadRequest lets only the latest list load be shown.
 */
#include "ui/loans/RepaymentWindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/common/AsyncTask.h"
#include "core/loans/LoanBatch.h"
#include "core/records/ChoiceListFiles.h"
#include "core/records/LunarDate.h"
#include "core/startup/AppContext.h"
#include "core/text/Gb18030.h"
#include "core/text/TextFormats.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/Prompter.h"
#include "ui/records/ListEditorWindow.h"

namespace {

// Amounts are doubles, so a settled loan may leave a tiny residue: 0.3 - 0.1 - 0.2 gives about
// -3e-17, not 0. Anything up to this bound counts as nothing.
constexpr double kZero = 0.0000001;
// Reload requests that follow each other within this time end in one load, since each request
// restarts the timer.
constexpr int kReloadDelayMs = 100;
// A remark longer than this many GB18030 bytes (10 Chinese characters) is shown whole on a click.
constexpr int kShortRemarkBytes = 20;

// The text for what is left after the typed amount. With 100 outstanding, typing 30 gives a rest
// of 70; typing 100 or more gives zero or a negative rest, and both read as settled.
QString restText(double rest) {
    return rest > kZero ? QStringLiteral("元，还款后还剩余 ") + amountText(rest) +
                              QStringLiteral(" 元未还。")
                        : QStringLiteral("元，还款后就全部清了。");
}

}  // namespace

RepaymentWindow::RepaymentWindow(AppContext& context, Prompter& prompter, int loanId,
                                 QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter), m_loanId(loanId) {
    setWindowTitle(QStringLiteral("登记还款信息"));
    setWindowIcon(appIcon());
    resize(873, 579);
    m_choiceFiller = new ChoiceComboFiller(context, prompter, this);

    // 基本信息
    m_infoGroup = new QGroupBox(QStringLiteral("基本信息"), this);
    // The index is the form order used by captions here, by the values in showLoan and by
    // infoLabel; the three must stay in step.
    for (int i = 0; i < 6; ++i) {
        m_info[i] = new QLabel(m_infoGroup);
        m_info[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long remark or order number is cut at the label's edge instead of widening the
        // window; a click on the remark shows it whole.
        m_info[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    m_info[5]->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on the remark.
    m_info[5]->installEventFilter(this);
    m_kindCaption = new QLabel(QStringLiteral("金额："), m_infoGroup);
    auto* info = new QGridLayout(m_infoGroup);
    const QString captions[6] = {QStringLiteral("名 字："),    QStringLiteral("订单号："),
                                 QStringLiteral("借款日期："), QString(),
                                 QStringLiteral("收支账户："), QStringLiteral("备注：")};
    for (int i = 0; i < 6; ++i) {
        // Three caption and value pairs to a row: index 4 goes to row 1, its caption in column 2
        // and its value in column 3. Only the value columns stretch.
        const int row = i / 3;
        const int column = (i % 3) * 2;
        info->addWidget(i == 3 ? m_kindCaption : new QLabel(captions[i], m_infoGroup), row, column,
                        Qt::AlignRight);
        info->addWidget(m_info[i], row, column + 1);
        info->setColumnStretch(column + 1, 1);
    }

    // 还款登记
    m_registerGroup = new QGroupBox(QStringLiteral("还款登记"), this);
    m_dateBox = DateTimeBox::dateTime(m_registerGroup);
    m_dateBox->setDateTime(context.now());
    m_lunarLabel = new QLabel(lunarDateLabel(m_dateBox->date()), m_registerGroup);
    m_amount = new QLineEdit(m_registerGroup);
    m_rest = new QLabel(QStringLiteral("元，还款后还剩余 00000 元未还。"), m_registerGroup);
    m_account = new QComboBox(m_registerGroup);
    m_account->setMinimumContentsLength(10);
    m_manageAccounts = new QToolButton(m_registerGroup);
    m_manageAccounts->setText(QStringLiteral("+"));
    m_manageAccounts->setToolTip(QStringLiteral("管理收支账户"));
    m_remark = new QLineEdit(m_registerGroup);
    m_register = new QPushButton(QStringLiteral("确定还款"), m_registerGroup);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in the amount or remark
    // field would then press this one and start a registration.
    m_register->setAutoDefault(false);
    auto* reg = new QGridLayout(m_registerGroup);
    reg->addWidget(new QLabel(QStringLiteral("还款日期："), m_registerGroup), 0, 0);
    reg->addWidget(m_dateBox, 0, 1);
    reg->addWidget(m_lunarLabel, 0, 2, 1, 3);
    reg->addWidget(new QLabel(QStringLiteral("还款金额："), m_registerGroup), 1, 0);
    reg->addWidget(m_amount, 1, 1);
    reg->addWidget(m_rest, 1, 2, 1, 3);
    reg->addWidget(new QLabel(QStringLiteral("收支账户："), m_registerGroup), 2, 0);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(m_account, 1);
    accountRow->addWidget(m_manageAccounts);
    reg->addLayout(accountRow, 2, 1);
    reg->addWidget(new QLabel(QStringLiteral("还款备注："), m_registerGroup), 2, 2);
    reg->addWidget(m_remark, 2, 3);
    reg->addWidget(m_register, 2, 4);
    reg->setColumnStretch(3, 1);

    // 还款记录
    m_recordsGroup = new QGroupBox(QStringLiteral("还款记录"), this);
    m_list = new QTreeWidget(m_recordsGroup);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({QStringLiteral("id"), QStringLiteral("序号"),
                             QStringLiteral("还款日期"), QStringLiteral("还款金额"),
                             QStringLiteral("收支账户"), QStringLiteral("备注")});
    // One width for each ListColumn value, in enum order; a new column needs an entry here and a
    // header label above.
    const int widths[] = {0, 55, 110, 100, 150, 390};
    for (int column = 0; column <= RemarkColumn; ++column) {
        m_list->setColumnWidth(column, widths[column]);
    }
    // The hidden column carries the repayment's id as text, which selectedRepaymentId reads back.
    m_list->setColumnHidden(IdColumn, true);
    m_list->headerItem()->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menu = new QMenu(this);
    m_cancelAction = m_menu->addAction(QStringLiteral("取消还款"));
    auto* records = new QVBoxLayout(m_recordsGroup);
    records->addWidget(m_list);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_infoGroup);
    layout->addWidget(m_registerGroup);
    layout->addWidget(m_recordsGroup, 1);

    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(kReloadDelayMs);
    connect(m_reloadTimer, &QTimer::timeout, this, &RepaymentWindow::loadRepayments);
    connect(m_amount, &QLineEdit::textChanged, this, &RepaymentWindow::showRest);
    connect(m_register, &QPushButton::clicked, this, &RepaymentWindow::registerRepayment);
    connect(m_cancelAction, &QAction::triggered, this, &RepaymentWindow::cancelRepayment);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            &RepaymentWindow::listMenuRequested);
    connect(m_manageAccounts, &QToolButton::clicked, this, [this] {
        // The choice is noted before the editor opens, so that the refill can select it again.
        const QString chosen = m_account->currentText();
        openListEditor(m_context, m_prompter, ChoiceListFiles::kAccounts, this);
        fillAccounts(chosen);
    });
    // Comes last because it disables controls created above, and its result is written into them.
    readLoan();
}

void RepaymentWindow::readLoan() {
    // Read on a worker: another program holding the ledger must not freeze the window. The
    // registering waits for the loan, and the first list load follows it.
    m_register->setEnabled(false);
    // showLoan refills the account box with the loan's own account, so the box is not to be
    // refilled from the editor before that.
    m_manageAccounts->setEnabled(false);
    // The worker gets copies of the ids and a pointer to the context, so it touches no member of
    // the window from its thread.
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    const int loanId = m_loanId;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, loanId] {
            return LoanEdit::readLoan(context->ledgerDb(), userId, loanId);
        },
        [this](const std::optional<Loan>& loan) { showLoan(loan.value_or(Loan{})); });
}

void RepaymentWindow::showLoan(const Loan& loan) {
    m_loan = loan;
    // This amount from the loan's record serves until the first list load brings the ledger's
    // current one.
    m_outstanding = m_loan.outstanding;
    const QString values[6] = {m_loan.name,
                               m_loan.orderNo,
                               m_loan.loanTime.left(10),
                               m_loan.id > 0 ? amountText(m_loan.amount) : QString(),
                               m_loan.account,
                               m_loan.remark};
    for (int i = 0; i < 6; ++i) {
        m_info[i]->setText(values[i]);
    }
    m_kindCaption->setText(m_loan.kind + QStringLiteral("金额："));
    fillAccounts(m_loan.account);
    m_loanRead = true;
    m_register->setEnabled(true);
    m_manageAccounts->setEnabled(true);
    requestReload();
}

QLabel* RepaymentWindow::infoLabel(int index) const {
    return index >= 0 && index < 6 ? m_info[index] : nullptr;
}

void RepaymentWindow::fillAccounts(const QString& selected) {
    m_choiceFiller->fill(ChoiceListFiles::kAccounts, m_account, selected,
                         ChoiceComboFiller::Value::SelectItem);
}

void RepaymentWindow::requestReload() {
    // A load still under way read the ledger before this change: its result is dropped, or it
    // would put back the outstanding amount the change has just replaced.
    ++m_loadRequest;
    m_reloadTimer->start();
}

void RepaymentWindow::loadRepayments() {
    const int request = ++m_loadRequest;
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    const qint64 loanId = m_loanId;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, loanId] {
            return LoanRepayments::load(context->ledgerDb(), userId, loanId);
        },
        [this, request](const RepaymentList& list) {
            if (request == m_loadRequest) {  // a later load wins
                showRepayments(list);
            }
        });
}

void RepaymentWindow::showRepayments(const RepaymentList& list) {
    if (!list.ok) {
        // The ledger could not be read (held by another program, or the loan is gone): what
        // is shown stays, rather than an empty list under "已全部还清".
        emit repaymentsLoaded();
        return;
    }
    // From here on the rest label and the overpayment check work with the amount just loaded.
    m_outstanding = list.outstanding;
    const bool open = m_outstanding > kZero;
    // Disabling the group disables every control in it, so a settled loan takes no registration
    // even after runChange enables the button again. The list is in another group and stays
    // usable: cancelling a repayment and the reload after it can open the form again.
    m_registerGroup->setEnabled(open);
    if (open) {
        m_registerGroup->setTitle(QStringLiteral("还款登记"));
        m_rest->setText(QStringLiteral("元，还款后还剩余 ") + amountText(m_outstanding) +
                        QStringLiteral(" 元未还。"));
    } else {
        m_registerGroup->setTitle(QStringLiteral("还款登记（已全部还清，无须再还款）"));
        m_rest->setText(QStringLiteral("元，已全部还清。"));
    }
    // Clearing deletes the old items and the selection with them, so a repayment must be selected
    // again before it can be cancelled.
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    int number = 0;
    for (const RepaymentRow& row : list.rows) {
        // The shown number counts from 1 in the order of the loaded rows and is given anew on
        // every load; only the id identifies a repayment.
        auto* item = new QTreeWidgetItem(
            QStringList{QString::number(row.id), QString::number(++number), row.date,
                        amountText(row.amount), row.account, row.remark});
        item->setTextAlignment(NumberColumn, Qt::AlignCenter);
        item->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_recordsGroup->setTitle(list.total > kZero
                                 ? QStringLiteral("还款记录 （已还款：") + amountText(list.total) +
                                       QStringLiteral(" 元）")
                                 : QStringLiteral("还款记录"));
    emit repaymentsLoaded();
}

// Runs on every change of the amount text. Text that does not parse as an amount counts as 0, so
// the full outstanding amount is shown.
void RepaymentWindow::showRest() {
    const double typed = LoanBatch::loanAmount(m_amount->text()).value_or(0);
    m_rest->setText(restText(m_outstanding - typed));
}

void RepaymentWindow::setOutstanding(double outstanding) {
    // Set before the signals, so that a slot calling outstanding() already gets the new amount.
    m_outstanding = outstanding;
    emit outstandingChanged(m_loanId, outstanding);
    emit loansChanged();
}

void RepaymentWindow::registerRepayment() {
    // The method is public and can be called without the button, so the button's disabled state
    // alone would not keep out an early or a second registration.
    if (!m_loanRead || m_changing) {
        return;
    }
    const double amount = LoanBatch::loanAmount(m_amount->text()).value_or(0);
    if (amount <= kZero) {
        m_prompter.remind(this, QStringLiteral("还款金额还未输入呢？！"));
        return;
    }
    // Paying more than is owed is allowed after a confirmation. With 100 outstanding, 100 passes
    // without a question and 100.01 asks.
    if (amount - m_outstanding > kZero &&
        !m_prompter.askYesNo(this, QStringLiteral("还款金额超过待还款金额了，确定输入无误吗？"))) {
        return;
    }
    const QString account = m_account->currentText();
    if (account.isEmpty()) {
        m_prompter.remind(this, QStringLiteral("收支账户必须选择的。"));
        return;
    }
    AppContext* context = &m_context;
    const qint64 loanId = m_loanId;
    // The form is read here, on the GUI thread, because the worker may not touch widgets; later
    // typing does not alter what is written.
    const NewRepayment repayment{dateTimeText(m_dateBox->dateTime()), amount, account,
                                 m_remark->text()};
    runChange([context, loanId,
               repayment] { return LoanRepayments::registerAndLog(*context, loanId, repayment); },
              [this](const RepaymentOutcome& outcome) {
                  // After a refusal the typed amount and remark stay, so the user can try again.
                  if (!outcome.done) {
                      m_prompter.remind(
                          this, QStringLiteral("还款登记失败，这笔借款可能已被删除，或数据库正被"
                                               "其他程序占用。"));
                      return;
                  }
                  // Must precede clearing the amount: the clear triggers showRest, which would
                  // otherwise compute the rest from the old outstanding amount.
                  setOutstanding(outcome.outstanding);
                  m_amount->clear();
                  m_remark->clear();
                  requestReload();
              });
}

void RepaymentWindow::runChange(std::function<RepaymentOutcome()> work,
                                std::function<void(const RepaymentOutcome&)> shown) {
    // The change is written on a worker; registering and cancelling wait for it, and the window
    // stays open until it is shown.
    m_changing = true;
    m_register->setEnabled(false);
    m_cancelAction->setEnabled(false);
    AsyncTask::run(m_context.threadPool(), this, std::move(work),
                   [this, shown = std::move(shown)](const RepaymentOutcome& outcome) {
                       // The window is released before the outcome is shown, so it can be closed
                       // again by then. changeFinished comes last, when the outcome has been
                       // handled; the list reload it may have requested is still to come.
                       m_changing = false;
                       m_register->setEnabled(true);
                       m_cancelAction->setEnabled(true);
                       shown(outcome);
                       emit changeFinished();
                   });
}

// QDialog sends Escape and the title bar's close button through here, so this one check covers
// both.
void RepaymentWindow::reject() {
    if (!m_changing) {
        QDialog::reject();
    }
}

qint64 RepaymentWindow::selectedRepaymentId() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    // The current item can be unselected in Qt, so being current is not enough.
    if (!item || !item->isSelected()) {
        return 0;
    }
    const qint64 id = item->text(IdColumn).toLongLong();
    return id > 0 ? id : 0;
}

void RepaymentWindow::listMenuRequested(const QPoint& pos) {
    if (selectedRepaymentId() > 0) {
        // For a scroll area the position is relative to the viewport, not to the widget with its
        // header.
        m_menu->popup(m_list->viewport()->mapToGlobal(pos));
    }
}

void RepaymentWindow::cancelRepayment() {
    // The id is copied before the question and the write; the item itself lives only until the
    // next reload clears the list.
    const qint64 id = selectedRepaymentId();
    const QTreeWidgetItem* item = m_list->currentItem();
    if (id <= 0 || !item || m_changing) {
        return;
    }
    if (!m_prompter.askYesNo(this, QStringLiteral("确定要将") + item->text(DateColumn) +
                                       QStringLiteral("还款到") + item->text(AccountColumn) +
                                       QStringLiteral("的") + item->text(AmountColumn) +
                                       QStringLiteral("元取消掉吗？"))) {
        return;
    }
    AppContext* context = &m_context;
    const qint64 loanId = m_loanId;
    runChange([context, loanId, id] { return LoanRepayments::cancelAndLog(*context, loanId, id); },
              [this](const RepaymentOutcome& outcome) {
                  if (!outcome.done) {
                      m_prompter.remind(
                          this, QStringLiteral("取消还款失败，这笔还款可能已被取消，或数据库正被"
                                               "其他程序占用。"));
                      // The refusal may mean that the list is out of date, so it is read again
                      // here too.
                      requestReload();
                      return;
                  }
                  setOutstanding(outcome.outstanding);
                  requestReload();
              });
}

void RepaymentWindow::showWholeRemark() {
    // Ten Chinese characters are 20 bytes and open no box; eleven are 22 and do.
    if (gbLength(m_loan.remark) > kShortRemarkBytes) {
        m_prompter.tell(this, QStringLiteral("备注"), m_loan.remark);
    }
}

bool RepaymentWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_info[5] && event->type() == QEvent::MouseButtonRelease) {
        showWholeRemark();
    }
    // The event is passed on rather than consumed, so the label's text selection keeps working.
    return QDialog::eventFilter(watched, event);
}
