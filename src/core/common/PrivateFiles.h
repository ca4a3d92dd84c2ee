#pragma once

#include <QString>

#include <sys/types.h>

// The rule for the modes of what the program writes: its ledger, log, settings and backups are
// the user's alone. Every file the process makes is readable and writable by its owner only and
// every folder it makes is the owner's only, whatever umask the desktop started it with.
namespace PrivateFiles {

// From now on every file and folder this process makes gets no group or other permissions
// (umask 077). This covers every writer that leaves the mode to the system: SQLite's database,
// journal and WAL files, the files QSaveFile renames into place, the backups and the folders
// made with QDir. A writer that sets a mode of its own is not changed by it. Files that already
// exist keep their modes (SQLite gives a journal the mode of its database). Returns the mask
// that was in effect, so tests can put it back.
mode_t restrictNewFiles();

// Makes the folder and its missing parents with mode 0700. True when it is a folder afterwards
// (also when it already was one, whose mode stays as it is).
bool makeFolder(const QString& path);

// Takes the group and other permissions from the folder and from every file and folder directly
// inside it. Symbolic links are not followed inside the folder, and entries that cannot be
// opened are left as they are. For the program's own folders only, never for a folder the user
// chose.
void tighten(const QString& folder);

}  // namespace PrivateFiles
