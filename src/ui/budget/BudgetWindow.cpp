/*
 * Shows the budgets of one month in an editable table and writes changes to the ledger. Choosing a
 * month starts a read on the thread pool, and its result fills the model and the status line. An
 * accepted edit and a copy of the previous month run as write jobs that lock editing meanwhile.
 * After each of them the month is read again, so the table shows what the ledger holds, and the
 * context's ledger events announce the change.
 */
#include "ui/budget/BudgetWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/budget/BudgetMonth.h"
#include "core/budget/BudgetMonthModel.h"
#include "core/budget/BudgetStatus.h"
#include "core/common/AsyncTask.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"
#include "ui/budget/BudgetProgressDelegate.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"
#include "ui/export/ListExporter.h"
#include "ui/print/PrintPreviewSettingsWindow.h"

namespace {

// The form in which months are passed to the budget code: four digits, a dash, two digits. The
// month box shows its own format, so its text must not be used instead.
const QString kMonthFormat = QStringLiteral("yyyy-MM");

}  // namespace

BudgetWindow::BudgetWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("预算设置"));
    setWindowIcon(appIcon());
    resize(680, 660);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("月份："), this));
    m_monthBox = new QDateEdit(this);
    m_monthBox->setObjectName(QStringLiteral("monthBox"));
    m_monthBox->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    // The arrows step the current section. Without this line they would start on the year.
    m_monthBox->setCurrentSection(QDateTimeEdit::MonthSection);
    // Set before dateChanged is connected, so it starts no read; the constructor's last line
    // starts the first one.
    m_monthBox->setDate(m_context.now().date());
    top->addWidget(m_monthBox);
    m_onlyThisMonth = new QCheckBox(QStringLiteral("修改只对所选月份有效"), this);
    m_onlyThisMonth->setObjectName(QStringLiteral("onlyThisMonth"));
    m_onlyThisMonth->setToolTip(
        QStringLiteral("不勾选时，修改的是每月预算（已单独设置过的月份除外）"));
    top->addWidget(m_onlyThisMonth);
    top->addStretch(1);
    m_copyButton = new QPushButton(QStringLiteral("复制上月预算"), this);
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    top->addWidget(m_copyButton);
    layout->addLayout(top);

    m_model = new BudgetMonthModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("budgetTable"));
    m_table->setModel(m_model);
    m_table->setColumnHidden(BudgetMonthModel::KeyColumn, true);
    // A view does not own its delegate, so the table is made its parent to have it deleted.
    m_table->setItemDelegate(new BudgetProgressDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // setBusy restores this same set when the last write ends, so a change here must be made there
    // too.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(BudgetMonthModel::CategoryColumn, 130);
    m_table->setColumnWidth(BudgetMonthModel::BudgetColumn, 110);
    m_table->setColumnWidth(BudgetMonthModel::SpentColumn, 110);
    m_table->setColumnWidth(BudgetMonthModel::LeftColumn, 110);
    layout->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("budgetStatus"));
    bottom->addWidget(m_status, 1);
    m_exportButton = new QPushButton(QStringLiteral("导出表格"), this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    bottom->addWidget(m_exportButton);
    m_printButton = new QPushButton(QStringLiteral("打印"), this);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    bottom->addWidget(m_printButton);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    m_exporter =
        new ListExporter(m_context, m_prompter, *m_model, QStringLiteral("导出预算表格："), this);

    connect(m_monthBox, &QDateEdit::dateChanged, this, [this] { reload(); });
    connect(m_model, &BudgetMonthModel::amountEdited, this, &BudgetWindow::store);
    connect(m_model, &BudgetMonthModel::amountRefused, this,
            [this] { m_prompter.remind(this, BudgetMonthModel::refusedText()); });
    connect(m_copyButton, &QPushButton::clicked, this, &BudgetWindow::copyPreviousMonth);
    connect(m_exportButton, &QPushButton::clicked, this, &BudgetWindow::exportMonth);
    connect(m_printButton, &QPushButton::clicked, this, &BudgetWindow::printMonth);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    reload();
}

QString BudgetWindow::month() const {
    return m_monthBox->date().toString(kMonthFormat);
}

// Takes a month in the form of kMonthFormat and adds the first day, because the box needs a full
// date. The read follows from dateChanged, so a date equal to the present one starts none, and a
// text that gives no valid date leaves the box as it is.
void BudgetWindow::setMonth(const QString& month) {
    m_monthBox->setDate(QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate));
}

void BudgetWindow::reload() {
    m_status->setText(QStringLiteral("正在读取预算……"));
    AppContext* context = &m_context;
    // The user and the month are copied here on the window thread, so the job reads no widget.
    const int userId = m_context.loggedInId();
    const QString shown = month();
    m_read.start(
        m_context.threadPool(), this,
        [context, userId, shown](std::stop_token) {
            // The categories come from their list file and not from the ledger. Reading it on the
            // worker as well keeps file access off the window thread.
            const QStringList categories = ChoiceListFiles::listItems(
                ChoiceListFiles::readListText(context->dataDir(), ChoiceListFiles::kCategories)
                    .text);
            return BudgetMonth::read(context->ledgerDb(), userId, shown, categories);
        },
        [this](const std::optional<BudgetMonth>& read) {
            // On failure the table keeps the month read before and only the status line tells of
            // it. loaded is sent on this path too, so a listener is not left waiting.
            if (!read) {
                m_status->setText(QStringLiteral("读取预算失败，账本数据库可能正忙或已损坏！"));
                emit loaded();
                return;
            }
            m_model->setMonth(*read);
            // Named after the month that was read, not the one in the box, so the text fits the
            // rows in the table.
            const QString monthName = BudgetStatus::nameOfMonth(
                read->month(), m_context.now().toString(QStringLiteral("yyyy-MM")));
            const BudgetStatus::Text status = BudgetStatus::textOf(*read, monthName);
            m_status->setText(
                status.text.isEmpty()
                    ? monthName + QStringLiteral("还没有设置预算，双击“本月预算”一栏输入金额。")
                    : status.text);
            // The empty style sheet removes the red left by a month that was over its budget.
            m_status->setStyleSheet(status.exceeded ? QStringLiteral("color: #c62828;")
                                                    : QString());
            emit loaded();
        });
}

// Writes one accepted edit. The month and the tick box are read at this moment and copied into the
// job, so choosing another month while it runs does not redirect the write.
void BudgetWindow::store(BudgetStore::Kind kind, const QString& category,
                         std::optional<qint64> cents) {
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    const QString shown = month();
    const bool onlyThisMonth = m_onlyThisMonth->isChecked();
    setBusy(true);
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, kind, category, shown, cents, onlyThisMonth] {
            return BudgetStore::setForMonth(context->ledgerDb(), userId, kind, category, shown,
                                            cents, onlyThisMonth);
        },
        [this](bool ok) {
            setBusy(false);
            if (!ok) {
                m_prompter.remind(this, QStringLiteral("保存预算失败，请稍后再试！"));
            }
            // Done after a failed write as well, to show the amounts the ledger really holds.
            reload();
            emit m_context.ledgerEvents().budgetsChanged();
            emit written(ok);
        });
}

void BudgetWindow::copyPreviousMonth() {
    AppContext* context = &m_context;
    const int userId = m_context.loggedInId();
    const QString shown = month();
    setBusy(true);
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, userId, shown] {
            int copied = 0;
            const bool ok =
                BudgetStore::copyPreviousMonth(context->ledgerDb(), userId, shown, &copied);
            // One number carries both answers: -1 for a failed copy, 0 when there was nothing to
            // copy, and otherwise the count. A result of 3 therefore gives no message and counts
            // as written.
            return ok ? copied : -1;
        },
        [this](int copied) {
            setBusy(false);
            if (copied < 0) {
                m_prompter.remind(this, QStringLiteral("复制上月预算失败，请稍后再试！"));
            } else if (copied == 0) {
                m_prompter.remind(this, QStringLiteral("上月没有设置预算，没有可复制的内容！"));
            }
            reload();
            emit m_context.ledgerEvents().budgetsChanged();
            emit written(copied >= 0);
        });
}

void BudgetWindow::exportMonth() {
    m_exporter->exportListToFile();
}

void BudgetWindow::printMonth() {
    auto* window = new PrintPreviewSettingsWindow(m_context, m_prompter, *m_table, this);
    // The preview is not kept in a member, so it must delete itself on closing; otherwise each
    // print would leave a hidden window until this one is destroyed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

// Counts the running writes instead of keeping a flag. Two overlapping writes raise the count to
// 2; the first to end leaves 1 and editing stays locked, the second leaves 0 and unlocks it. Each
// call with true needs exactly one with false, on failure too, or the table stays locked.
void BudgetWindow::setBusy(bool busy) {
    m_writing += busy ? 1 : -1;
    m_copyButton->setEnabled(m_writing == 0);
    m_table->setEditTriggers(m_writing == 0 ? QAbstractItemView::DoubleClicked |
                                                  QAbstractItemView::EditKeyPressed |
                                                  QAbstractItemView::AnyKeyPressed
                                            : QAbstractItemView::NoEditTriggers);
}
