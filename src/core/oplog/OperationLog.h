#pragma once

#include <QString>

class AppContext;

// The one way to add an operation-log entry: when the log is on, inserts (name, details) for
// the logged-in account into log_orlwen; the database fills in the time. The result is not
// examined: a failed log write never affects the operation it describes.
void writeLogEntry(AppContext& context, const QString& name, const QString& details = QString());
