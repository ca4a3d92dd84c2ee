#include "ui/mainwin/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "core/recordlist/ListStatusTexts.h"
#include "core/recordlist/RecordListController.h"
#include "core/recordlist/RecordListModel.h"
#include "core/session/CloseController.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"
#include "ui/export/ListExporter.h"
#include "ui/history/ChangeUndoShortcut.h"
#include "ui/mainwin/BackupProgressWindow.h"
#include "ui/mainwin/FilterRow.h"
#include "ui/mainwin/MainTrayIcon.h"
#include "ui/mainwin/PasswordGate.h"
#include "ui/mainwin/QuitRequestFilter.h"
#include "ui/mainwin/RecordListView.h"
#include "ui/mainwin/RecordStatusBar.h"
#include "ui/mainwin/ReplacedLedgerWatch.h"
#include "ui/mainwin/WindowLauncher.h"
#include "ui/schedule/ScheduleWatch.h"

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
               [this](const ChartClicks::RecordsAsk& ask) { showChartRecords(ask); }} {
    setWindowTitle(QStringLiteral("Orlwen记账本"));
    setWindowIcon(appIcon());
    resize(1020, 700);

    m_controller = new RecordListController(m_context, this);
    m_controller->setObjectName(QStringLiteral("recordListController"));
    // Settings, the first load and the login's log entry, before the window's widgets are made:
    // the rows are read on a worker meanwhile (the list and the status bar take the
    // controller's state as they are made). Row styles are drawn by the list's delegate from
    // the model's row-colour roles.
    m_controller->start();
    m_session = new CloseController(m_context, this);
    m_session->setObjectName(QStringLiteral("closeController"));
    connectSession();
    // A backup was restored into the ledger (here, or by another copy: then this one says so):
    // out of this window, to a new login.
    new ReplacedLedgerWatch(
        m_context.ledgerEvents(),
        [this](bool byThisCopy) {
            if (!byThisCopy) {
                m_prompter.remind(this, kLedgerReplacedText);
            }
            returnToLogin();
        },
        this);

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
    m_undo = new ChangeUndoShortcut(m_launch, this);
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

    m_filterRow = new FilterRow(*m_controller, m_context.now(), central, layout);

    m_list = new RecordListView(*m_controller, this);
    m_launch.list = m_list;
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_listMenu->popup(m_list->viewport()->mapToGlobal(pos)); });
    connect(m_list, &RecordListView::deleteRequested, this,
            [this] { run(MainCommands::Id::DeleteRecords); });
    connect(m_list, &RecordListView::editRequested, this,
            [this] { run(MainCommands::Id::EditRecord); });
    connect(m_list, &RecordListView::addRequested, this,
            [this] { run(MainCommands::Id::AddRecords); });
    layout->addWidget(m_list, 1);
    setCentralWidget(central);

    new RecordStatusBar(statusBar(), *m_controller, [this] {
        WindowLauncher::openAccountStatus(m_launch, m_controller->filterStatus().text,
                                          m_controller->message());
    });
    connect(m_controller, &RecordListController::commandsEnabledChanged, this,
            &MainWindow::setCommandsEnabled);

    // Caption and tray icon.
    const QString name = m_context.loggedInName();
    setWindowTitle(QStringLiteral("Orlwen记账本    [ ") + name + QStringLiteral(" ]的账本"));
    m_tray = new MainTrayIcon(
        this, m_windowMenu, [this] { return m_session->isBackingUp(); },
        [this] { return m_trayAvailable(); });
    m_tray->setToolTip(QStringLiteral("[ ") + name + QStringLiteral(" ]的账本 Orlwen记账本V9"));
    m_tray->show();

    // The end of the desktop session. The session manager's save request comes first and is
    // answered before the call returns (hence direct); its quit request follows once every
    // program has saved.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, m_session,
            &CloseController::commitSession, Qt::DirectConnection);
    new QuitRequestFilter([this] { m_session->quitSession(); }, this);

    // The first load, started above, holds the commands until it ends.
    setCommandsEnabled(!m_controller->isLoading());
    new ScheduleWatch(m_launch, *m_controller, this);  // the due list at login and at midnight
    m_list->sizeRemarkColumn();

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
    m_tray->hide();
    // The controller stops a load and waits for a deletion before the list goes.
    delete m_controller;
    m_controller = nullptr;
}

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
    m_menuBarTools = MainCommands::fillMenuBar(menuBar(), m_rangeMenu, this, run);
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
    connect(m_session, &CloseController::hideRequested, this, [this] { m_tray->putAway(); });
    connect(m_session, &CloseController::askRequested, this, [this] {
        WindowLauncher::openClosePrompt(m_launch, m_trayAvailable(),
                                        [this](bool toTray) { m_session->promptAnswered(toTray); });
    });
    connect(m_session, &CloseController::endRequested, this, &MainWindow::endProgram);
}

void MainWindow::setBalanceColumn(bool on) {
    if (m_controller->setBalanceShown(on)) {
        m_list->balanceColumnChanged(on);
    }
}

void MainWindow::setCommandsEnabled(bool enabled) {
    m_toolBar->setEnabled(enabled);
    for (QAction* action : m_menuBarTools) {
        action->setEnabled(enabled);
    }
    m_filterRow->setSearchEnabled(enabled);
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
        case Id::UndoChange:
            m_undo->undoNewest();
            break;
        case Id::SelectionTotals:
            m_controller->showSelectionTotals(m_list->selectedRows());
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

void MainWindow::editSelectedRecord() {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_controller->chooseRecordToEdit(current.row())) {
        return;
    }
    WindowLauncher::openEditRecord(
        m_launch, m_controller->editRecordId(), m_controller->editRecordTexts(),
        [this](const QStringList& texts) { m_controller->recordEdited(texts); });
}

void MainWindow::deleteSelectedRecords() {
    if (!m_controller->beginDeletion()) {
        // The list is being filled or changed by another worker.
        return;
    }
    const QList<int> rows = m_list->selectedRows();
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

void MainWindow::settingsChanged() {
    m_controller->applyDisplaySettings();
}

void MainWindow::showChartRecords(const ChartClicks::RecordsAsk& ask) {
    m_filterRow->showRecords(ask);
    if (isMinimized()) {
        showNormal();
    } else if (isHidden()) {
        show();
    }
    raise();
    activateWindow();
}

void MainWindow::returnToLogin() {
    m_tray->hide();
    hide();
    m_context.setLoggedIn(QString(), 0);
    emit loginAgainRequested();
}

// ---------------------------------------------------------------------------------------------
// Window events and the end of the session

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_list->sizeRemarkColumn();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    m_windowMenu->popup(event->globalPos());
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close button never closes the window: the session writes the log entry and the
    // backup, then hides the window, ends the program or asks, by the close mode.
    event->ignore();
    m_session->close();
}

void MainWindow::endProgram() {
    m_tray->hide();
    if (m_endProgram) {
        m_endProgram();
    } else {
        // Leaves the event loop (and a modal dialog's loop inside it); main() then drains the
        // running work and closes the databases. Not quit(): its quit request would come back
        // to the session's quit request and write the log entry and the backup a second time.
        QCoreApplication::exit(0);
    }
}
