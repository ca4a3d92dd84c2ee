/*
 * The add and edit windows live on the stack and run in exec(), so a call returns only once the
 * user has closed the window, and the window is gone by then. Their signals reach the caller's
 * callbacks while they are still open. The list editor is passed on to a free function.
 */
#include "ui/mainwin/RecordWindowLauncher.h"

#include "ui/records/AddRecordsWindow.h"
#include "ui/records/EditRecordWindow.h"
#include "ui/records/ListEditorWindow.h"

void RecordWindowLauncher::openAddRecords(AppContext& context, Prompter& prompter, QWidget* owner,
                                          const std::function<void()>& reloadRequested) {
    AddRecordsWindow window(context, prompter, owner);
    QObject::connect(&window, &AddRecordsWindow::reloadRequested, &window,
                     [reloadRequested] { reloadRequested(); });
    window.exec();
}

void RecordWindowLauncher::openEditRecord(AppContext& context, Prompter& prompter, QWidget* owner,
                                          const QString& recordId, const QStringList& rowTexts,
                                          const std::function<void(const QStringList&)>& saved) {
    EditRecordWindow window(context, prompter, recordId, rowTexts, owner);
    QObject::connect(&window, &EditRecordWindow::recordSaved, &window,
                     [saved](const QStringList& texts) { saved(texts); });
    window.exec();
}

// The leading :: is needed: without it the name would mean this member, which would call itself
// without end.
void RecordWindowLauncher::openListEditor(AppContext& context, Prompter& prompter,
                                          const QString& kind, QWidget* owner) {
    ::openListEditor(context, prompter, kind, owner);
}
