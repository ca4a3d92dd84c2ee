#include "ui/mainwin/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "core/recordlist/ListStatusTexts.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/session/CloseController.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/Prompter.h"
#include "ui/export/ListExporter.h"
#include "ui/mainwin/BackupProgressWindow.h"
#include "ui/mainwin/PasswordGate.h"
#include "ui/mainwin/QuitRequestFilter.h"
#include "ui/mainwin/RowStyleDelegate.h"
#include "ui/mainwin/WindowLauncher.h"

namespace {

// Widths of list columns 0..8 and of the "结余" column.
constexpr int kColumnWidths[] = {0, 60, 150, 150, 100, 100, 150, 125, 150};
constexpr int kBalanceWidth = 60;
// The remark column takes the list's width minus the other columns and the scroll bar.
constexpr int kRemarkMargin = 866;
constexpr int kRemarkMarginWithBalance = 926;

const QString kTitleBase = QStringLiteral("Orlwen记账本");

bool isSelectAll(QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll);
}

}  // namespace

MainWindow::MainWindow(AppContext& context, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent),
      m_context(context),
      m_prompter(prompter),
      m_launch{context,
               prompter,
               this,
               nullptr,
               [this] { m_reloadTimer.start(10); },
               [this] { settingsChanged(); },
               [this] { returnToLogin(); }} {
    setWindowTitle(kTitleBase);
    setWindowIcon(appIcon());
    resize(1020, 700);

    m_controller = new RecordListController(m_context, this);
    m_controller->setObjectName(QStringLiteral("recordListController"));
    m_session = new CloseController(m_context, this);
    m_session->setObjectName(QStringLiteral("closeController"));
    connectSession();

    m_reloadTimer.setObjectName(QStringLiteral("reloadTimer"));
    m_reloadTimer.setSingleShot(true);
    m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        m_reloadTimer.stop();
        if (m_exporter != nullptr && m_exporter->isBusy()) {
            // The list is held while an export reads it: the reload runs when it has ended.
            m_reloadAfterExport = true;
            return;
        }
        m_controller->reloadAfterAdding();
    });
    m_gate = new PasswordGate(
        m_launch,
        [this](ProtectedOperation operation) {
            if (const MainCommands::Row* row = MainCommands::guardedBy(operation)) {
                perform(*row);
            }
        },
        this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 4, 8, 0);
    layout->setSpacing(4);

    auto* toolRow = new QHBoxLayout;
    buildMenus();
    buildToolBar();
    toolRow->addWidget(m_toolBar);
    toolRow->addStretch(1);
    m_balanceCheck = new QCheckBox(QStringLiteral("统计单笔结余"), central);
    m_balanceCheck->setObjectName(QStringLiteral("balanceCheck"));
    toolRow->addWidget(m_balanceCheck);
    layout->addLayout(toolRow);
    connect(m_balanceCheck, &QCheckBox::clicked, this, &MainWindow::setBalanceColumn);

    buildFilterRow(central);
    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(6);
    filterRow->addWidget(new QLabel(QStringLiteral("根据："), central));
    filterRow->addWidget(m_fieldCombo);
    filterRow->addWidget(m_containsCombo);
    filterRow->addWidget(m_keywordEdit);
    filterRow->addWidget(m_keywordSearch);
    filterRow->addSpacing(12);
    filterRow->addWidget(m_joinCombo);
    filterRow->addWidget(new QLabel(QStringLiteral("时间从："), central));
    filterRow->addWidget(m_dateFrom);
    filterRow->addWidget(new QLabel(QStringLiteral("到"), central));
    filterRow->addWidget(m_dateTo);
    filterRow->addWidget(m_dateSearch);
    filterRow->addStretch(1);
    layout->addLayout(filterRow);

    buildList();
    m_launch.list = m_list;
    layout->addWidget(m_list, 1);
    setCentralWidget(central);

    buildStatusBar();
    connectController();

    // The date boxes: the first of this month to the end of today.
    const QDateTime now = m_context.now();
    m_dateFrom->setDateTime(
        QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    m_dateTo->setDateTime(QDateTime(now.date(), QTime(23, 59, 59)));

    // Caption and tray icon.
    const QString name = m_context.loggedInName();
    setWindowTitle(QStringLiteral("Orlwen记账本    [ ") + name + QStringLiteral(" ]的账本"));
    buildTray();
    m_tray->setToolTip(QStringLiteral("[ ") + name + QStringLiteral(" ]的账本 Orlwen记账本V9"));
    m_tray->show();

    // The end of the desktop session. The session manager's save request comes first and is
    // answered before the call returns (hence direct); its quit request follows once every
    // program has saved.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, m_session,
            &CloseController::commitSession, Qt::DirectConnection);
    new QuitRequestFilter([this] { m_session->quitSession(); }, this);

    // Settings, the first load and the login's log entry. Row styles are drawn by the list's
    // delegate from the model's row-colour roles.
    m_controller->start();
    sizeRemarkColumn();

    // The user starts in the record list, and the window opens in the middle of the screen
    // (pinned to its top left corner when the screen is smaller than the window).
    m_list->setFocus();
    if (const QScreen* shownOn = screen()) {
        const QRect available = shownOn->availableGeometry();
        QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), available);
        placed.moveTopLeft(QPoint(std::max(placed.left(), available.left()),
                                  std::max(placed.top(), available.top())));
        move(placed.topLeft());
    }
}

MainWindow::~MainWindow() {
    m_reloadTimer.stop();
    if (m_tray != nullptr) {
        m_tray->hide();
    }
    // The controller stops a load and waits for a deletion before the list goes.
    delete m_controller;
    m_controller = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building the controls

void MainWindow::buildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // Icons above the captions: with the icons beside them, the twelve tools need more than
    // the 1020 px window's row, and the last ones would hide behind the overflow button.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(24, 24));

    MainCommands::fillToolBar(m_toolBar, m_rangeMenu, [this](const auto& row) { run(row); });
}

void MainWindow::buildFilterRow(QWidget* parent) {
    m_fieldCombo = new QComboBox(parent);
    m_fieldCombo->setObjectName(QStringLiteral("fieldCombo"));
    m_fieldCombo->addItems({QStringLiteral("收支类别"), QStringLiteral("收支账户"),
                            QStringLiteral("经手人"), QStringLiteral("备注")});
    m_fieldCombo->setCurrentIndex(-1);
    m_fieldCombo->setMinimumWidth(90);

    m_containsCombo = new QComboBox(parent);
    m_containsCombo->setObjectName(QStringLiteral("containsCombo"));
    m_containsCombo->addItems({QStringLiteral("包含"), QStringLiteral("不包含")});
    connect(m_containsCombo, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        m_controller->setKeywordNegated(text == QStringLiteral("不包含"));
    });

    m_keywordEdit = new QLineEdit(parent);
    m_keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    m_keywordEdit->setFixedWidth(130);
    m_keywordEdit->installEventFilter(this);
    // Enter in the keyword box searches, as the button next to it does.
    connect(m_keywordEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_keywordSearch->isEnabled()) {
            searchByKeyword();
        }
    });

    m_keywordSearch = new QPushButton(QStringLiteral("搜索"), parent);
    m_keywordSearch->setObjectName(QStringLiteral("keywordSearch"));
    connect(m_keywordSearch, &QPushButton::clicked, this, &MainWindow::searchByKeyword);

    m_joinCombo = new QComboBox(parent);
    m_joinCombo->setObjectName(QStringLiteral("joinCombo"));
    m_joinCombo->addItems({QStringLiteral("并且"), QStringLiteral("或者")});

    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    m_dateFrom = new QDateTimeEdit(parent);
    m_dateFrom->setObjectName(QStringLiteral("dateFrom"));
    m_dateFrom->setDisplayFormat(pattern);
    m_dateFrom->setCalendarPopup(true);
    m_dateTo = new QDateTimeEdit(parent);
    m_dateTo->setObjectName(QStringLiteral("dateTo"));
    m_dateTo->setDisplayFormat(pattern);
    m_dateTo->setCalendarPopup(true);

    m_dateSearch = new QPushButton(QStringLiteral("搜索"), parent);
    m_dateSearch->setObjectName(QStringLiteral("dateSearch"));
    connect(m_dateSearch, &QPushButton::clicked, this, &MainWindow::searchByDate);
}

void MainWindow::buildList() {
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("recordList"));
    m_list->setModel(&m_controller->model());
    m_list->setItemDelegate(new RowStyleDelegate(m_list));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(false);
    m_list->setWordWrap(false);
    m_list->setShowGrid(true);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(22);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = m_list->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    for (int column = 0; column < 9; ++column) {
        m_list->setColumnWidth(column, kColumnWidths[column]);
    }
    m_list->setColumnHidden(RecordListModel::IdColumn, true);
    connect(header, &QHeaderView::sectionClicked, m_controller,
            &RecordListController::setSortColumn);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_listMenu->popup(m_list->viewport()->mapToGlobal(pos)); });
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
}

void MainWindow::buildMenus() {
    m_rangeMenu = new QMenu(this);
    m_rangeMenu->setObjectName(QStringLiteral("rangeMenu"));
    const struct {
        const char16_t* caption;
        QuickRange range;
    } ranges[] = {
        {u"所有记录", QuickRange::AllRecords}, {u"今天", QuickRange::Today},
        {u"昨天", QuickRange::Yesterday},      {u"最近7天", QuickRange::Last7Days},
        {u"最近30天", QuickRange::Last30Days}, {u"本月", QuickRange::ThisMonth},
        {u"上月", QuickRange::LastMonth},
    };
    for (const auto& item : ranges) {
        QAction* action = m_rangeMenu->addAction(QString::fromUtf16(item.caption));
        connect(action, &QAction::triggered, this,
                [this, range = item.range] { m_controller->showRange(range); });
    }

    const auto run = [this](const MainCommands::Row& row) { this->run(row); };
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    MainCommands::fillMenu(m_listMenu, MainCommands::ListMenu, this, run);
    m_windowMenu = new QMenu(this);
    m_windowMenu->setObjectName(QStringLiteral("windowMenu"));
    MainCommands::fillMenu(m_windowMenu, MainCommands::WindowMenu, this, run);
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    // Part 0 is as wide as its text, at least the width its filter command gives it; part 1
    // takes the rest. A text wider than its part is cut with "…" and shown whole as the
    // tooltip (and in the account status window a click opens).
    m_status0 = new ElidedLabel(m_controller->filterStatus().text, bar);
    m_status0->setObjectName(QStringLiteral("statusPart0"));
    m_status0->setMinimumWidth(m_controller->filterStatus().width);
    m_status1 = new ElidedLabel(m_controller->message(), bar);
    m_status1->setObjectName(QStringLiteral("statusPart1"));
    m_status1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status1->setMinimumWidth(1);
    bar->addWidget(m_status0);
    bar->addWidget(m_status1, 1);
    bar->installEventFilter(this);
    m_status0->installEventFilter(this);
    m_status1->installEventFilter(this);
}

void MainWindow::buildTray() {
    m_tray = new QSystemTrayIcon(appIcon(), this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_tray->setContextMenu(m_windowMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (m_session->isBackingUp()) {
                    return;  // the window shows the backup's progress until it ends
                }
                if (reason == QSystemTrayIcon::Trigger) {
                    if (isVisible() && !isMinimized()) {
                        hideToTray();
                    } else {
                        showNormal();
                        activateWindow();
                    }
                } else if (reason == QSystemTrayIcon::DoubleClick) {
                    if (isMinimized()) {
                        showNormal();
                    } else {
                        show();
                    }
                    activateWindow();
                }
            });
}

void MainWindow::connectController() {
    connect(m_controller, &RecordListController::filterStatusChanged, this,
            [this](const QString& text, int width) {
                m_status0->setText(text);
                m_status0->setMinimumWidth(width);
            });
    connect(m_controller, &RecordListController::messageChanged, m_status1, &QLabel::setText);
    connect(m_controller, &RecordListController::commandsEnabledChanged, this,
            &MainWindow::setCommandsEnabled);
}

// ---------------------------------------------------------------------------------------------
// Ranges and searches

void MainWindow::searchByKeyword() {
    m_controller->searchByKeyword(m_fieldCombo->currentText(), m_containsCombo->currentText(),
                                  m_keywordEdit->text());
}

void MainWindow::searchByDate() {
    m_controller->searchByDate(m_joinCombo->currentText(), m_dateFrom->dateTime(),
                               m_dateTo->dateTime());
}

void MainWindow::setBalanceColumn(bool on) {
    if (!m_controller->setBalanceShown(on)) {
        return;
    }
    if (on) {
        m_list->setColumnWidth(RecordListModel::BalanceColumn, kBalanceWidth);
        // A row selection covers the columns it was made over; the new column joins the
        // selected rows so their highlight goes across it too.
        QItemSelectionModel* selection = m_list->selectionModel();
        const QModelIndex current = selection->currentIndex();
        QItemSelection rows;
        for (const int row : selectedRows()) {
            rows.select(m_list->model()->index(row, 0),
                        m_list->model()->index(row, RecordListModel::BalanceColumn));
        }
        selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    sizeRemarkColumn();
}

void MainWindow::setCommandsEnabled(bool enabled) {
    m_toolBar->setEnabled(enabled);
    m_keywordSearch->setEnabled(enabled);
    m_dateSearch->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Commands

void MainWindow::run(const MainCommands::Row& row) {
    if (!row.guard) {
        perform(row);
        return;
    }
    if (*row.guard == ProtectedOperation::DeleteRecords &&
        (m_controller->isDeleting() || m_controller->isLoading())) {
        // A deletion cannot run while the list is being filled or changed; do not ask for the
        // password of an operation that would then do nothing.
        return;
    }
    m_gate->request(*row.guard);
}

void MainWindow::run(MainCommands::Id id) {
    run(*MainCommands::find(id));
}

void MainWindow::perform(const MainCommands::Row& row) {
    if (row.open != nullptr) {
        row.open(m_launch);
        return;
    }
    using Id = MainCommands::Id;
    switch (row.id) {
        case Id::EditRecord:
            editSelectedRecord();
            break;
        case Id::DeleteRecords:
            deleteSelectedRecords();
            break;
        case Id::Export:
            exportRecordList();
            break;
        case Id::SelectionTotals:
            m_controller->showSelectionTotals(selectedRows());
            break;
        case Id::Exit:
            m_session->exitProgram();
            break;
        case Id::TrayExit:
            m_session->endProgram();
            break;
        case Id::WebSite:
            QDesktopServices::openUrl(QUrl(QStringLiteral(ORLWEN_SITE_URL)));
            break;
        case Id::Download:
            QDesktopServices::openUrl(QUrl(QStringLiteral(ORLWEN_DOWNLOAD_URL)));
            break;
        default:
            break;
    }
}

void MainWindow::exportRecordList() {
    if (m_exporter == nullptr) {
        m_exporter =
            new ListExporter(m_context, m_prompter, m_controller->model(), QString(), this);
        m_exporter->setObjectName(QStringLiteral("recordListExporter"));
        // While an export reads the list, nothing may reload or change it: the progress dialog
        // keeps the user off the window, the commands stay disabled and a reload waits.
        connect(m_exporter, &ListExporter::started, this, [this] { setCommandsEnabled(false); });
        connect(m_exporter, &ListExporter::finished, this, [this] {
            setCommandsEnabled(!m_controller->isLoading() && !m_controller->isDeleting());
            if (m_reloadAfterExport) {
                m_reloadAfterExport = false;
                m_controller->reloadAfterAdding();
            }
        });
    }
    m_exporter->exportListToFile();
}

void MainWindow::returnToLogin() {
    if (m_tray != nullptr) {
        m_tray->hide();
    }
    hide();
    m_context.setLoggedIn(QString(), 0);
    emit loginAgainRequested();
}

void MainWindow::settingsChanged() {
    m_controller->applyDisplaySettings();
}

void MainWindow::editSelectedRecord() {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_controller->chooseRecordToEdit(current.row())) {
        return;
    }
    WindowLauncher::openEditRecord(
        m_launch, m_controller->editRecordId(), m_controller->editRecordTexts(),
        [this](const QStringList& texts) { m_controller->recordEdited(texts); });
}

QList<int> MainWindow::selectedRows() const {
    std::set<int> rows;
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.insert(row);
        }
    }
    return QList<int>(rows.begin(), rows.end());
}

void MainWindow::deleteSelectedRecords() {
    if (!m_controller->beginDeletion()) {
        // The list is being filled or changed by another worker.
        return;
    }
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_prompter.remind(this, ListStatusTexts::deleteNothingSelectedText());
        m_controller->cancelDeletion();
        return;
    }
    if (m_prompter.prompt(this, Prompter::Icon::Question, Prompter::kRemindTitle,
                          ListStatusTexts::deleteQuestionText(static_cast<int>(rows.size())),
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        m_controller->cancelDeletion();
        return;
    }
    m_controller->deleteRows(rows);
}

// ---------------------------------------------------------------------------------------------
// Window events

void MainWindow::hideToTray() {
    if (m_trayAvailable() && m_tray != nullptr && m_tray->isVisible()) {
        hide();
    } else {
        showMinimized();
    }
}

void MainWindow::sizeRemarkColumn() {
    const int margin =
        m_controller->model().balanceColumnShown() ? kRemarkMarginWithBalance : kRemarkMargin;
    m_list->setColumnWidth(RecordListModel::RemarkColumn, std::max(0, m_list->width() - margin));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    sizeRemarkColumn();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    m_windowMenu->popup(event->globalPos());
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_keywordEdit && isSelectAll(event)) {
        m_keywordEdit->selectAll();
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        if (isSelectAll(event)) {
            m_list->selectAll();
            m_list->setFocus();
            return true;
        }
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            run(MainCommands::Id::DeleteRecords);
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::Resize) {
        sizeRemarkColumn();
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (!m_list->indexAt(mouse->position().toPoint()).isValid()) {
                // Empty list space: there is no current record.
                m_list->setCurrentIndex(QModelIndex());
                run(MainCommands::Id::AddRecords);
            } else {
                run(MainCommands::Id::EditRecord);
            }
            return true;
        }
    }
    if ((watched == statusBar() || watched == m_status0 || watched == m_status1) &&
        event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        WindowLauncher::openAccountStatus(m_launch, m_controller->filterStatus().text,
                                          m_controller->message());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close button never closes the window: the session writes the log entry and the
    // backup, then hides the window, ends the program or asks, by the close mode.
    event->ignore();
    m_session->close();
}

bool MainWindow::isBackingUp() const {
    return m_session->isBackingUp();
}

void MainWindow::commitSessionData() {
    m_session->commitSession();
}

void MainWindow::endSession() {
    m_session->quitSession();
}

void MainWindow::connectSession() {
    connect(m_session, &CloseController::backupStarted, this,
            [this](const std::shared_ptr<const std::atomic<int>>& percent) {
                m_backupProgress = WindowLauncher::openBackupProgress(m_launch, percent);
            });
    connect(m_session, &CloseController::backupEnded, this, [this] {
        if (m_backupProgress != nullptr) {
            m_backupProgress->finish();
            m_backupProgress = nullptr;
        }
    });
    connect(m_session, &CloseController::backupFailed, this,
            [this](const QString& text) { m_prompter.remind(this, text); });
    connect(m_session, &CloseController::hideRequested, this, &MainWindow::hideToTray);
    connect(m_session, &CloseController::askRequested, this, &MainWindow::askHowToClose);
    connect(m_session, &CloseController::endRequested, this, &MainWindow::endProgram);
}

void MainWindow::askHowToClose() {
    WindowLauncher::openClosePrompt(m_launch, m_trayAvailable(),
                                    [this](bool toTray) { m_session->promptAnswered(toTray); });
}

void MainWindow::endProgram() {
    if (m_tray != nullptr) {
        m_tray->hide();
    }
    if (m_endProgram) {
        m_endProgram();
    } else {
        // Leaves the event loop (and a modal dialog's loop inside it); main() then drains the
        // running work and closes the databases. Not quit(): its quit request would come back
        // to endSession() and write the log entry and the backup a second time.
        QCoreApplication::exit(0);
    }
}
