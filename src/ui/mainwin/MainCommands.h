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

    static constexpr Row kRows[] = {
        {Id::AddRecords,
         u"添加收支",
         "addTool",
         "list-add",
         {},
         {},
         ToolBar | ListMenu,
         &WindowLauncher::openAddRecords},
        {Id::EditRecord,
         u"修改记录",
         "editTool",
         "document-edit",
         {},
         ProtectedOperation::EditRecord,
         ToolBar | ListMenu,
         nullptr},
        {Id::Separator, nullptr, nullptr, nullptr, {}, {}, ToolBar | ListMenu, nullptr},
        {Id::DeleteRecords,
         u"删除记录",
         "deleteTool",
         "edit-delete",
         {},
         ProtectedOperation::DeleteRecords,
         ToolBar | ListMenu,
         nullptr},
        {Id::Separator, nullptr, nullptr, nullptr, {}, {}, ToolBar | ListMenu, nullptr},
        {Id::Range, u"查看方式", "rangeTool", "view-calendar", {}, {}, ToolBar, nullptr},
        {Id::ComparisonChart,
         u"收支图表",
         "compareChartTool",
         "office-chart-bar",
         {},
         ProtectedOperation::CompareChart,
         ToolBar,
         &WindowLauncher::openComparisonChart},
        {Id::ItemChart,
         u"项目图表",
         "itemChartTool",
         "office-chart-pie",
         {},
         ProtectedOperation::ItemChart,
         ToolBar,
         &WindowLauncher::openItemChart},
        {Id::Export,
         u"导出表格",
         "exportTool",
         "document-export",
         {},
         ProtectedOperation::Export,
         ToolBar,
         nullptr},
        {Id::ImportBills,
         u"导入账单",
         "importTool",
         "document-import",
         {},
         {},
         ToolBar,
         &WindowLauncher::openImportBills},
        {Id::Separator, nullptr, nullptr, nullptr, {}, {}, ToolBar, nullptr},
        {Id::CategoryList,
         u"收支类别",
         "categoryListTool",
         "view-list-details",
         {},
         {},
         ToolBar,
         &WindowLauncher::openCategoryList},
        {Id::AccountList,
         u"收支账户",
         "accountListTool",
         "x-office-address-book",
         {},
         {},
         ToolBar,
         &WindowLauncher::openAccountList},
        {Id::Separator, nullptr, nullptr, nullptr, {}, {}, ToolBar, nullptr},
        {Id::AdvancedSettings,
         u"高级设置",
         "settingsTool",
         "preferences-system",
         {},
         {},
         ToolBar,
         &WindowLauncher::openAdvancedSettings},
        {Id::Separator, nullptr, nullptr, nullptr, {}, {}, ToolBar, nullptr},
        {Id::Print,
         u"打印本页",
         "printTool",
         "document-print",
         {},
         ProtectedOperation::Print,
         ToolBar,
         &WindowLauncher::openPrint},
        {Id::LoanRegister,
         u"借款管理",
         "loanTool",
         "system-users",
         {},
         {},
         ToolBar,
         &WindowLauncher::openLoanRegister},
        {Id::SelectionTotals, u"统计已选", nullptr, nullptr, {}, {}, ListMenu, nullptr},
        {Id::Separator, nullptr, nullptr, nullptr, {}, {}, ListMenu, nullptr},
        {Id::Exit, u"退出程序", nullptr, nullptr, {}, {}, ListMenu, nullptr},
        {Id::WebSite, u"Tesmor官网", nullptr, nullptr, {}, {}, WindowMenu, nullptr},
        {Id::Download, u"下载最新版本", nullptr, nullptr, {}, {}, WindowMenu, nullptr},
        {Id::Separator, nullptr, nullptr, nullptr, {}, {}, WindowMenu, nullptr},
        {Id::TrayExit, u"退出Orlwen记账本", nullptr, nullptr, {}, {}, WindowMenu, nullptr},
    };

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
