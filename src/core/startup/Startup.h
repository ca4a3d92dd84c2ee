#pragma once

#include <QString>

class AppContext;

// The start-up sequence from the location check to the open databases.
namespace Startup {

enum class Result {
    Ok,
    LocationRefused,  // running from a temporary or unpacked-archive folder
    OpenFailed,       // a database file could not be made or opened
};

// False when the executable path (with every "/" turned into "\") contains "local\temp\" or
// "$exa", compared case-sensitively.
bool locationAllowed(const QString& executablePath);

// Runs the location check, prepares the data directory and the database files, opens them and
// upgrades the ledger schema. Nothing is opened when the location is refused.
Result run(AppContext& context, const QString& executablePath);

// Makes the log file when missing and opens the log database (also used when the log is
// switched on later).
bool openLogDatabase(AppContext& context);

}  // namespace Startup
