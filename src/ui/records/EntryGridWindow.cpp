#include "ui/records/EntryGridWindow.h"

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
#include "core/records/LunarDate.h"
#include "core/startup/AppContext.h"
#include "core/store/SettingsStore.h"
#include "core/text/TextFormats.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ChoiceComboFiller.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/Prompter.h"
#include "ui/common/ToolIcons.h"
#include "ui/records/EntryGridDelegate.h"
#include "ui/records/ListEditorWindow.h"
#include "ui/records/SystemCalculator.h"

EntryGridWindow::EntryGridWindow(AppContext& context, Prompter& prompter, const Setup& setup,
                                 QWidget* parent)
    : QDialog(parent), m_context(context), m_prompter(prompter), m_setup(setup) {
    setWindowTitle(m_setup.title);
    setWindowIcon(appIcon());
    resize(800, 500);
    m_rows = context.settings().entryGridRows();
    m_choiceFiller = new ChoiceComboFiller(context, prompter, this);

    buildToolBar();

    auto* dateCaption = new QLabel(m_setup.dateCaption, this);
    m_dateBox = DateTimeBox::dateTime(this);
    m_dateBox->setDateTime(context.now());
    // The first label is made at once so the window never opens with an empty one.
    m_lunarLabel = new QLabel(lunarDateLabel(m_dateBox->date()), this);

    m_grid = new QTableWidget(this);
    m_delegate = new EntryGridDelegate(m_grid);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The drop-down columns are known before their lists have been read: the first cell's
    // editor, open from the start, is a drop-down that gets its list when it arrives.
    for (const ListColumn& list : m_setup.lists) {
        m_delegate->setChoices(list.column, {});
    }
    for (auto it = m_setup.fixedChoices.begin(); it != m_setup.fixedChoices.end(); ++it) {
        m_delegate->setChoices(it.key(), it.value());
    }

    m_continuous = new QCheckBox(m_setup.continuousCaption, this);
    m_addButton = new QPushButton(QStringLiteral("确定添加"), this);
    m_addButton->setAutoDefault(false);

    m_dateRow = new QHBoxLayout;
    m_dateRow->addWidget(dateCaption);
    m_dateRow->addWidget(m_dateBox);
    m_dateRow->addSpacing(12);
    m_dateRow->addWidget(m_lunarLabel);
    m_dateRow->addStretch(1);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_continuous);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_addButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addWidget(m_toolBar);
    layout->addLayout(m_dateRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottomRow);

    resetEntryGrid();

    if (m_setup.lunarFollowsDate) {
        connect(m_dateBox, &QDateTimeEdit::dateTimeChanged, this, [this] { showLunarDate(); });
    }
    connect(m_grid, &QTableWidget::itemChanged, this, &EntryGridWindow::cellChanged);
    connect(m_addButton, &QPushButton::clicked, this, &EntryGridWindow::confirmAdd);
}

EntryGridWindow::~EntryGridWindow() {
    // Hiding the dialog on its way out ends the editing of the current cell; by then the window
    // built on this one is gone, so its cellEdited() must not be reached.
    disconnect(m_grid, nullptr, this, nullptr);
}

bool EntryGridWindow::takePendingReload() {
    const bool pending = m_reloadOnClose;
    m_reloadOnClose = false;
    return pending;
}

void EntryGridWindow::buildToolBar() {
    m_toolBar = new QToolBar(this);
    // Up to six tools fit the window's width with their icons beside the captions.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->addAction(ToolIcons::icon(QStringLiteral("accessories-calculator")),
                         QStringLiteral("计算器"), this, &EntryGridWindow::startCalculator);
    m_toolBar->addSeparator();
    for (const ListColumn& list : m_setup.lists) {
        const QString kind = list.kind;
        m_toolBar->addAction(ToolIcons::icon(list.toolIcon), list.toolCaption, this,
                             [this, kind] { openListEditorFor(kind); });
    }
    m_toolBar->addSeparator();
    m_toolBar->addAction(ToolIcons::icon(QStringLiteral("edit-clear")), QStringLiteral("清空表格"),
                         this, &EntryGridWindow::clearGrid);
}

void EntryGridWindow::resetEntryGrid() {
    m_settingCell = true;
    // A cell still being edited hands its text to the old items, which go with them.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->clear();
    const int columns = int(m_setup.columns.size());
    m_grid->setColumnCount(columns);
    m_grid->setRowCount(m_rows);
    QStringList titles;
    for (int column = 0; column < columns; ++column) {
        titles << m_setup.columns[column].title;
        m_grid->setColumnWidth(column, m_setup.columns[column].width);
    }
    m_grid->setHorizontalHeaderLabels(titles);
    // One column takes what the others leave, narrower than its width when need be, so the
    // grid fits the window's width.
    m_grid->horizontalHeader()->setSectionResizeMode(m_setup.stretchColumn, QHeaderView::Stretch);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(row, column, item);
        }
    }
    m_settingCell = false;
    refreshGridChoices();
    moveToFirstCell();
}

void EntryGridWindow::moveToFirstCell() {
    // The grid takes the focus first: on a shown window the new current cell then opens its
    // editor, which takes the focus from the grid (the other way round the editor would sit
    // there without the keys).
    m_grid->setFocus();
    m_grid->scrollToTop();
    m_grid->setCurrentCell(0, 0);  // the grid has at least one row (entryGridRows)
}

void EntryGridWindow::refreshGridChoices() {
    // Fixed drop-downs keep their items; the others are read again from their files.
    for (auto it = m_setup.fixedChoices.begin(); it != m_setup.fixedChoices.end(); ++it) {
        m_delegate->setChoices(it.key(), it.value());
    }
    for (const ListColumn& list : m_setup.lists) {
        const int column = list.column;
        m_choiceFiller->fetchItems(list.kind, [this, column](const QStringList& items) {
            m_delegate->setChoices(column, items);
        });
    }
}

void EntryGridWindow::openListEditorFor(const QString& kind) {
    openListEditor(m_context, m_prompter, kind, this);
    refreshGridChoices();
}

void EntryGridWindow::startCalculator() {
    if (!startSystemCalculator()) {
        m_prompter.remind(this, QStringLiteral("未找到系统计算器程序！"));
    }
}

void EntryGridWindow::clearGrid() {
    if (m_prompter.askYesNo(
            this, QStringLiteral("清空表格后无法恢复当前已录入的数据，确定要清空当前表格吗？"))) {
        resetEntryGrid();
    }
}

void EntryGridWindow::showLunarDate() {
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

void EntryGridWindow::cellChanged(QTableWidgetItem* item) {
    if (m_settingCell) {
        return;
    }
    m_settingCell = true;
    cellEdited(item);
    m_settingCell = false;
}

QString EntryGridWindow::cellText(int row, int column) const {
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

void EntryGridWindow::confirmAdd() {
    if (m_saving) {
        return;
    }
    // Leaving the current cell ends its editing, so what is being typed (an amount to be
    // evaluated included) counts.
    m_grid->setCurrentIndex(QModelIndex());
    m_addButton->setFocus();
    SaveJob job = prepareSave(dateTimeText(m_dateBox->dateTime()));
    if (!job) {
        return;
    }
    setEditingEnabled(false);
    m_saving = true;
    AsyncTask::run(m_context.threadPool(), this, std::move(job),
                   [this](const SaveResult& result) { finishSave(result); });
}

void EntryGridWindow::setEditingEnabled(bool enabled) {
    m_addButton->setEnabled(enabled);
    m_toolBar->setEnabled(enabled);
    m_dateBox->setEnabled(enabled);
}

void EntryGridWindow::finishSave(const SaveResult& result) {
    m_saving = false;
    if (!result.committed || result.inserted == 0) {
        // Nothing was stored: the typed rows stay for another try.
        setEditingEnabled(true);
        const QString message = failureMessage(result);
        if (!message.isEmpty()) {
            m_prompter.remind(this, message);
        }
        emit saveFinished();
        return;
    }
    const bool carryOn =
        m_continuous->isChecked() ||
        m_prompter.askYesNo(this, QStringLiteral("已保存成功 ") + QString::number(result.inserted) +
                                      m_setup.continueQuestionTail);
    if (carryOn) {
        setEditingEnabled(true);
        resetEntryGrid();
        m_dateBox->setDateTime(m_context.now());
        m_reloadOnClose = true;
        emit saveFinished();
        return;
    }
    m_reloadOnClose = false;
    announceSaved();
    emit saveFinished();
    accept();
}

void EntryGridWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window opens with the first cell ready for typing (an input method included).
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && !m_grid->indexWidget(current)) {
        m_grid->edit(current);
    }
}

void EntryGridWindow::reject() {
    if (m_saving) {
        return;  // see done(): the window closes once the save is done
    }
    const QString question = closeQuestion();
    if (!question.isEmpty() && !m_prompter.askYesNo(this, question)) {
        return;
    }
    QDialog::reject();
}

void EntryGridWindow::done(int result) {
    if (m_saving) {
        // The batch is still being stored: closing now would drop its outcome, and with it
        // the question and the owner's reload. The window can be closed once it is done.
        return;
    }
    if (takePendingReload()) {
        announceSaved();
    }
    QDialog::done(result);
}
