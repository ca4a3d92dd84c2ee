/*
 * Sets up the shared entry grid for income and expense records and adds what is particular to
 * them: computed amounts, a locked record time and budget warnings. cellEdited() computes an
 * amount when it is typed and marks the cell if that fails; prepareSave() refuses to save while
 * such a mark remains. Otherwise prepareSave() copies the rows into a job that stores them and
 * then runs the budget check. The list's reload is requested by announceSaved(), or by the
 * destructor when one is still pending.
 */
#include "ui/records/AddRecordsWindow.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>

#include "core/records/AmountExpression.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"
#include "core/store/SettingsStore.h"
#include "core/text/TextFormats.h"
#include "ui/budget/BudgetSaveWarning.h"
#include "ui/common/Prompter.h"

namespace {

EntryGridWindow::Setup recordSetup() {
    EntryGridWindow::Setup setup;
    setup.title = QStringLiteral("添加新收支记录");
    setup.dateCaption = QStringLiteral("记录时间：");
    setup.continuousCaption = QStringLiteral("连续记账");
    // The order must match AddRecordsWindow::Column, because cells are addressed by those numbers.
    setup.columns = {{QStringLiteral("收支类别"), 150}, {QStringLiteral("收入"), 100},
                     {QStringLiteral("支出"), 100},     {QStringLiteral("收支账户"), 130},
                     {QStringLiteral("经手人"), 100},   {QStringLiteral("备注"), 180}};
    setup.stretchColumn = AddRecordsWindow::RemarkColumn;
    setup.lists = {{AddRecordsWindow::CategoryColumn, ChoiceListFiles::kCategories,
                    QStringLiteral("收支类别管理"), QStringLiteral("view-list-details")},
                   {AddRecordsWindow::AccountColumn, ChoiceListFiles::kAccounts,
                    QStringLiteral("收支账户管理"), QStringLiteral("x-office-address-book")},
                   {AddRecordsWindow::HandlerColumn, ChoiceListFiles::kHandlers,
                    QStringLiteral("经手人管理"), QStringLiteral("system-users")},
                   {AddRecordsWindow::RemarkColumn, ChoiceListFiles::kRemarks,
                    QStringLiteral("常用备注管理"), QStringLiteral("accessories-text-editor")}};
    setup.lunarFollowsDate = true;
    setup.continueQuestionTail = QStringLiteral(" 个记录，是否继续添加新收支记录？");
    return setup;
}

// An amount cell whose expression cannot be computed keeps what was typed and is marked.
const QString kUncomputable = QStringLiteral("无法计算的金额");
// The mark is kept as data of the item itself, so it stays with its cell when rows above it are
// removed.
constexpr int kUncomputableRole = Qt::UserRole + 1;

}  // namespace

AddRecordsWindow::AddRecordsWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : EntryGridWindow(context, prompter, recordSetup(), parent) {
    // With the record time locked the time is shown, not offered for changing.
    m_timeLabel = new QLabel(this);
    dateRow()->insertWidget(2, m_timeLabel);
    const bool locked = isYes(context.settings().lockRecordTime);
    dateBox()->setVisible(!locked);
    m_timeLabel->setVisible(locked);
    // Set once by hand, since the signal connected below reports only later changes. The date box
    // remains the source of the time even while it is hidden.
    m_timeLabel->setText(dateTimeText(dateBox()->dateTime()));
    connect(dateBox(), &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& time) { m_timeLabel->setText(dateTimeText(time)); });
    m_budgetWarning = new BudgetSaveWarning(context, prompter, this);
    connect(this, &EntryGridWindow::saveFinished, m_budgetWarning, &BudgetSaveWarning::tell);
}

AddRecordsWindow::~AddRecordsWindow() {
    // The signal can still be emitted here: connections are dropped only later, in the QObject
    // destructor.
    if (takePendingReload()) {
        emit reloadRequested();
    }
}

void AddRecordsWindow::cellEdited(QTableWidgetItem* item) {
    if (item->column() != IncomeColumn && item->column() != ExpenseColumn) {
        return;
    }
    const QString typed = item->text();
    const std::optional<QString> value = evaluateAmountExpression(typed);
    // The written value is not evaluated again: "2e-06" would not read back as typed.
    if (!value) {
        // firstUncomputableCell() looks for this role; the colour and the tool tip are only for
        // the user.
        item->setData(kUncomputableRole, true);
        item->setForeground(Qt::red);
        item->setToolTip(kUncomputable);
        return;
    }
    // The amount can be computed again, so the mark goes. An empty QVariant removes the item's own
    // colour and lets the view's normal one return.
    if (item->data(kUncomputableRole).toBool()) {
        item->setData(kUncomputableRole, QVariant());
        item->setData(Qt::ForegroundRole, QVariant());
        item->setToolTip(QString());
    }
    if (*value != typed) {
        item->setText(*value);
    }
}

QTableWidgetItem* AddRecordsWindow::firstUncomputableCell() const {
    for (int row = 0; row < grid()->rowCount(); ++row) {
        for (int column : {IncomeColumn, ExpenseColumn}) {
            // A cell that was never given an item returns null here. The search goes row by row,
            // income before expense, so the topmost marked cell is found.
            QTableWidgetItem* item = grid()->item(row, column);
            if (item && item->data(kUncomputableRole).toBool()) {
                return item;
            }
        }
    }
    return nullptr;
}

bool AddRecordsWindow::hasFilledRows() const {
    const QList<EntryRow> rows = gridRows();
    return std::any_of(rows.begin(), rows.end(), RecordBatch::isFilled);
}

QList<EntryRow> AddRecordsWindow::gridRows() const {
    QList<EntryRow> rows;
    rows.reserve(grid()->rowCount());
    for (int row = 0; row < grid()->rowCount(); ++row) {
        // EntryRow is filled by position, so this order must match its fields; a swapped pair of
        // texts would still compile.
        rows.append({cellText(row, CategoryColumn), cellText(row, IncomeColumn),
                     cellText(row, ExpenseColumn), cellText(row, AccountColumn),
                     cellText(row, HandlerColumn), cellText(row, RemarkColumn)});
    }
    return rows;
}

EntryGridWindow::SaveJob AddRecordsWindow::prepareSave(const QString& dateTime) {
    // Only the first row's category is demanded here. An empty job tells the caller that there is
    // nothing to run, after the user has been given the reason.
    if (grid()->rowCount() == 0 || cellText(0, CategoryColumn).isEmpty()) {
        prompter().remind(this, QStringLiteral("请先输入收支的项目再保存！"));
        return {};
    }
    if (QTableWidgetItem* uncomputable = firstUncomputableCell()) {
        // The grid counts rows from 0, the message from 1: grid row 2 is named as row 3.
        prompter().remind(this, QStringLiteral("第") + QString::number(uncomputable->row() + 1) +
                                    QStringLiteral("行的金额无法计算，请修改后再保存！"));
        grid()->setCurrentItem(uncomputable);  // where the correction is typed
        return {};
    }
    // The job captures copies of the time and the rows and a pointer to the context, not the
    // window, so later edits in the grid cannot change what is stored. The context must outlive
    // the job. check() is called now, and its result is run inside the job.
    AppContext* appContext = &context();
    const QList<EntryRow> rows = gridRows();
    return [appContext, dateTime, rows, budgetCheck = m_budgetWarning->check()] {
        const BatchOutcome outcome = RecordBatch::saveAndLog(*appContext, dateTime, rows);
        // A batch that was not committed, or that inserted nothing, leaves the totals as they
        // were, so there is nothing to check.
        if (outcome.committed && outcome.inserted > 0) {
            budgetCheck(BudgetWarnings::ofBatch(dateTime, rows));
        }
        return SaveResult{outcome.committed, outcome.inserted};
    };
}

QString AddRecordsWindow::failureMessage(const SaveResult&) const {
    // Nothing was stored (the commit failed, or every insert was refused): the user is told
    // instead of seeing nothing happen.
    return QStringLiteral("保存失败，记录没有保存！请检查磁盘空间或数据库是否被其他程序占用。");
}

void AddRecordsWindow::announceSaved() {
    emit reloadRequested();
}

QString AddRecordsWindow::closeQuestion() const {
    // With no filled row nothing would be lost, and the question stays empty.
    return hasFilledRows() ? QStringLiteral("表格中还有未保存的记录，确定要关闭吗？") : QString();
}
