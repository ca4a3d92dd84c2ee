/*
 * Edits one stored loan in a dialog whose ledger reads and writes run on worker threads. The
 * constructor builds the fields and starts readLoan, whose result reaches showLoan back in the
 * window. saveLoanEdit then checks the fields, packs them into a LoanChange and has it written.
 * The flags m_reading and m_saving keep the two phases apart: no save starts during either, and
 * reject is refused during a save. A successful save announces the change and accepts the dialog,
 * while a failed one leaves it open with the typed values.
 */
#include "ui/loans/EditLoanWindow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "core/common/AsyncTask.h"
#include "core/loans/LoanBatch.h"
#include "core/records/ChoiceListFiles.h"
#include "core/records/LunarDate.h"
#include "core/startup/AppContext.h"
#include "core/text/TextFormats.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/Prompter.h"
#include "ui/records/ListEditorWindow.h"

EditLoanWindow::EditLoanWindow(AppContext& context, Prompter& prompter, int loanId, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter), m_loanId(loanId) {
    setWindowTitle(QStringLiteral("修改借款信息"));
    setWindowIcon(appIcon());
    resize(342, 528);
    m_choiceFiller = new ChoiceComboFiller(context, prompter, this);

    m_name = new QLineEdit(this);
    m_dateBox = DateTimeBox::date(this);
    // Today is only a placeholder; showLoan puts the loan's own date here once it is read.
    m_dateBox->setDate(context.now().date());
    m_lunarLabel = new QLabel(lunarMonthDayLabel(m_dateBox->date()), this);
    m_orderNo = new QLineEdit(this);
    m_lent = new QRadioButton(LoanBatch::kLent, this);
    m_borrowed = new QRadioButton(LoanBatch::kBorrowed, this);
    // The group is exclusive, so checking one kind unchecks the other and saveLoanEdit needs to
    // ask only m_lent.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_lent);
    kinds->addButton(m_borrowed);
    m_amount = new QLineEdit(this);
    m_account = new QComboBox(this);
    m_account->setEditable(true);
    // Enter on a typed account must not add it to the drop-down; the list is edited through the
    // "+" button.
    m_account->setInsertPolicy(QComboBox::NoInsert);
    m_account->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_manageAccounts = new QToolButton(this);
    m_manageAccounts->setText(QStringLiteral("+"));
    m_manageAccounts->setToolTip(QStringLiteral("管理收支账户"));
    m_remark = new QLineEdit(this);
    m_save = new QPushButton(QStringLiteral("保存修改"), this);
    m_save->setAutoDefault(false);
    m_save->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(14);
    // Shared by reference with addRow, which moves it on after each row. The lunar label and the
    // last two grid lines below count it themselves, so the order of these calls is the order on
    // screen.
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(field, row, 1);
        if (extra) {
            grid->addWidget(extra, row, 2);
        }
        ++row;
    };
    auto* kindRow = new QWidget(this);
    auto* kindLayout = new QHBoxLayout(kindRow);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->addWidget(m_lent);
    kindLayout->addWidget(m_borrowed);
    kindLayout->addStretch(1);

    addRow(QStringLiteral("名字："), m_name);
    addRow(QStringLiteral("借款日期："), m_dateBox);
    grid->addWidget(m_lunarLabel, row++, 1, 1, 2);
    addRow(QStringLiteral("订单号："), m_orderNo);
    addRow(QStringLiteral("类型："), kindRow);
    addRow(QStringLiteral("借款金额："), m_amount);
    addRow(QStringLiteral("收支账户："), m_account, m_manageAccounts);
    addRow(QStringLiteral("备注："), m_remark);
    // Eight rows (0 to 7) are filled by now; the empty row 8 takes the spare height and pushes the
    // save button, in row 9, to the bottom.
    grid->setRowStretch(row++, 1);
    grid->addWidget(m_save, row, 0, 1, 3, Qt::AlignHCenter);
    grid->setColumnStretch(1, 1);

    // Fires for setDate in showLoan as well as for the user's changes, so the lunar label also
    // follows the loaded date.
    connect(m_dateBox, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { m_lunarLabel->setText(lunarMonthDayLabel(date)); });
    connect(m_manageAccounts, &QToolButton::clicked, this, [this] {
        openListEditor(m_context, m_prompter, ChoiceListFiles::kAccounts, this);
        fillAccounts();
    });
    connect(m_save, &QPushButton::clicked, this, &EditLoanWindow::saveLoanEdit);
    // Comes last because it disables the fields at once and its result is written into them: they
    // must all exist, and the date box must already be connected.
    readLoan();
}

void EditLoanWindow::readLoan() {
    // Read on a worker: another program holding the ledger must not freeze the window. Until
    // the loan is there the boxes and the button wait.
    m_reading = true;
    setFieldsEnabled(false);
    // The worker gets plain copies of the ids and the context pointer, and touches no member of
    // the window.
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    const int loanId = m_loanId;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, loanId] {
            return LoanEdit::readLoan(context->ledgerDb(), userId, loanId);
        },
        [this](const std::optional<Loan>& loan) {
            // A loan that is not there (deleted meanwhile) opens empty; saving it reports the
            // failure.
            showLoan(loan.value_or(Loan{}));
        });
}

// Fills the fields in the window's thread and ends the reading phase. Any kind other than kLent
// checks the borrowed button, so one of the two is checked afterwards.
void EditLoanWindow::showLoan(const Loan& loan) {
    // Stored before anything else because fillAccounts takes the account from m_loan, now and
    // after each later edit of the list.
    m_loan = loan;
    m_name->setText(m_loan.name);
    const QDateTime loanTime = parseDateTimeText(m_loan.loanTime);
    // A stored time that cannot be parsed shows as today.
    m_dateBox->setDate(loanTime.isValid() ? loanTime.date() : m_context.now().date());
    m_orderNo->setText(m_loan.orderNo);
    (m_loan.kind == LoanBatch::kLent ? m_lent : m_borrowed)->setChecked(true);
    // Without a positive id there is no loan behind the form, and the amount stays empty instead
    // of showing a figure nobody entered.
    m_amount->setText(m_loan.id > 0 ? amountText(m_loan.amount) : QString());
    m_remark->setText(m_loan.remark);
    fillAccounts();
    // Cleared before loanRead goes out, so a receiver may call saveLoanEdit straight away.
    m_reading = false;
    setFieldsEnabled(true);
    emit loanRead();
}

// Covers the inputs and the save button together. An input added to the form has to join this
// list, or it could be changed during the read and then be overwritten by showLoan.
void EditLoanWindow::setFieldsEnabled(bool enabled) {
    for (QWidget* field :
         std::initializer_list<QWidget*>{m_name, m_dateBox, m_orderNo, m_lent, m_borrowed, m_amount,
                                         m_account, m_manageAccounts, m_remark, m_save}) {
        field->setEnabled(enabled);
    }
}

void EditLoanWindow::fillAccounts() {
    // Always the account the loan had when the window opened, also after the list was edited.
    m_choiceFiller->fill(ChoiceListFiles::kAccounts, m_account, m_loan.account,
                         ChoiceComboFiller::Value::SetText);
}

void EditLoanWindow::saveLoanEdit() {
    // The disabled button does not cover this: the method is public and can be called directly.
    if (m_reading || m_saving) {
        return;
    }
    const QString name = m_name->text();
    const QString account = m_account->currentText();
    const std::optional<double> amount = LoanBatch::loanAmount(m_amount->text());
    // An amount that gives no number, zero and negative amounts are refused with the same message
    // as an empty field; 0.01 passes.
    if (name.isEmpty() || account.isEmpty() || !amount || *amount <= 0.0000001) {
        m_prompter.remind(this, QStringLiteral("名字、借款金额、收支账户为必填项！"));
        return;
    }
    // All fields are read here, in the window's thread; the worker sees only this copy, so typing
    // during the save does not alter what is written.
    const LoanChange change{LoanEdit::editedLoanTime(m_dateBox->date()),
                            name,
                            m_orderNo->text(),
                            m_lent->isChecked() ? LoanBatch::kLent : LoanBatch::kBorrowed,
                            *amount,
                            account,
                            m_remark->text()};
    // Written on a worker; the window stays open until the outcome is told.
    m_saving = true;
    m_save->setEnabled(false);
    AppContext* context = &m_context;
    const int loanId = m_loanId;
    // The typed text goes along beside its value: for "100+50" the change holds 150 and this holds
    // the expression.
    const QString typed = m_amount->text().trimmed();
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, loanId, change, typed] {
            return LoanEdit::updateAndLog(*context, loanId, change, typed);
        },
        [this](const LoanEditOutcome& outcome) {
            // Cleared on both outcomes and before any message: after a failure the user must be
            // able to close the window or try again.
            m_saving = false;
            m_save->setEnabled(true);
            if (!outcome.saved) {
                m_prompter.remind(this,
                                  QStringLiteral("保存修改失败，这笔借款可能已被删除，或数据库正被"
                                                 "其他程序占用。"));
                emit saveFinished();
                return;
            }
            // Both signals go out before accept(), so the register hears of the change while the
            // dialog is still open. accept() only ends the dialog's event loop once this callback
            // has returned, so saveFinished can still be sent after it.
            emit loanSaved(m_loanId, outcome.outstanding);
            emit loansChanged();
            accept();
            emit saveFinished();
        });
}

// Escape and the title bar's close button both end up here in a QDialog, so this one check covers
// them.
void EditLoanWindow::reject() {
    if (!m_saving) {
        QDialog::reject();
    }
}
