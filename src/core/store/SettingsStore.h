#pragma once

#include <QString>

#include "core/store/IniFile.h"

class Database;

// set.ini (section "Orlwen记账本") and login.ini (section "账本账户") of the data directory,
// and the per-account snapshot of set.ini kept in the ledger database. Writes to either file
// are safe against other threads and other copies of the program (see IniFile).
class SettingsStore {
public:
    explicit SettingsStore(const QString& dataDir);

    QString settingsPath() const { return m_settings.path(); }
    QString loginPath() const { return m_login.path(); }

    QString readSetting(const QString& key, const QString& fallback) const;
    bool writeSetting(const QString& key, const QString& value) const;

    // The stored (protected) remembered password of an account; empty when none, and always
    // for a name that cannot be a key of login.ini (IniFile::isPlainKey).
    QString readLogin(const QString& accountName) const;
    // False, with nothing written, for a name that cannot be a key of login.ini.
    bool writeLogin(const QString& accountName, const QString& storedValue) const;

    // Copies the whole text of set.ini into the account's "brov_set" row, in one transaction.
    // False when the ledger could not be written.
    bool saveSettingsSnapshot(Database& ledgerDb, int accountId) const;
    // When set.ini is missing, writes it from the account's snapshot (if it has a non-empty one).
    void restoreSettingsIfMissing(Database& ledgerDb, int accountId) const;

    static const QString kSection;
    static const QString kLoginSection;

private:
    IniFile m_settings;
    IniFile m_login;
};

// "是" exactly; every other text, the empty one included, counts as "否".
inline bool isYes(const QString& value) {
    return value == QStringLiteral("是");
}
