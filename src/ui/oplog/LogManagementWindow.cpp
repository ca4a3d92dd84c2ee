/*
 * Lets the user filter the operation log and shows the result in a table. Every search becomes a
 * LogFilter handed to startLoad(), which writes the filter and a loading text to the status bar
 * and starts the loader. The loader's signal brings the entries to showEntries(), which fills the
 * model, marks the load as done and emits entriesShown. The constructor ends with a search of its
 * own, so the window opens with a load under way.
 */
#include "ui/oplog/LogManagementWindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/oplog/LogListModel.h"
#include "core/oplog/LogLoader.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/DateTimeBox.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/Prompter.h"
#include "ui/history/ChangeHistoryWindow.h"

namespace {

// One width for each model column, in column order: the constructor's loop reads up to
// LogListModel::ColumnCount, so a new column needs an entry here. The last section is stretched,
// so its width gives way to the room left in the table.
constexpr int kColumnWidths[] = {0, 60, 155, 100, 600};
constexpr int kProgressWidth = 150;

}  // namespace

LogManagementWindow::LogManagementWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("日志管理"));
    setWindowIcon(appIcon());
    resize(950, 620);

    m_from = DateTimeBox::dateTime(this, QStringLiteral("logFrom"));
    m_to = DateTimeBox::dateTime(this, QStringLiteral("logTo"));
    m_item = new QComboBox(this);
    m_item->setObjectName(QStringLiteral("logItem"));
    m_item->addItems(LogQuery::itemChoices());
    m_item->setCurrentIndex(0);
    m_item->setMaxVisibleItems(20);
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(QStringLiteral("logKeyword"));
    m_searchButton = new QPushButton(QStringLiteral("搜索"), this);
    m_searchButton->setObjectName(QStringLiteral("logSearch"));
    m_allButton = new QPushButton(QStringLiteral("所有日志"), this);
    m_allButton->setObjectName(QStringLiteral("logAll"));
    m_historyButton = new QPushButton(QStringLiteral("修改历史"), this);
    m_historyButton->setObjectName(QStringLiteral("logHistory"));
    for (QPushButton* button : {m_searchButton, m_allButton, m_historyButton}) {
        // Buttons in a dialog are auto-default otherwise, and Enter in the keyword box would press
        // one of them.
        button->setAutoDefault(false);
    }

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("时间从："), this));
    filterRow->addWidget(m_from);
    filterRow->addWidget(new QLabel(QStringLiteral("到"), this));
    filterRow->addWidget(m_to);
    filterRow->addSpacing(6);
    filterRow->addWidget(new QLabel(QStringLiteral("项目："), this));
    filterRow->addWidget(m_item);
    filterRow->addSpacing(6);
    filterRow->addWidget(new QLabel(QStringLiteral("内容关键字："), this));
    filterRow->addWidget(m_keyword, 1);
    filterRow->addWidget(m_searchButton);
    filterRow->addWidget(m_allButton);
    filterRow->addWidget(m_historyButton);

    m_model = new LogListModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < LogListModel::ColumnCount; ++column) {
        m_list->setColumnWidth(column, kColumnWidths[column]);
    }
    // The id stays in the model, where code can still read it, but the user does not see it.
    m_list->setColumnHidden(LogListModel::IdColumn, true);

    // Part 0: the filter in force; part 1: the progress of the load.
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    m_status0 = new ElidedLabel(QString(), bar);
    m_status0->setObjectName(QStringLiteral("logStatus0"));
    // A long filter text must not force the dialog wider, so its own width is ignored and the
    // stretch below decides.
    m_status0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status1 = new ElidedLabel(QString(), bar);
    m_status1->setObjectName(QStringLiteral("logStatus1"));
    m_status1->setMinimumWidth(kProgressWidth);
    bar->addWidget(m_status0, 1);
    bar->addWidget(m_status1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(6);
    layout->addLayout(filterRow);
    layout->addWidget(m_list, 1);
    layout->addWidget(bar);

    m_loader = new LogLoader(context, this);
    // Connected before the search at the end of the constructor, so the result of that first load
    // is not missed.
    connect(m_loader, &LogLoader::loaded, this,
            [this](const QList<LogEntry>& entries) { showEntries(entries); });
    connect(m_searchButton, &QPushButton::clicked, this, &LogManagementWindow::search);
    connect(m_allButton, &QPushButton::clicked, this, &LogManagementWindow::showAllEntries);
    connect(m_historyButton, &QPushButton::clicked, this, &LogManagementWindow::openChangeHistory);

    const auto [from, to] = LogQuery::openingRange(context.now());
    // The boxes must hold the opening range before search() runs, because search() takes its times
    // from them.
    m_from->setDateTime(from);
    m_to->setDateTime(to);
    search();
}

void LogManagementWindow::search() {
    // The values go in by position, with false for a search that is not over all entries. The two
    // times have the same type, so swapping them would still compile and turn the range round.
    startLoad(
        {false, m_from->dateTime(), m_to->dateTime(), m_item->currentText(), m_keyword->text()});
}

void LogManagementWindow::showAllEntries() {
    // The other fields keep their defaults and the boxes are left untouched, so a later search
    // applies the user's filter again.
    startLoad({.all = true});
}

void LogManagementWindow::startLoad(const LogFilter& filter) {
    m_status0->setText(LogQuery::statusText(filter));
    // The loading text goes up before the loader starts, so that the loaded text of showEntries()
    // comes after it and stays.
    m_status1->setText(LogQuery::kLoadingText);
    m_loader->start(filter);
}

void LogManagementWindow::showEntries(const QList<LogEntry>& entries) {
    m_model->setEntries(entries);
    m_status1->setText(LogQuery::kLoadedText);
    // Emitted last, so a listener finds both the list and the status text up to date.
    emit entriesShown();
}

void LogManagementWindow::openChangeHistory() {
    // The window's own message boxes: this window is given no prompter of its own.
    static MessageBoxPrompter boxes;
    // A prompter given through setPrompter() comes first. The fallback is static because the
    // history window lives on after this function returns.
    auto* window =
        new ChangeHistoryWindow(m_context, m_prompter != nullptr ? *m_prompter : boxes, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The pointer is good only until that window is closed, since it then deletes itself; as a
    // child it also goes with this dialog.
    emit changeHistoryOpened(window);
}
