#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>

#include "ui/mainwin/LaunchContext.h"
#include "ui/mainwin/MainCommands.h"

class AppContext;
class BackupProgressWindow;
class ChangeUndoShortcut;
class CloseController;
class FilterRow;
class ListExporter;
class MainTrayIcon;
class PasswordGate;
class Prompter;
class QCheckBox;
class QMenu;
class QToolBar;
class RecordListController;
class RecordListView;

// The ledger window of the logged-in account, a shell around the parts that do the work: the
// record list (RecordListView, its behaviour in RecordListController) with its search row
// (FilterRow), the toolbar and the popup menus filled from the command table (MainCommands),
// the password gate (PasswordGate), the windows it opens (WindowLauncher), the status bar
// (RecordStatusBar), the
// tray icon (MainTrayIcon) and the end of the session (CloseController, whose signals this
// window only shows). It lives from the login until the program ends. Controls carry object
// names (tests find them with findChild).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The record list behind this window: filter, sort, loads, deletion and status texts.
    RecordListController& controller() const { return *m_controller; }

    // The settings in memory were saved anew: the list takes the new time display and row
    // highlighting at once.
    void settingsChanged();
    // A chart window asks for the records behind a slice or a bar: the filter row shows the
    // search and the list runs it, and this window comes to the front (out of the tray or the
    // taskbar too).
    void showChartRecords(const ChartClicks::RecordsAsk& ask);

    // How this window ends the program: by default it leaves the event loop, after which main()
    // destroys this window and the context drains the running work before the databases close.
    // Tests replace it to see the end without ending the test program.
    void setProgramEnd(std::function<void()> end) { m_endProgram = std::move(end); }

    // The end of the session behind this window: the close button, 退出程序, the tray's exit and
    // the desktop session's save request (QGuiApplication::commitDataRequest) and quit request
    // (the application's QEvent::Quit) go to it.
    CloseController& session() const { return *m_session; }

    // Whether the desktop shows a system tray; by default QSystemTrayIcon's answer, asked at each
    // hide and each close prompt. Tests fix it.
    void setTrayAvailability(std::function<bool()> available) {
        m_trayAvailable = std::move(available);
    }

    // Shown when another copy of the program restored a backup into the ledger; the login
    // follows.
    static inline const QString kLedgerReplacedText =
        QStringLiteral("账本已被另一个程序从备份还原，请重新登录！");

signals:
    // A backup was restored into the ledger (here or by another copy): this window has hidden
    // itself and its tray icon and nobody is logged in; the receiver destroys it (later, not inside
    // this signal) and shows the login window again.
    void loginAgainRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A command of the table as the toolbar, a menu or the list's keys ask for it: a guarded
    // one through the password gate, then perform().
    void run(const MainCommands::Row& command);
    void run(MainCommands::Id id);
    // Runs the command: its window through the launcher, or the window's own command.
    void perform(const MainCommands::Row& command);

    void editSelectedRecord();
    void deleteSelectedRecords();
    void exportRecordList();
    // The "统计单笔结余" check box.
    void setBalanceColumn(bool on);
    void setCommandsEnabled(bool enabled);
    // After a restore: out of the ledger to the login window.
    void returnToLogin();
    // The session's end of the program: the tray icon goes, then the program ends.
    void endProgram();

    void buildToolBar();
    void buildMenus();
    void connectSession();

    AppContext& m_context;
    Prompter& m_prompter;
    LaunchContext m_launch;  // what the windows this one opens need of it

    RecordListController* m_controller = nullptr;
    CloseController* m_session = nullptr;  // the close, the tray's exit and the desktop session
    PasswordGate* m_gate = nullptr;
    ChangeUndoShortcut* m_undo = nullptr;  // Ctrl+Z: the newest change of this session
    ListExporter* m_exporter = nullptr;    // made on the first export; remembers the last path

    QTimer m_reloadTimer{this};  // armed by the add window after records were added

    QToolBar* m_toolBar = nullptr;
    QCheckBox* m_balanceCheck = nullptr;
    FilterRow* m_filterRow = nullptr;
    RecordListView* m_list = nullptr;
    QMenu* m_rangeMenu = nullptr;
    QMenu* m_listMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_menuBarTools;  // the menu bar's items of the toolbar's commands
    MainTrayIcon* m_tray = nullptr;
    BackupProgressWindow* m_backupProgress = nullptr;
    std::function<void()> m_endProgram;
    std::function<bool()> m_trayAvailable;
    bool m_reloadAfterExport = false;  // a reload asked for while an export read the list
};
