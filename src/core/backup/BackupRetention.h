#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class SettingsStore;

// How many backups a backup folder keeps: the 保留备份份数 key of set.ini, our own, absent or empty
// by default, which keeps every backup. With a number N, a finished backup is followed by the
// removal of all but the N newest backups of its folder, by the time in their names.
namespace BackupRetention {

// The fewest and the most backups the setting may keep.
constexpr int kFewestKept = 1;
constexpr int kMostKept = 999;

// The key of set.ini.
QString settingKey();

// The number of backups to keep for the text of the setting; 0 (keep every backup) for an empty
// text and for any text that is not a whole number from kFewestKept to kMostKept, so a damaged
// setting never removes a backup.
int keptFromText(const QString& text);
// The setting as set.ini holds it now.
int keptFromSettings(const SettingsStore& store);

// The clock time a backup's file name ("zb_" + YYYYMMDD + "_" + HHMMSS + ".brov") stands for,
// as a UTC value so that every such name gives one; an invalid time for every other name, so no
// other file is ever counted as a backup.
QDateTime timeOfName(const QString& name);

// The clock time of a copy made before a restore ("zb_" + YYYYMMDD + "_" + HHMMSS +
// "_before_restore.brov"), as timeOfName does; invalid for every other name.
QDateTime timeOfSafetyName(const QString& name);

// The backups of the folder by their names' times, newest first (the copies made before a
// restore are not among them).
QStringList backupNames(const QString& folder);
// The copies made before a restore, newest first. They are kept apart: never counted among the
// kept backups and never removed by prune().
QStringList safetyNames(const QString& folder);

// Removes all but the kept newest backups of the folder. The backup just made (its file name) is
// always one of those kept, also when a clock set wrong once left backups with later times. The
// newest backup that passes PRAGMA integrity_check is never removed either: backups of a ledger
// that got damaged never rotate out the last sound one. No other file is touched; a removal that
// fails is passed over. kept 0 removes nothing. Returns the names removed.
QStringList prune(const QString& folder, int kept, const QString& justMade);

}  // namespace BackupRetention
