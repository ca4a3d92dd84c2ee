#pragma once

#include <QString>

class ScriptedPrompter;

// Answers the record-entry windows that the next step opens modally, from a zero-time timer
// that runs inside their event loop. Kept in a file of its own so that window tests can use it
// next to the record list's headers.
namespace RecordWindowAnswers {

// Types one record (category and income) into the first grid row of the add-records window and saves it,
// answering No to "continue adding". *opened tells whether the window came up.
void saveOneRecord(ScriptedPrompter& prompter, const QString& category, const QString& income,
                   bool* opened);

// Closes the add-records window without saving. *opened tells whether it came up.
void closeAddWindow(bool* opened);

}  // namespace RecordWindowAnswers
