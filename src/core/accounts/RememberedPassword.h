#pragma once

#include <QByteArray>
#include <QString>

class SettingsStore;

// The remembered password of an account in login.ini. It is written protected: the password's
// GB18030 bytes sealed with libsodium's crypto_secretbox under a random key that lives in the
// user's configuration folder (login.key, mode 0600, made on first use), stored as
// Base64(nonce + ciphertext). Only the same system user, who can read that key, gets it back.
// A key file that other users could read or change is not used: the values sealed under it
// no longer open, and the next value made replaces it with a new private key.
// Reading also understands the older two-characters-per-byte form; it is never written.
// Nothing here ever writes the password in clear.
class RememberedPassword {
public:
    // The key file of the current user: <AppConfigLocation>/login.key.
    static QString defaultKeyPath();

    // keyPath: where the key lives (tests give their own).
    explicit RememberedPassword(QString keyPath = defaultKeyPath());

    const QString& keyPath() const { return m_keyPath; }

    // The protected form of the password, making the key when it is missing or unusable.
    // Empty when the password is empty or the key cannot be made: then nothing is remembered.
    QString protect(const QString& password) const;

    // The password of a stored value in either form; empty for a value that opens in neither
    // (junk, truncated, sealed under another user's key).
    QString unprotect(const QString& stored) const;

    // The older form: pairs of characters of legacyAlphabet, one pair per password byte.
    static QString decodeLegacy(const QString& stored);
    // The 62 letters and digits of the older form, in this program's order.
    static const QString& legacyAlphabet();

    // False for an account name that cannot be a key of login.ini (see IniFile::isPlainKey):
    // such an account logs in as any other but never has a remembered password.
    static bool canRemember(const QString& accountName);

    // login.ini: what loadRememberedPassword shows for an account (empty when none).
    QString load(const SettingsStore& store, const QString& accountName) const;
    // After a successful login: the protected password when remember is set (and it could be
    // protected), otherwise an empty value, so the account no longer has one. An account that
    // cannot be remembered writes nothing.
    // True when a password is now remembered.
    bool save(const SettingsStore& store, const QString& accountName, const QString& password,
              bool remember) const;

private:
    // The key when the file holds one and is private to this user; otherwise empty.
    QByteArray readKey() const;
    QByteArray makeKey() const;

    QString m_keyPath;
};
