#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <span>

#include "core/common/ProtectedOperation.h"
#include "ui/mainwin/WindowLauncher.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// The main window's commands in one table: for each its caption, the toolbar action's object
// name, its icon, the password switch that guards it (through ProtectionRule), where it appears
// and, for a command that opens a window, the launcher function that opens it. The rows are in
// the order of the places they appear in; a row without a caption is a separator of its places.
// A new window needs one row here and one WindowLauncher function.
class MainCommands {
public:
    enum class Id {
        Separator,
        AddRecords,
        EditRecord,
        DeleteRecords,
        Range,  // "查看方式": the quick-range menu
        ComparisonChart,
        ItemChart,
        Budget,
        Export,
        ImportBills,
        CategoryList,
        AccountList,
        AdvancedSettings,
        Print,
        LoanRegister,
        Schedules,
        ChangeHistory,
        UndoChange,  // "撤销上次修改": Ctrl+Z, the newest change of this session
        SelectionTotals,
        Exit,  // "退出程序" with Ctrl+Q (ExitAction)
        WebSite,
        Download,
        TrayExit,  // the window menu's end of the program: no log entry, no backup
    };

    // Where a command appears (a set of these).
    enum Place {
        ToolBar = 1,
        ListMenu = 2,    // the record list's popup menu
        WindowMenu = 4,  // the window's and the tray icon's popup menu
    };

    // The menu of the menu bar a command is in (each command is in at most one); the menus are
    // in this order and each lists its commands in the rows' order.
    enum class Menu { None, Ledger, Records, Reports, Tools };

    struct Row {
        Id id;
        const char16_t* caption;       // nullptr: a separator
        const char* objectName;        // the toolbar action's; nullptr elsewhere
        const char* icon;              // freedesktop icon name (the toolbar shows it)
        const char* iconFallbacks[2];  // names tried after the icon and its theme stand-ins
        std::optional<ProtectedOperation> guard;  // the password gate's operation
        int places;
        WindowLauncher::Open open;  // nullptr: the main window's own command
        Menu menu;                  // left out: Menu::None
        // The menu item's key ("Ctrl+N", portable text); a key written after a tab is only shown
        // (the list answers Del itself, and only while it has the focus; Ctrl+Z is the change
        // history's own shortcut).
        const char* key;
    };

    // The rows in order; {.places = …} alone is a separator of those places.
    // clang-format off
    static constexpr Row kRows[] = {
        {.id = Id::AddRecords, .caption = u"添加收支", .objectName = "addTool", .icon = "list-add", .places = ToolBar | ListMenu, .open = &WindowLauncher::openAddRecords, .menu = Menu::Records, .key = "Ctrl+N"},
        {.id = Id::EditRecord, .caption = u"修改记录", .objectName = "editTool", .icon = "document-edit", .guard = ProtectedOperation::EditRecord, .places = ToolBar | ListMenu, .menu = Menu::Records, .key = "Ctrl+E"},
        {.id = Id::Separator, .places = ToolBar | ListMenu},
        {.id = Id::DeleteRecords, .caption = u"删除记录", .objectName = "deleteTool", .icon = "edit-delete", .guard = ProtectedOperation::DeleteRecords, .places = ToolBar | ListMenu, .menu = Menu::Records, .key = "\tDel"},
        {.id = Id::Separator, .places = ToolBar | ListMenu},
        {.id = Id::Range, .caption = u"查看方式", .objectName = "rangeTool", .icon = "view-calendar", .places = ToolBar, .menu = Menu::Records},
        {.id = Id::ComparisonChart, .caption = u"收支图表", .objectName = "compareChartTool", .icon = "office-chart-bar", .guard = ProtectedOperation::CompareChart, .places = ToolBar, .open = &WindowLauncher::openComparisonChart, .menu = Menu::Reports, .key = "Ctrl+1"},
        {.id = Id::ItemChart, .caption = u"项目图表", .objectName = "itemChartTool", .icon = "office-chart-pie", .guard = ProtectedOperation::ItemChart, .places = ToolBar, .open = &WindowLauncher::openItemChart, .menu = Menu::Reports, .key = "Ctrl+2"},
        {.id = Id::Budget, .caption = u"预算", .objectName = "budgetTool", .icon = "wallet-open", .iconFallbacks = {"accessories-calculator", "x-office-spreadsheet"}, .places = ToolBar, .open = &WindowLauncher::openBudget, .menu = Menu::Reports, .key = "Ctrl+B"},
        {.id = Id::Export, .caption = u"导出表格", .objectName = "exportTool", .icon = "document-export", .guard = ProtectedOperation::Export, .places = ToolBar, .menu = Menu::Ledger, .key = "Ctrl+Shift+E"},
        {.id = Id::ImportBills, .caption = u"导入账单", .objectName = "importTool", .icon = "document-import", .places = ToolBar, .open = &WindowLauncher::openImportBills, .menu = Menu::Ledger, .key = "Ctrl+I"},
        {.id = Id::Separator, .places = ToolBar},
        {.id = Id::CategoryList, .caption = u"收支类别", .objectName = "categoryListTool", .icon = "view-list-details", .places = ToolBar, .open = &WindowLauncher::openCategoryList, .menu = Menu::Tools, .key = "Ctrl+Shift+C"},
        {.id = Id::AccountList, .caption = u"收支账户", .objectName = "accountListTool", .icon = "x-office-address-book", .places = ToolBar, .open = &WindowLauncher::openAccountList, .menu = Menu::Tools, .key = "Ctrl+Shift+A"},
        {.id = Id::Separator, .places = ToolBar},
        {.id = Id::AdvancedSettings, .caption = u"高级设置", .objectName = "settingsTool", .icon = "preferences-system", .places = ToolBar, .open = &WindowLauncher::openAdvancedSettings, .menu = Menu::Tools, .key = "Ctrl+,"},
        {.id = Id::Separator, .places = ToolBar},
        {.id = Id::Print, .caption = u"打印本页", .objectName = "printTool", .icon = "document-print", .guard = ProtectedOperation::Print, .places = ToolBar, .open = &WindowLauncher::openPrint, .menu = Menu::Ledger, .key = "Ctrl+P"},
        {.id = Id::LoanRegister, .caption = u"借款管理", .objectName = "loanTool", .icon = "system-users", .places = ToolBar, .open = &WindowLauncher::openLoanRegister, .menu = Menu::Tools, .key = "Ctrl+L"},
        {.id = Id::Schedules, .caption = u"周期记账", .objectName = "scheduleTool", .icon = "appointment-soon", .places = ToolBar, .open = &WindowLauncher::openSchedules, .menu = Menu::Records, .key = "Ctrl+R"},
        {.id = Id::ChangeHistory, .caption = u"修改历史", .objectName = "historyTool", .icon = "document-revert", .iconFallbacks = {"edit-undo", nullptr}, .places = ToolBar, .open = &WindowLauncher::openChangeHistory, .menu = Menu::Records, .key = "Ctrl+H"},
        {.id = Id::UndoChange, .caption = u"撤销上次修改", .places = 0, .menu = Menu::Records, .key = "\tCtrl+Z"},
        {.id = Id::SelectionTotals, .caption = u"统计已选", .places = ListMenu, .menu = Menu::Records, .key = "Ctrl+T"},
        {.id = Id::Separator, .places = ListMenu},
        {.id = Id::Exit, .caption = u"退出程序", .places = ListMenu, .menu = Menu::Ledger},
        {.id = Id::WebSite, .caption = u"Tesmor官网", .places = WindowMenu, .menu = Menu::Tools},
        {.id = Id::Download, .caption = u"下载最新版本", .places = WindowMenu, .menu = Menu::Tools},
        {.id = Id::Separator, .places = WindowMenu},
        {.id = Id::TrayExit, .caption = u"退出Orlwen记账本", .places = WindowMenu},
    };
    // clang-format on

    // The command's row; nullptr for a separator.
    static const Row* find(Id id);
    // The row of the command a protected operation runs; nullptr for one this window does not
    // run (账本超级管理 is the advanced-settings window's).
    static const Row* guardedBy(ProtectedOperation operation);
    // The row's icon: its name through ToolIcons (the user's theme, its stand-ins, the installed
    // fallback theme), then its own fallbacks; a null icon when none is found.
    static QIcon icon(const Row& row);

    // Fills the toolbar with its commands; "查看方式" is a button that pops rangeMenu up. A
    // triggered command calls run with its row.
    static void fillToolBar(QToolBar* toolBar, QMenu* rangeMenu,
                            const std::function<void(const Row&)>& run);
    // Fills a popup menu with the commands of its place. "退出程序" is the window's one
    // ExitAction, so its key works while no menu is open.
    static void fillMenu(QMenu* menu, Place place, QWidget* window,
                         const std::function<void(const Row&)>& run);
    // Fills the menu bar: 账本, 记录, 报表 and 工具 with their commands and keys; "查看方式" is
    // rangeMenu as a submenu. Returns the actions of the toolbar's commands, which are enabled
    // and disabled with the toolbar.
    static QList<QAction*> fillMenuBar(QMenuBar* menuBar, QMenu* rangeMenu, QWidget* window,
                                       const std::function<void(const Row&)>& run);

    static std::span<const Row> rows() { return kRows; }

private:
    // Narrows a toolbar button to its caption and a small padding.
    static void tighten(QToolBar* toolBar, QAction* action);
    // The window's one "退出程序" action, made on first use; it runs row.
    static QAction* exitAction(QWidget* window, const std::function<void(const Row&)>& run,
                               const Row& row);
};
