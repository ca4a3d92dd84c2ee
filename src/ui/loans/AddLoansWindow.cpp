#include "ui/loans/AddLoansWindow.h"

#include <QTableWidget>

#include "core/records/AmountExpression.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"
#include "core/text/TextFormats.h"
#include "ui/common/Prompter.h"

namespace {

EntryGridWindow::Setup loanSetup() {
    EntryGridWindow::Setup setup;
    setup.title = QStringLiteral("添加新借款记录");
    setup.dateCaption = QStringLiteral("借款日期：");
    setup.continuousCaption = QStringLiteral("连续记录");
    setup.columns = {{QStringLiteral("名字"), 150},     {QStringLiteral("订单号"), 100},
                     {QStringLiteral("类型"), 100},     {QStringLiteral("借款金额"), 130},
                     {QStringLiteral("收支账户"), 100}, {QStringLiteral("备注"), 180}};
    setup.stretchColumn = AddLoansWindow::RemarkColumn;
    setup.lists = {{AddLoansWindow::AccountColumn, ChoiceListFiles::kAccounts,
                    QStringLiteral("收支账户管理"), QStringLiteral("x-office-address-book")},
                   {AddLoansWindow::RemarkColumn, ChoiceListFiles::kRemarks,
                    QStringLiteral("常用备注管理"), QStringLiteral("accessories-text-editor")}};
    // "类型" always offers its two kinds.
    setup.fixedChoices = {{AddLoansWindow::KindColumn, {LoanBatch::kLent, LoanBatch::kBorrowed}}};
    // The label is worked out once, for the date the window opens with.
    setup.lunarFollowsDate = false;
    setup.continueQuestionTail = QStringLiteral(" 笔借款，是否继续添加新借款记录？");
    return setup;
}

const QString kRequired = QStringLiteral("名字、类型、借款金额及收支账户为必填项，填好才能保存！");
const QString kKindOnly = QStringLiteral("类型只能用[借出]或[借入]");

}  // namespace

AddLoansWindow::AddLoansWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : EntryGridWindow(context, prompter, loanSetup(), parent) {}

AddLoansWindow::~AddLoansWindow() {
    if (takePendingReload()) {
        emit loansChanged();
    }
}

void AddLoansWindow::cellEdited(QTableWidgetItem* item) {
    if (item->column() != AmountColumn) {
        return;
    }
    // An expression is replaced by its value when the cell is left ("100+50" becomes 150); a
    // text that is no finite number stays as typed, and its row is not stored.
    const QString typed = item->text();
    const std::optional<double> number = LoanBatch::loanAmount(typed);
    if (!number || evaluateAmountExpression(typed) == typed) {
        return;
    }
    item->setText(amountText(*number));
}

QList<LoanEntryRow> AddLoansWindow::gridRows() const {
    QList<LoanEntryRow> rows;
    rows.reserve(grid()->rowCount());
    for (int row = 0; row < grid()->rowCount(); ++row) {
        rows.append({cellText(row, NameColumn), cellText(row, OrderColumn),
                     cellText(row, KindColumn), cellText(row, AmountColumn),
                     cellText(row, AccountColumn), cellText(row, RemarkColumn)});
    }
    return rows;
}

EntryGridWindow::SaveJob AddLoansWindow::prepareSave(const QString& dateTime) {
    const QList<LoanEntryRow> rows = gridRows();
    if (LoanBatch::checkRow(rows.first()) == LoanBatch::RowCheck::Incomplete) {
        prompter().remind(this, kRequired);
        return {};
    }
    // Every row's kind, not only the first: a kind like "借处" would be counted as borrowed.
    for (int row = 0; row < rows.size(); ++row) {
        if (!rows[row].kind.isEmpty() && !LoanBatch::isLoanKind(rows[row].kind)) {
            prompter().remind(this, kKindOnly);
            grid()->setCurrentCell(row, KindColumn);  // where the correction is typed
            return {};
        }
    }
    AppContext* appContext = &context();
    return [appContext, dateTime, rows] {
        const LoanBatchOutcome outcome = LoanBatch::saveAndLog(*appContext, dateTime, rows);
        return SaveResult{outcome.committed, outcome.inserted};
    };
}

QString AddLoansWindow::failureMessage(const SaveResult& result) const {
    // A committed batch without a complete row stored nothing and says nothing.
    return result.committed
               ? QString()
               : QStringLiteral(
                     "保存失败，借款没有保存！请检查磁盘空间或数据库是否被其他程序占用。");
}

void AddLoansWindow::announceSaved() {
    emit loansChanged();
}
