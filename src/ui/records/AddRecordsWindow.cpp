#include "ui/records/AddRecordsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/common/AsyncTask.h"
#include "core/records/AmountExpression.h"
#include "core/records/ChoiceListFiles.h"
#include "core/records/LunarDate.h"
#include "core/startup/AppContext.h"
#include "core/store/SettingsStore.h"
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
const ColumnLayout kColumns[AddRecordsWindow::ColumnCount] = {
    {u"收支类别", 150}, {u"收入", 100},   {u"支出", 100},
    {u"收支账户", 130}, {u"经手人", 100}, {u"备注", 180},
};

// The drop-down columns and the list each one offers.
struct ChoiceColumn {
    int column;
    QString kind;
};
QList<ChoiceColumn> choiceColumns() {
    return {{AddRecordsWindow::CategoryColumn, ChoiceListFiles::kCategories},
            {AddRecordsWindow::AccountColumn, ChoiceListFiles::kAccounts},
            {AddRecordsWindow::HandlerColumn, ChoiceListFiles::kHandlers},
            {AddRecordsWindow::RemarkColumn, ChoiceListFiles::kRemarks}};
}

// An amount cell whose expression cannot be computed keeps what was typed and is marked.
const QString kUncomputable = QStringLiteral("无法计算的金额");
constexpr int kUncomputableRole = Qt::UserRole + 1;

const QString kSaveFailed =
    QStringLiteral("保存失败，记录没有保存！请检查磁盘空间或数据库是否被其他程序占用。");

}  // namespace

AddRecordsWindow::AddRecordsWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("添加新收支记录"));
    setWindowIcon(appIcon());
    resize(800, 500);
    // 1 to 20000 rows whatever 表格行数 says: a hand-edited 0 would leave no row to type into,
    // 10^8 would build a grid nobody can use.
    m_rows = std::clamp(context.settings().tableRows, 1, 20000);
    m_choiceFiller = new ChoiceComboFiller(context, prompter, this);

    buildToolBar();

    auto* timeLabelCaption = new QLabel(QStringLiteral("记录时间："), this);
    m_dateBox = new QDateTimeEdit(this);
    m_dateBox->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_dateBox->setCalendarPopup(true);
    m_dateBox->setDateTime(context.now());
    m_timeLabel = new QLabel(this);
    m_lunarLabel = new QLabel(this);

    m_grid = new QTableWidget(this);
    m_delegate = new EntryGridDelegate(m_grid);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The drop-down columns are known before their lists have been read: the first cell's
    // editor, open from the start, is a drop-down that gets its list when it arrives.
    for (const ChoiceColumn& choice : choiceColumns()) {
        m_delegate->setChoices(choice.column, {});
    }

    m_continuous = new QCheckBox(QStringLiteral("连续记账"), this);
    m_addButton = new QPushButton(QStringLiteral("确定添加"), this);
    m_addButton->setAutoDefault(false);

    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(timeLabelCaption);
    timeRow->addWidget(m_dateBox);
    timeRow->addWidget(m_timeLabel);
    timeRow->addSpacing(12);
    timeRow->addWidget(m_lunarLabel);
    timeRow->addStretch(1);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_continuous);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_addButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(m_toolBar);
    layout->addLayout(timeRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottomRow);

    applyTimeLock();
    resetEntryGrid();
    // The first label is made at once so the window never opens with an empty one; later
    // changes of the date box are worked out on a worker.
    m_lunarLabel->setText(lunarDateLabel(m_dateBox->date()));

    connect(m_dateBox, &QDateTimeEdit::dateTimeChanged, this, [this] { showLunarDate(); });
    connect(m_grid, &QTableWidget::itemChanged, this, &AddRecordsWindow::cellChanged);
    connect(m_addButton, &QPushButton::clicked, this, &AddRecordsWindow::confirmAdd);
}

AddRecordsWindow::~AddRecordsWindow() {
    if (m_reloadOnClose) {
        m_reloadOnClose = false;
        emit reloadRequested();
    }
}

void AddRecordsWindow::buildToolBar() {
    m_toolBar = new QToolBar(this);
    // Six tools fit the window's width with their icons beside the captions.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    const auto tool = [this](const char16_t* caption, const char* icon, auto slot) {
        m_toolBar->addAction(ToolIcons::icon(QString::fromLatin1(icon)),
                             QString::fromUtf16(caption), this, slot);
    };
    tool(u"计算器", "accessories-calculator", &AddRecordsWindow::startCalculator);
    m_toolBar->addSeparator();
    tool(u"收支类别管理", "view-list-details",
         [this] { openListEditorFor(ChoiceListFiles::kCategories); });
    tool(u"收支账户管理", "x-office-address-book",
         [this] { openListEditorFor(ChoiceListFiles::kAccounts); });
    tool(u"经手人管理", "system-users", [this] { openListEditorFor(ChoiceListFiles::kHandlers); });
    tool(u"常用备注管理", "accessories-text-editor",
         [this] { openListEditorFor(ChoiceListFiles::kRemarks); });
    m_toolBar->addSeparator();
    tool(u"清空表格", "edit-clear", &AddRecordsWindow::clearGrid);
}

void AddRecordsWindow::applyTimeLock() {
    const bool locked = isYes(m_context.settings().lockRecordTime);
    m_dateBox->setVisible(!locked);
    m_timeLabel->setVisible(locked);
    m_timeLabel->setText(dateTimeText(m_dateBox->dateTime()));
}

void AddRecordsWindow::resetEntryGrid() {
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
    // The remark column takes what the others leave, narrower than its width when need be,
    // so the grid fits the window's width.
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
    moveToFirstCell();
}

void AddRecordsWindow::moveToFirstCell() {
    // The grid takes the focus first: on a shown window the new current cell then opens its
    // editor, which takes the focus from the grid (the other way round the editor would sit
    // there without the keys).
    m_grid->setFocus();
    m_grid->scrollToTop();
    if (m_rows > 0) {
        m_grid->setCurrentCell(0, CategoryColumn);
    }
}

void AddRecordsWindow::refreshGridChoices() {
    for (const ChoiceColumn& choice : choiceColumns()) {
        const int column = choice.column;
        m_choiceFiller->fetchItems(choice.kind, [this, column](const QStringList& items) {
            m_delegate->setChoices(column, items);
        });
    }
}

void AddRecordsWindow::openListEditorFor(const QString& kind) {
    openListEditor(m_context, m_prompter, kind, this);
    refreshGridChoices();
}

void AddRecordsWindow::startCalculator() {
    if (!startSystemCalculator()) {
        m_prompter.remind(this, QStringLiteral("未找到系统计算器程序！"));
    }
}

void AddRecordsWindow::clearGrid() {
    if (m_prompter.askYesNo(
            this, QStringLiteral("清空表格后无法恢复当前已录入的数据，确定要清空当前表格吗？"))) {
        resetEntryGrid();
    }
}

void AddRecordsWindow::showLunarDate() {
    const QDate date = m_dateBox->date();
    const int request = ++m_lunarRequest;
    AsyncTask::run(
        m_context.threadPool(), this, [date] { return lunarDateLabel(date); },
        [this, request](const QString& label) {
            if (request == m_lunarRequest) {  // a later change of the date box wins
                m_lunarLabel->setText(label);
            }
        });
}

void AddRecordsWindow::cellChanged(QTableWidgetItem* item) {
    if (m_settingCell || (item->column() != IncomeColumn && item->column() != ExpenseColumn)) {
        return;
    }
    const QString typed = item->text();
    const std::optional<QString> value = evaluateAmountExpression(typed);
    // The written value is not evaluated again: "2e-06" would not read back as typed.
    m_settingCell = true;
    if (!value) {
        item->setData(kUncomputableRole, true);
        item->setForeground(Qt::red);
        item->setToolTip(kUncomputable);
    } else {
        if (item->data(kUncomputableRole).toBool()) {
            item->setData(kUncomputableRole, QVariant());
            item->setData(Qt::ForegroundRole, QVariant());
            item->setToolTip(QString());
        }
        if (*value != typed) {
            item->setText(*value);
        }
    }
    m_settingCell = false;
}

QTableWidgetItem* AddRecordsWindow::firstUncomputableCell() const {
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        for (int column : {IncomeColumn, ExpenseColumn}) {
            QTableWidgetItem* item = m_grid->item(row, column);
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

QString AddRecordsWindow::cellText(int row, int column) const {
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

QList<EntryRow> AddRecordsWindow::gridRows() const {
    QList<EntryRow> rows;
    rows.reserve(m_grid->rowCount());
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        rows.append({cellText(row, CategoryColumn), cellText(row, IncomeColumn),
                     cellText(row, ExpenseColumn), cellText(row, AccountColumn),
                     cellText(row, HandlerColumn), cellText(row, RemarkColumn)});
    }
    return rows;
}

void AddRecordsWindow::confirmAdd() {
    if (m_saving) {
        return;
    }
    // Leaving the current cell ends its editing, so an amount being typed is evaluated first.
    m_grid->setCurrentIndex(QModelIndex());
    m_addButton->setFocus();
    if (m_rows == 0 || cellText(0, CategoryColumn).isEmpty()) {
        m_prompter.remind(this, QStringLiteral("请先输入收支的项目再保存！"));
        return;
    }
    if (QTableWidgetItem* uncomputable = firstUncomputableCell()) {
        m_prompter.remind(this, QStringLiteral("第") + QString::number(uncomputable->row() + 1) +
                                    QStringLiteral("行的金额无法计算，请修改后再保存！"));
        m_grid->setCurrentItem(uncomputable);  // where the correction is typed
        return;
    }
    saveNewRecords();
}

void AddRecordsWindow::setEditingEnabled(bool enabled) {
    m_addButton->setEnabled(enabled);
    m_toolBar->setEnabled(enabled);
    m_dateBox->setEnabled(enabled);
}

void AddRecordsWindow::saveNewRecords() {
    setEditingEnabled(false);
    m_saving = true;
    const QString recordTime = dateTimeText(m_dateBox->dateTime());
    const QList<EntryRow> rows = gridRows();
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, recordTime, rows] { return RecordBatch::saveAndLog(*context, recordTime, rows); },
        [this](const BatchOutcome& outcome) { finishSave(outcome); });
}

void AddRecordsWindow::finishSave(const BatchOutcome& outcome) {
    m_saving = false;
    if (!outcome.committed || outcome.inserted == 0) {
        // Nothing was stored (the commit failed, or every insert was refused): the typed rows
        // stay for another try, and the user is told instead of seeing nothing happen.
        setEditingEnabled(true);
        m_prompter.remind(this, kSaveFailed);
        return;
    }
    const bool carryOn =
        m_continuous->isChecked() ||
        m_prompter.askYesNo(this, QStringLiteral("已保存成功 ") +
                                      QString::number(outcome.inserted) +
                                      QStringLiteral(" 个记录，是否继续添加新收支记录？"));
    if (carryOn) {
        setEditingEnabled(true);
        resetEntryGrid();
        m_dateBox->setDateTime(m_context.now());
        m_timeLabel->setText(dateTimeText(m_dateBox->dateTime()));
        m_reloadOnClose = true;
        return;
    }
    m_reloadOnClose = false;
    emit reloadRequested();
    accept();
}

void AddRecordsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window opens with the first cell ready for typing (an input method included).
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && !m_grid->indexWidget(current)) {
        m_grid->edit(current);
    }
}

void AddRecordsWindow::reject() {
    if (m_saving) {
        return;  // see done(): the window closes once the save is done
    }
    if (hasFilledRows() &&
        !m_prompter.askYesNo(this, QStringLiteral("表格中还有未保存的记录，确定要关闭吗？"))) {
        return;
    }
    QDialog::reject();
}

void AddRecordsWindow::done(int result) {
    if (m_saving) {
        // The batch is still being stored: closing now would drop its outcome, and with it
        // the question and the main window's reload. The window can be closed once it is done.
        return;
    }
    if (m_reloadOnClose) {
        m_reloadOnClose = false;
        emit reloadRequested();
    }
    QDialog::done(result);
}
