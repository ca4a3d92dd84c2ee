#include "mainwin/RecordWindowLauncher.h"

#include "records/AddRecordsWindow.h"
#include "records/ListEditorWindow.h"

void RecordWindowLauncher::openAddRecords(AppContext& context, Prompter& prompter, QWidget* owner,
                                          const std::function<void()>& reloadRequested) {
    AddRecordsWindow window(context, prompter, owner);
    QObject::connect(&window, &AddRecordsWindow::reloadRequested, &window,
                     [reloadRequested] { reloadRequested(); });
    window.exec();
}

void RecordWindowLauncher::openListEditor(AppContext& context, Prompter& prompter,
                                          const QString& kind, QWidget* owner) {
    ::openListEditor(context, prompter, kind, owner);
}
