#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <span>

#include "core/common/ProtectedOperation.h"
#include "ui/mainwin/WindowLauncher.h"

class QMenu;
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
        Export,
        ImportBills,
        CategoryList,
        AccountList,
        AdvancedSettings,
        Print,
        LoanRegister,
        ChangeHistory,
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

    struct Row {
        Id id;
        const char16_t* caption;       // nullptr: a separator
        const char* objectName;        // the toolbar action's; nullptr elsewhere
        const char* icon;              // freedesktop icon name (the toolbar shows it)
        const char* iconFallbacks[2];  // names tried after the icon and its theme stand-ins
        std::optional<ProtectedOperation> guard;  // the password gate's operation
        int places;
        WindowLauncher::Open open;  // nullptr: the main window's own command
    };

    // The rows in order; {.places = …} alone is a separator of those places.
    // clang-format off
    static constexpr Row kRows[] = {
        {.id = Id::AddRecords, .caption = u"添加收支", .objectName = "addTool", .icon = "list-add", .places = ToolBar | ListMenu, .open = &WindowLauncher::openAddRecords},
        {.id = Id::EditRecord, .caption = u"修改记录", .objectName = "editTool", .icon = "document-edit", .guard = ProtectedOperation::EditRecord, .places = ToolBar | ListMenu},
        {.id = Id::Separator, .places = ToolBar | ListMenu},
        {.id = Id::DeleteRecords, .caption = u"删除记录", .objectName = "deleteTool", .icon = "edit-delete", .guard = ProtectedOperation::DeleteRecords, .places = ToolBar | ListMenu},
        {.id = Id::Separator, .places = ToolBar | ListMenu},
        {.id = Id::Range, .caption = u"查看方式", .objectName = "rangeTool", .icon = "view-calendar", .places = ToolBar},
        {.id = Id::ComparisonChart, .caption = u"收支图表", .objectName = "compareChartTool", .icon = "office-chart-bar", .guard = ProtectedOperation::CompareChart, .places = ToolBar, .open = &WindowLauncher::openComparisonChart},
        {.id = Id::ItemChart, .caption = u"项目图表", .objectName = "itemChartTool", .icon = "office-chart-pie", .guard = ProtectedOperation::ItemChart, .places = ToolBar, .open = &WindowLauncher::openItemChart},
        {.id = Id::Export, .caption = u"导出表格", .objectName = "exportTool", .icon = "document-export", .guard = ProtectedOperation::Export, .places = ToolBar},
        {.id = Id::ImportBills, .caption = u"导入账单", .objectName = "importTool", .icon = "document-import", .places = ToolBar, .open = &WindowLauncher::openImportBills},
        {.id = Id::Separator, .places = ToolBar},
        {.id = Id::CategoryList, .caption = u"收支类别", .objectName = "categoryListTool", .icon = "view-list-details", .places = ToolBar, .open = &WindowLauncher::openCategoryList},
        {.id = Id::AccountList, .caption = u"收支账户", .objectName = "accountListTool", .icon = "x-office-address-book", .places = ToolBar, .open = &WindowLauncher::openAccountList},
        {.id = Id::Separator, .places = ToolBar},
        {.id = Id::AdvancedSettings, .caption = u"高级设置", .objectName = "settingsTool", .icon = "preferences-system", .places = ToolBar, .open = &WindowLauncher::openAdvancedSettings},
        {.id = Id::Separator, .places = ToolBar},
        {.id = Id::Print, .caption = u"打印本页", .objectName = "printTool", .icon = "document-print", .guard = ProtectedOperation::Print, .places = ToolBar, .open = &WindowLauncher::openPrint},
        {.id = Id::LoanRegister, .caption = u"借款管理", .objectName = "loanTool", .icon = "system-users", .places = ToolBar, .open = &WindowLauncher::openLoanRegister},
        {.id = Id::ChangeHistory, .caption = u"修改历史", .objectName = "historyTool", .icon = "document-revert", .iconFallbacks = {"edit-undo", nullptr}, .places = ToolBar, .open = &WindowLauncher::openChangeHistory},
        {.id = Id::SelectionTotals, .caption = u"统计已选", .places = ListMenu},
        {.id = Id::Separator, .places = ListMenu},
        {.id = Id::Exit, .caption = u"退出程序", .places = ListMenu},
        {.id = Id::WebSite, .caption = u"Tesmor官网", .places = WindowMenu},
        {.id = Id::Download, .caption = u"下载最新版本", .places = WindowMenu},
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
    // Fills a popup menu with the commands of its place. "退出程序" is an ExitAction of window,
    // so its key works while no menu is open.
    static void fillMenu(QMenu* menu, Place place, QWidget* window,
                         const std::function<void(const Row&)>& run);

    static std::span<const Row> rows() { return kRows; }
};
