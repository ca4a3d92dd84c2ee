#pragma once

#include <QString>
#include <QStringList>

class ScriptedPrompter;

// Answers the record-entry windows that the next step opens modally, from a timer that runs
// inside their event loop once they are up. Kept in a file of its own so that window tests can use
// it next to the record list's headers.
namespace RecordWindowAnswers {

// Types one record (category and income) into the first grid row of the add-records window and
// saves it, answering No to "continue adding". *opened tells whether the window came up.
void saveOneRecord(ScriptedPrompter& prompter, const QString& category, const QString& income,
                   bool* opened);

// Closes the add-records window without saving. *opened tells whether it came up.
void closeAddWindow(bool* opened);

// Notes the caption of the list editor and closes it without saving. *opened tells whether it
// came up.
void closeListEditor(QString* caption, bool* opened);

// In the edit window: notes the record id's texts it was given (time, category, income,
// expense, account, handler, remark as the list showed them), replaces the remark and saves.
void saveEditedRemark(const QString& remark, QStringList* given, bool* opened);

}  // namespace RecordWindowAnswers
