#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class AppContext;
class Prompter;
class QWidget;

// Opens the record-entry windows for the main window, each modally, and reports back through
// callbacks, so the main window deals only in record ids, row texts and a reload request.
class RecordWindowLauncher {
public:
    // The add-records window; reloadRequested runs each time it asks for the list to reload.
    static void openAddRecords(AppContext& context, Prompter& prompter, QWidget* owner,
                               const std::function<void()>& reloadRequested);

    // The edit window for one record, given its id and the texts of list columns 2 to 8;
    // saved runs with the new texts of those columns when the record was stored.
    static void openEditRecord(AppContext& context, Prompter& prompter, QWidget* owner,
                               const QString& recordId, const QStringList& rowTexts,
                               const std::function<void(const QStringList&)>& saved);

    // The list editor for "收支类别" or "收支账户".
    static void openListEditor(AppContext& context, Prompter& prompter, const QString& kind,
                               QWidget* owner);
};
