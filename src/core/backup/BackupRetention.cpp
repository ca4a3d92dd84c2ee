/*
 * Reads the time out of backup file names and deletes the oldest backups beyond a limit. Both
 * kinds of name go through one parser and one folder filter, so a file whose name gives no real
 * date and time is neither listed nor deleted. The limit is parsed from a settings text, and its 0
 * for "no limit" makes prune() return before it looks at the folder.
 */
#include "core/backup/BackupRetention.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include "core/store/Database.h"
#include "core/store/SettingsStore.h"

QString BackupRetention::settingKey() {
    return QStringLiteral("保留备份份数");
}

int BackupRetention::keptFromText(const QString& text) {
    // Matched before toInt() so that signs, decimals and longer numbers give 0: "+5" and "1000"
    // fail here, while "007" passes and gives 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch()) {
        return 0;
    }
    const int kept = trimmed.toInt();
    return kept >= kFewestKept && kept <= kMostKept ? kept : 0;
}

int BackupRetention::keptFromSettings(const SettingsStore& store) {
    return keptFromText(store.readSetting(settingKey(), QString()));
}

namespace {

QDateTime timeMatched(const QRegularExpression& pattern, const QString& name) {
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) {
        return {};
    }
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HHmmss"));
    // The patterns only count digits: "zb_20240230_120000.brov" matches, but 30 February is no
    // date and is refused here.
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    // The clock time as written, also when the local clock skipped it (a summer-time change).
    return QDateTime(date, time, Qt::UTC);
}

QStringList namesOf(const QString& folder, QDateTime (*timeOf)(const QString&)) {
    QStringList names;
    const QStringList entries = QDir(folder).entryList(
        {QStringLiteral("zb_*.brov")}, QDir::Files | QDir::CaseSensitive | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (timeOf(name).isValid()) {
            names << name;
        }
    }
    // The names have one fixed width, so their order is the order of their times.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

// A file that cannot be opened, or whose check ends as Busy, counts as not sound.
bool passesIntegrityCheck(const QString& path) {
    Database backup;
    return backup.openReadOnly(path) &&
           backup.checkIntegrity(Database::CheckDepth::Full) == Database::Integrity::Sound;
}

}  // namespace

QDateTime BackupRetention::timeOfName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^zb_([0-9]{8})_([0-9]{6})\\.brov$"));
    return timeMatched(pattern, name);
}

QDateTime BackupRetention::timeOfSafetyName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^zb_([0-9]{8})_([0-9]{6})_before_restore\\.brov$"));
    return timeMatched(pattern, name);
}

QStringList BackupRetention::backupNames(const QString& folder) {
    return namesOf(folder, &timeOfName);
}

QStringList BackupRetention::safetyNames(const QString& folder) {
    return namesOf(folder, &timeOfSafetyName);
}

QStringList BackupRetention::prune(const QString& folder, int kept, const QString& justMade) {
    if (kept < kFewestKept) {
        return {};
    }
    QStringList names = backupNames(folder);
    // At index 0 the new backup is out of reach of the removal loop, which starts at kept (1 or
    // more). A name not in the list is not added.
    if (names.removeAll(justMade) > 0) {
        names.prepend(justMade);
    }
    QStringList removed;
    const QDir dir(folder);
    if (names.size() <= kept) {
        return removed;
    }
    // Usually the backup just made is sound and the only one read.
    QString newestSound;
    for (const QString& name : std::as_const(names)) {
        if (passesIntegrityCheck(dir.filePath(name))) {
            newestSound = name;
            break;
        }
    }
    // A sound backup past the limit stays as an extra: with kept 2 and D, C, B, A where only B is
    // sound, just A goes.
    for (qsizetype i = kept; i < names.size(); ++i) {
        if (names.at(i) != newestSound && QFile::remove(dir.filePath(names.at(i)))) {
            removed << names.at(i);
        }
    }
    return removed;
}
