#pragma once

#include <QString>

#include "core/store/Database.h"

class AppContext;
class ProgramFolders;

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

// What the user is told when checkLedgerIntegrity fails; nothing of the ledger is opened then.
inline const QString kDamagedLedgerText =
    QStringLiteral("账本数据库已损坏，请用备份还原（见数据备份文件夹中的还原数据说明）。");

// An installed copy's own data folder and default backup folder, and the files in them, lose
// every group and other permission: earlier versions made them readable by every local user.
// A copy beside its program folder keeps its modes, which its user may have chosen.
void protectInstalledData(const ProgramFolders& folders);

// From its start on, everything the program makes is its user's alone (PrivateFiles). Then
// runs the location check, protects an installed copy's data (protectInstalledData), prepares
// the data directory and the database files, opens them and upgrades the ledger schema.
// Nothing is opened when the location is refused. A missing ledger file is made fresh; an
// existing file without the ledger's tables (an empty file, another program's database) is an
// open failure and is left byte for byte as it was, and so is such a log file while the log is
// on.
Result run(AppContext& context, const QString& executablePath);

// Makes the log file when missing and opens the log database (also used when the log is
// switched on later). False, with the file unchanged and the log closed, when the file cannot be
// opened or has no log table.
bool openLogDatabase(AppContext& context);

// True when the open ledger reads as sound: PRAGMA quick_check finds nothing and admin_brov and
// main_brov have all their columns. False for a closed ledger. The check reads every page (a few
// tenths of a second for a million records when the file is cached, seconds when it is not), so
// windows run it on a worker; it holds the ledger connection meanwhile. A ledger another program
// keeps locked past the busy timeout gives Busy: nothing is known about the file then.
Database::Integrity checkLedgerIntegrity(AppContext& context);

}  // namespace Startup
