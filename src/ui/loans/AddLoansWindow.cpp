#include "ui/loans/AddLoansWindow.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/common/AsyncTask.h"
#include "core/records/AmountExpression.h"
#include "core/records/ChoiceListFiles.h"
#include "core/records/LunarDate.h"
#include "core/startup/AppContext.h"
#include "core/text/TextFormats.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"
#include "ui/common/ToolIcons.h"
#include "ui/records/ChoiceComboFiller.h"
#include "ui/records/EntryGridDelegate.h"
#include "ui/records/ListEditorWindow.h"
#include "ui/records/SystemCalculator.h"

namespace {

struct ColumnLayout {
    const char16_t* title;
    int width;
};
const ColumnLayout kColumns[AddLoansWindow::ColumnCount] = {
    {u"名字", 150},     {u"订单号", 100},   {u"类型", 100},
    {u"借款金额", 130}, {u"收支账户", 100}, {u"备注", 180},
};

const QString kRequired = QStringLiteral("名字、类型、借款金额及收支账户为必填项，填好才能保存！");
const QString kKindOnly = QStringLiteral("类型只能用[借出]或[借入]");
const QString kSaveFailed =
    QStringLiteral("保存失败，借款没有保存！请检查磁盘空间或数据库是否被其他程序占用。");

}  // namespace

AddLoansWindow::AddLoansWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("添加新借款记录"));
    setWindowIcon(appIcon());
    resize(800, 500);
    m_rows = LoanBatch::gridRowCount(context.settings().tableRows);
    m_choiceFiller = new ChoiceComboFiller(context, prompter, this);

    buildToolBar();

    auto* dateCaption = new QLabel(QStringLiteral("借款日期："), this);
    m_dateBox = new QDateTimeEdit(this);
    m_dateBox->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_dateBox->setCalendarPopup(true);
    m_dateBox->setDateTime(context.now());
    // Worked out once, for the date the window opens with.
    m_lunarLabel = new QLabel(lunarDateLabel(m_dateBox->date()), this);

    m_grid = new QTableWidget(this);
    m_delegate = new EntryGridDelegate(m_grid);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_delegate->setChoices(KindColumn, {LoanBatch::kLent, LoanBatch::kBorrowed});
    m_delegate->setChoices(AccountColumn, {});
    m_delegate->setChoices(RemarkColumn, {});

    m_continuous = new QCheckBox(QStringLiteral("连续记录"), this);
    m_addButton = new QPushButton(QStringLiteral("确定添加"), this);
    m_addButton->setAutoDefault(false);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dateCaption);
    dateRow->addWidget(m_dateBox);
    dateRow->addSpacing(12);
    dateRow->addWidget(m_lunarLabel);
    dateRow->addStretch(1);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_continuous);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_addButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(m_toolBar);
    layout->addLayout(dateRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottomRow);

    resetLoanGrid();

    connect(m_grid, &QTableWidget::itemChanged, this, &AddLoansWindow::cellChanged);
    connect(m_addButton, &QPushButton::clicked, this, &AddLoansWindow::addLoans);
}

AddLoansWindow::~AddLoansWindow() {
    if (m_reloadOnClose) {
        m_reloadOnClose = false;
        emit loansChanged();
    }
}

void AddLoansWindow::buildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    const auto tool = [this](const char16_t* caption, const char* icon, auto slot) {
        m_toolBar->addAction(ToolIcons::icon(QString::fromLatin1(icon)),
                             QString::fromUtf16(caption), this, slot);
    };
    tool(u"计算器", "accessories-calculator", &AddLoansWindow::startCalculator);
    m_toolBar->addSeparator();
    tool(u"收支账户管理", "x-office-address-book",
         [this] { openListEditorFor(ChoiceListFiles::kAccounts); });
    tool(u"常用备注管理", "accessories-text-editor",
         [this] { openListEditorFor(ChoiceListFiles::kRemarks); });
    m_toolBar->addSeparator();
    tool(u"清空表格", "edit-clear", &AddLoansWindow::clearGrid);
}

void AddLoansWindow::resetLoanGrid() {
    m_settingCell = true;
    // A cell still being edited hands its text to the old items, which go with them.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->clear();
    m_grid->setColumnCount(ColumnCount);
    m_grid->setRowCount(m_rows);
    QStringList titles;
    for (int column = 0; column < ColumnCount; ++column) {
        titles << QString::fromUtf16(kColumns[column].title);
        m_grid->setColumnWidth(column, kColumns[column].width);
    }
    m_grid->setHorizontalHeaderLabels(titles);
    // The remark column takes what the others leave, so the grid fits the window's width.
    m_grid->horizontalHeader()->setSectionResizeMode(RemarkColumn, QHeaderView::Stretch);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(row, column, item);
        }
    }
    m_settingCell = false;
    refreshGridChoices();
    m_grid->setFocus();
    m_grid->scrollToTop();
    m_grid->setCurrentCell(0, NameColumn);
}

void AddLoansWindow::refreshGridChoices() {
    // "类型" always offers its two kinds; the other lists come from their files.
    m_delegate->setChoices(KindColumn, {LoanBatch::kLent, LoanBatch::kBorrowed});
    const std::pair<int, QString> lists[] = {{AccountColumn, ChoiceListFiles::kAccounts},
                                             {RemarkColumn, ChoiceListFiles::kRemarks}};
    for (const auto& [column, kind] : lists) {
        const int target = column;
        m_choiceFiller->fetchItems(kind, [this, target](const QStringList& items) {
            m_delegate->setChoices(target, items);
        });
    }
}

void AddLoansWindow::openListEditorFor(const QString& kind) {
    openListEditor(m_context, m_prompter, kind, this);
    refreshGridChoices();
}

void AddLoansWindow::startCalculator() {
    if (!startSystemCalculator()) {
        m_prompter.remind(this, QStringLiteral("未找到系统计算器程序！"));
    }
}

void AddLoansWindow::clearGrid() {
    if (m_prompter.askYesNo(
            this, QStringLiteral("清空表格后无法恢复当前已录入的数据，确定要清空当前表格吗？"))) {
        resetLoanGrid();
    }
}

void AddLoansWindow::cellChanged(QTableWidgetItem* item) {
    if (m_settingCell || item->column() != AmountColumn) {
        return;
    }
    // An expression is replaced by its value when the cell is left ("100+50" becomes 150); a
    // text that is no finite number stays as typed, and its row is not stored.
    const QString typed = item->text();
    const std::optional<double> number = LoanBatch::loanAmount(typed);
    if (!number || evaluateAmountExpression(typed) == typed) {
        return;
    }
    m_settingCell = true;
    item->setText(amountText(*number));
    m_settingCell = false;
}

QString AddLoansWindow::cellText(int row, int column) const {
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

QList<LoanEntryRow> AddLoansWindow::gridRows() const {
    QList<LoanEntryRow> rows;
    rows.reserve(m_grid->rowCount());
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        rows.append({cellText(row, NameColumn), cellText(row, OrderColumn),
                     cellText(row, KindColumn), cellText(row, AmountColumn),
                     cellText(row, AccountColumn), cellText(row, RemarkColumn)});
    }
    return rows;
}

void AddLoansWindow::addLoans() {
    if (m_saving) {
        return;
    }
    // Leaving the current cell ends its editing, so what is being typed counts.
    m_grid->setCurrentIndex(QModelIndex());
    m_addButton->setFocus();
    const QList<LoanEntryRow> rows = gridRows();
    if (LoanBatch::checkRow(rows.first()) == LoanBatch::RowCheck::Incomplete) {
        m_prompter.remind(this, kRequired);
        return;
    }
    // Every row's kind, not only the first: a kind like "借处" would be counted as borrowed.
    for (int row = 0; row < rows.size(); ++row) {
        if (!rows[row].kind.isEmpty() && !LoanBatch::isLoanKind(rows[row].kind)) {
            m_prompter.remind(this, kKindOnly);
            m_grid->setCurrentCell(row, KindColumn);  // where the correction is typed
            return;
        }
    }

    setEditingEnabled(false);
    m_saving = true;
    const QString loanTime = dateTimeText(m_dateBox->dateTime());
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, loanTime, rows] { return LoanBatch::saveAndLog(*context, loanTime, rows); },
        [this](const LoanBatchOutcome& outcome) { finishSave(outcome); });
}

void AddLoansWindow::setEditingEnabled(bool enabled) {
    m_addButton->setEnabled(enabled);
    m_toolBar->setEnabled(enabled);
    m_dateBox->setEnabled(enabled);
}

void AddLoansWindow::finishSave(const LoanBatchOutcome& outcome) {
    m_saving = false;
    if (!outcome.committed) {
        // Nothing was stored: the typed rows stay for another try.
        setEditingEnabled(true);
        m_prompter.remind(this, kSaveFailed);
        emit saveFinished();
        return;
    }
    if (outcome.inserted == 0) {
        setEditingEnabled(true);
        emit saveFinished();
        return;
    }
    const bool carryOn =
        m_continuous->isChecked() ||
        m_prompter.askYesNo(this, QStringLiteral("已保存成功 ") +
                                      QString::number(outcome.inserted) +
                                      QStringLiteral(" 笔借款，是否继续添加新借款记录？"));
    if (carryOn) {
        setEditingEnabled(true);
        resetLoanGrid();
        m_dateBox->setDateTime(m_context.now());
        m_reloadOnClose = true;
        emit saveFinished();
        return;
    }
    m_reloadOnClose = false;
    emit loansChanged();
    emit saveFinished();
    accept();
}

void AddLoansWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window opens with the first cell ready for typing.
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && !m_grid->indexWidget(current)) {
        m_grid->edit(current);
    }
}

void AddLoansWindow::done(int result) {
    if (m_saving) {
        // The batch is still being stored: the window closes once its outcome is applied.
        return;
    }
    if (m_reloadOnClose) {
        m_reloadOnClose = false;
        emit loansChanged();
    }
    QDialog::done(result);
}
