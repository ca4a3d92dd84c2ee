#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

#include "ui/mainwin/LaunchContext.h"

class BackupProgressWindow;

// Opens every window the main window opens, each in the way the program shows it (modal or
// not, one at each click or kept), and wires what it reports back to the LaunchContext's
// callbacks. A command of the main window's table opens its window through an Open function.
namespace WindowLauncher {

using Open = void (*)(const LaunchContext& launch);

// "添加收支": modal; each time it asks for the list to reload, reloadList runs.
void openAddRecords(const LaunchContext& launch);
// "导入账单": an import window of its own at each click, not modal (the user may look at the list
// while checking a bill); each import or undo reloads the list.
void openImportBills(const LaunchContext& launch);
// "修改历史": the change history of its own at each click, not modal; a revert there reloads the
// list (through the context's LedgerEvents, as from the operation-log window).
void openChangeHistory(const LaunchContext& launch);
// "借款管理": a loan register of its own at each click, not modal; several may be open at once.
void openLoanRegister(const LaunchContext& launch);
// "周期记账": the schedules' window, not modal, one at each click. When it closes after a change,
// the due list is proposed (a schedule may have become due at once).
void openSchedules(const LaunchContext& launch);
// "收支图表" and "项目图表": a chart window of its own at each request, not modal; the records
// behind a clicked slice or bar go to showRecords.
void openComparisonChart(const LaunchContext& launch);
void openItemChart(const LaunchContext& launch);
// "预算设置", without modality.
void openBudget(const LaunchContext& launch);
// "打印本页": 打印方式 "a" is the quick free print of a copy of the list; any other value opens
// the multi-function print settings on the list itself. Not modal.
void openPrint(const LaunchContext& launch);
// "收支类别" and "收支账户": the list editors, modal. The main window shows no choices, so nothing
// is refreshed afterwards.
void openCategoryList(const LaunchContext& launch);
void openAccountList(const LaunchContext& launch);
// "高级设置": modal; settingsSaved after "保存" (a restore there reaches the main window as the
// context's LedgerEvents::replaced).
void openAdvancedSettings(const LaunchContext& launch);

// The edit window for one record, modal, given its id and the texts of list columns 2 to 8;
// saved runs with the new texts of those columns when the record was stored.
void openEditRecord(const LaunchContext& launch, const QString& recordId,
                    const QStringList& rowTexts,
                    const std::function<void(const QStringList&)>& saved);
// The status bar's texts in a window of their own, not modal.
void openAccountStatus(const LaunchContext& launch, const QString& part0, const QString& part1);
// The password gate ("账本身份验证") for the operation parked in the context's pendingOperation,
// modal; unlocked runs after a correct password.
void openPasswordGate(const LaunchContext& launch, const std::function<void()>& unlocked);
// "关闭提示：", window-modal; answered runs with the tray choice after "确定" (the prompt has
// stored the close mode its answer gives).
void openClosePrompt(const LaunchContext& launch, bool trayAvailable,
                     const std::function<void(bool toTray)>& answered);
// The progress of a close's backup, window-modal, until its finish().
BackupProgressWindow* openBackupProgress(const LaunchContext& launch,
                                         std::shared_ptr<const std::atomic<int>> percent);

}  // namespace WindowLauncher
