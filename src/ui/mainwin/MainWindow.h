#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>

#include "ui/mainwin/LaunchContext.h"
#include "ui/mainwin/MainCommands.h"

class AppContext;
class BackupProgressWindow;
class CloseController;
class ElidedLabel;
class ListExporter;
class PasswordGate;
class Prompter;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTableView;
class QToolBar;
class RecordListController;

// The ledger window of the logged-in account: the record list with its filter row, the toolbar
// that opens every other function, the popup menus, the status bar and the tray icon. It lives
// from the login until the program ends. The list's behaviour is in its RecordListController;
// this window builds the controls, forwards the user's actions, shows what comes back, asks
// the user (Prompter) and opens the other windows. Controls carry object names (tests find
// them with findChild).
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

    // How this window ends the program: by default it leaves the event loop, after which main()
    // destroys this window and the context drains the running work before the databases close.
    // Tests replace it to see the end without ending the test program.
    void setProgramEnd(std::function<void()> end) { m_endProgram = std::move(end); }

    // The desktop session is about to end (QGuiApplication::commitDataRequest, when the user logs
    // out or shuts down): writes the log entry "关闭账本" and, when 是否备份 is "是", the backup,
    // as the close prompt's 退出程序 does, whatever the close mode and also while the window is
    // hidden in the tray. Nothing asks: no prompt, no message box (a failed backup is only
    // logged on the error output), so the logout is not held up. The program goes on running,
    // since the session may still cancel the logout; the session's quit request ends it.
    void commitSessionData();
    // The session's quit request (the application's QEvent::Quit): ends the program as 退出程序
    // does, writing the log entry and the backup first unless commitSessionData() already did.
    void endSession();

    // Whether the desktop shows a system tray; by default QSystemTrayIcon's answer, asked at each
    // hide and each close prompt. Tests fix it.
    void setTrayAvailability(std::function<bool()> available) {
        m_trayAvailable = std::move(available);
    }

    // True from a click on the close button until the backup it started has ended.
    bool isBackingUp() const;

signals:
    // A backup was restored into the ledger: this window has hidden itself and its tray icon and
    // nobody is logged in; the receiver destroys it (later, not inside this signal) and shows
    // the login window again.
    void loginAgainRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The two "搜索" buttons.
    void searchByKeyword();
    void searchByDate();
    // The "统计单笔结余" check box.
    void setBalanceColumn(bool on);

    // A command of the table as the toolbar, a menu or the list's keys ask for it: a guarded
    // one through the password gate, then perform().
    void run(const MainCommands::Row& command);
    void run(MainCommands::Id id);
    // Runs the command: its window through the launcher, or the window's own command.
    void perform(const MainCommands::Row& command);

    void editSelectedRecord();
    void deleteSelectedRecords();
    void exportRecordList();
    // After a restore: out of the ledger to the login window.
    void returnToLogin();

    // Hides the window to the tray; without a system tray it is minimised instead, since a
    // hidden window without a tray icon could never be shown again.
    void hideToTray();
    // What the session asks of the window: the close prompt, and the end of the program.
    void askHowToClose();
    void endProgram();

    void buildToolBar();
    void buildFilterRow(QWidget* parent);
    void buildList();
    void buildMenus();
    void buildStatusBar();
    void buildTray();

    void connectController();
    void connectSession();
    void setCommandsEnabled(bool enabled);
    void sizeRemarkColumn();
    QList<int> selectedRows() const;
    AppContext& m_context;
    Prompter& m_prompter;
    LaunchContext m_launch;  // what the windows this one opens need of it

    RecordListController* m_controller = nullptr;
    ListExporter* m_exporter = nullptr;  // made on the first export; remembers the last path

    QTimer m_reloadTimer{this};  // armed by the add window after records were added
    PasswordGate* m_gate = nullptr;

    QToolBar* m_toolBar = nullptr;
    QCheckBox* m_balanceCheck = nullptr;
    QComboBox* m_fieldCombo = nullptr;
    QComboBox* m_containsCombo = nullptr;
    QLineEdit* m_keywordEdit = nullptr;
    QPushButton* m_keywordSearch = nullptr;
    QComboBox* m_joinCombo = nullptr;
    QDateTimeEdit* m_dateFrom = nullptr;
    QDateTimeEdit* m_dateTo = nullptr;
    QPushButton* m_dateSearch = nullptr;
    QTableView* m_list = nullptr;
    ElidedLabel* m_status0 = nullptr;
    ElidedLabel* m_status1 = nullptr;
    QMenu* m_rangeMenu = nullptr;
    QMenu* m_listMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    std::function<void()> m_endProgram;
    std::function<bool()> m_trayAvailable;
    bool m_reloadAfterExport = false;      // a reload asked for while an export read the list
    CloseController* m_session = nullptr;  // the close, the tray's exit and the desktop session
    BackupProgressWindow* m_backupProgress = nullptr;
};
