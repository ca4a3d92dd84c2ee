/*
 * Creates the windows for the launch's owner and connects what they report to the callbacks. The
 * windows run with exec() live on the stack, so those calls return only after the window has
 * closed; the others are made on the heap and outlive the call. Their connections therefore
 * capture copies of the callbacks or the owner pointer, not the LaunchContext reference, which may
 * be gone when a signal arrives.
 */
#include "ui/mainwin/WindowLauncher.h"
#include "ui/history/ChangeHistoryWindow.h"

#include <QTableView>

#include "core/print/PrintSource.h"
#include "core/startup/AppContext.h"
#include "ui/accounts/LedgerUnlockWindow.h"
#include "ui/budget/BudgetWindow.h"
#include "ui/charts/IncomeExpenseChartWindow.h"
#include "ui/charts/ItemChartWindow.h"
#include "ui/import/ImportBillsWindow.h"
#include "ui/loans/LoanManagementWindow.h"
#include "ui/mainwin/AccountStatusWindow.h"
#include "ui/mainwin/BackupProgressWindow.h"
#include "ui/mainwin/ClosePromptWindow.h"
#include "ui/print/FreePrintWindow.h"
#include "ui/print/PrintPreviewSettingsWindow.h"
#include "ui/records/AddRecordsWindow.h"
#include "ui/records/EditRecordWindow.h"
#include "ui/records/ListEditorWindow.h"
#include "ui/schedule/ScheduleWatch.h"
#include "ui/schedule/ScheduleWindow.h"
#include "ui/settings/AdvancedSettingsWindow.h"

namespace {

// A window that is not modal and goes when it is closed.
template <typename Window>
Window* showOwn(Window* window) {
    // Without this a closed window would stay in memory as long as its owner, one more for each
    // click.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

}  // namespace

void WindowLauncher::openAddRecords(const LaunchContext& launch) {
    AddRecordsWindow window(launch.context, launch.prompter, launch.owner);
    // The signal is handled while exec() is still running, so the list can reload several times
    // before the window closes.
    QObject::connect(&window, &AddRecordsWindow::reloadRequested, &window,
                     [reload = launch.reloadList] { reload(); });
    window.exec();
}

void WindowLauncher::openImportBills(const LaunchContext& launch) {
    auto* window = new ImportBillsWindow(launch.context, launch.prompter, launch.owner);
    QObject::connect(window, &ImportBillsWindow::recordsChanged, window,
                     [reload = launch.reloadList] { reload(); });
    showOwn(window);
}

void WindowLauncher::openLoanRegister(const LaunchContext& launch) {
    showOwn(new LoanManagementWindow(launch.context, launch.prompter, launch.owner));
}

void WindowLauncher::openSchedules(const LaunchContext& launch) {
    auto* window = new ScheduleWindow(launch.context, launch.prompter, launch.owner);
    // The window can still be asked here: deletion on close is deferred to the event loop, and
    // finished is emitted before that.
    QObject::connect(window, &QDialog::finished, window, [window, owner = launch.owner] {
        if (!window->changedSchedules()) {
            return;
        }
        // The watch is found by its object name among the owner's children, so renaming it there
        // would silently stop the proposal. When none is found, nothing is proposed.
        if (auto* watch = owner->findChild<ScheduleWatch*>(QStringLiteral("scheduleWatch"))) {
            watch->proposeDue();
        }
    });
    showOwn(window);
}

void WindowLauncher::openChangeHistory(const LaunchContext& launch) {
    showOwn(new ChangeHistoryWindow(launch.context, launch.prompter, launch.owner));
}

void WindowLauncher::openComparisonChart(const LaunchContext& launch) {
    auto* window = new IncomeExpenseChartWindow(launch.context, launch.prompter, launch.owner);
    // The window is both sender and context of the connection, so the copied callback goes away
    // with it.
    QObject::connect(
        window, &IncomeExpenseChartWindow::recordsAsked, window,
        [show = launch.showRecords](const ChartClicks::RecordsAsk& ask) { show(ask); });
    showOwn(window);
}

void WindowLauncher::openItemChart(const LaunchContext& launch) {
    auto* window = new ItemChartWindow(launch.context, launch.prompter, launch.owner);
    QObject::connect(
        window, &ItemChartWindow::recordsAsked, window,
        [show = launch.showRecords](const ChartClicks::RecordsAsk& ask) { show(ask); });
    showOwn(window);
}

void WindowLauncher::openBudget(const LaunchContext& launch) {
    showOwn(new BudgetWindow(launch.context, launch.prompter, launch.owner));
}

void WindowLauncher::openPrint(const LaunchContext& launch) {
    if (launch.context.settings().printMode == QLatin1String("a")) {
        showOwn(new FreePrintWindow(PrintSource::fromRecordList(*launch.list->model()),
                                    QStringLiteral("打印本页设置"), QStringLiteral("Orlwen记账本"),
                                    launch.context.dataDir() + QStringLiteral("print.ini"),
                                    launch.prompter, launch.owner));
        return;
    }
    auto* window =
        new PrintPreviewSettingsWindow(launch.context, launch.prompter, *launch.list, launch.owner);
    window->show();
}

void WindowLauncher::openCategoryList(const LaunchContext& launch) {
    // The kind text is the only thing that tells this call from the one in openAccountList(), so
    // it must stay the text that the editor knows the list by.
    openListEditor(launch.context, launch.prompter, QStringLiteral("收支类别"), launch.owner);
}

void WindowLauncher::openAccountList(const LaunchContext& launch) {
    openListEditor(launch.context, launch.prompter, QStringLiteral("收支账户"), launch.owner);
}

void WindowLauncher::openAdvancedSettings(const LaunchContext& launch) {
    AdvancedSettingsWindow window(launch.context, launch.prompter, launch.owner);
    // Closing the window in any other way leaves settingsSaved uncalled, so the main window keeps
    // working with what it has.
    if (window.exec() == QDialog::Accepted) {
        launch.settingsSaved();
    }
}

void WindowLauncher::openEditRecord(const LaunchContext& launch, const QString& recordId,
                                    const QStringList& rowTexts,
                                    const std::function<void(const QStringList&)>& saved) {
    EditRecordWindow window(launch.context, launch.prompter, recordId, rowTexts, launch.owner);
    // When the window closes without recordSaved, saved never runs and the caller's row texts stay
    // as they were.
    QObject::connect(&window, &EditRecordWindow::recordSaved, &window,
                     [saved](const QStringList& texts) { saved(texts); });
    window.exec();
}

void WindowLauncher::openAccountStatus(const LaunchContext& launch, const QString& part0,
                                       const QString& part1) {
    auto* window = new AccountStatusWindow(launch.owner);
    window->setObjectName(QStringLiteral("accountStatusWindow"));
    // The texts are set before the window is shown, so it never appears empty. They are those of
    // the moment of the call, as nothing here connects the window to later changes.
    window->showStatus(part0, part1);
    window->show();
}

void WindowLauncher::openPasswordGate(const LaunchContext& launch,
                                      const std::function<void()>& unlocked) {
    LedgerUnlockWindow gate(launch.context, launch.prompter, launch.owner);
    // The callback runs inside exec(), while the gate still exists. A gate closed without a
    // correct password returns without calling it, so the caller must not take the return itself
    // as an unlock.
    QObject::connect(&gate, &LedgerUnlockWindow::unlocked, &gate, [unlocked] { unlocked(); });
    gate.exec();
}

void WindowLauncher::openClosePrompt(const LaunchContext& launch, bool trayAvailable,
                                     const std::function<void(bool toTray)>& answered) {
    auto* prompt = new ClosePromptWindow(launch.context, launch.owner, trayAvailable);
    prompt->setObjectName(QStringLiteral("closePrompt"));
    // Only acceptance is connected: a rejected prompt never calls answered, so the caller hears
    // nothing and must not wait for a reply.
    QObject::connect(prompt, &QDialog::accepted, prompt,
                     [prompt, answered] { answered(prompt->toTray()); });
    // Unlike exec(), open() returns at once, so the answer comes later through the callback, which
    // is captured by copy for that reason.
    prompt->open();
}

BackupProgressWindow* WindowLauncher::openBackupProgress(
    const LaunchContext& launch, std::shared_ptr<const std::atomic<int>> percent) {
    // Shared ownership keeps the counter alive whichever ends first, the window or the work that
    // counts; the const type lets the window only read it.
    auto* window = new BackupProgressWindow(std::move(percent), launch.owner);
    window->setObjectName(QStringLiteral("backupProgress"));
    window->show();
    return window;
}
