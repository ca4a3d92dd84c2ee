/*
 * Reads and writes single keys of two ini files and keeps a copy of one of them in the ledger
 * database. The key calls go straight to one IniFile with a fixed section. saveSettingsSnapshot()
 * decodes the file's bytes from GB18030 into the account's row, and restoreSettingsIfMissing()
 * goes the other way, encoding the stored text again. Both find the row by the same name and user
 * id, so a change to either must be made on both sides.
 */
#include "core/store/SettingsStore.h"

#include <QFile>

#include "core/store/Database.h"
#include "core/text/Gb18030.h"

const QString SettingsStore::kSection = QStringLiteral("Orlwen记账本");
const QString SettingsStore::kLoginSection = QStringLiteral("账本账户");

// The file names are joined on without a separator, so dataDir must end with one: "data/" gives
// "data/set.ini", while "data" would give "dataset.ini".
SettingsStore::SettingsStore(const QString& dataDir)
    : m_settings(dataDir + QStringLiteral("set.ini")),
      m_login(dataDir + QStringLiteral("login.ini")) {}

QString SettingsStore::readSetting(const QString& key, const QString& fallback) const {
    return m_settings.value(kSection, key, fallback);
}

bool SettingsStore::writeSetting(const QString& key, const QString& value) const {
    return m_settings.setValue(kSection, key, value);
}

QString SettingsStore::readLogin(const QString& accountName) const {
    return m_login.value(kLoginSection, accountName, QString());
}

bool SettingsStore::writeLogin(const QString& accountName, const QString& storedValue) const {
    return m_login.setValue(kLoginSection, accountName, storedValue);
}

bool SettingsStore::saveSettingsSnapshot(Database& ledgerDb, int accountId) const {
    QFile file(m_settings.path());
    const QString text = file.open(QIODevice::ReadOnly) ? fromGb18030(file.readAll()) : QString();
    // The look-up and the write in one transaction: two copies saving at once never make two
    // rows.
    Transaction transaction(ledgerDb);
    if (!transaction.isActive()) {
        return false;
    }
    RecordSet rs =
        ledgerDb.query(QStringLiteral("select id from orlwen_set where name = ? and userid = ?"),
                       {QStringLiteral("brov_set"), accountId});
    const int found = rs.count();
    const bool readFailed = rs.failed();
    rs.close();
    // A failed look-up must not pass for "no row yet", or the insert below could add a second row
    // for the account.
    if (readFailed) {
        return false;
    }
    const bool written =
        found == 0
            ? ledgerDb.execute(
                  QStringLiteral("insert into orlwen_set (userid, name, nl) values (?, ?, ?)"),
                  {accountId, QStringLiteral("brov_set"), text})
            : ledgerDb.execute(
                  QStringLiteral("update orlwen_set set nl = ? where name = ? and userid = ?"),
                  {text, QStringLiteral("brov_set"), accountId});
    return written && transaction.commit();
}

void SettingsStore::restoreSettingsIfMissing(Database& ledgerDb, int accountId) const {
    if (QFile::exists(m_settings.path())) {
        return;
    }
    // Should several rows match, the one with the lowest id is used.
    RecordSet rs = ledgerDb.query(
        QStringLiteral("select nl from orlwen_set where name = ? and userid = ? order by id"),
        {QStringLiteral("brov_set"), accountId});
    QString text;
    if (rs.next()) {
        text = rs.text(QStringLiteral("nl"));
    }
    rs.close();
    // No row and an empty snapshot both end here, so set.ini stays missing instead of being
    // created empty.
    if (text.isEmpty()) {
        return;
    }
    // Under the file's lock, and only while it is still missing: a key another copy wrote in
    // the meantime is not overwritten.
    m_settings.createWith(toGb18030(text));
}
