#include "core/accounts/RememberedPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QStringDecoder>

#include <sodium.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "core/store/IniFile.h"
#include "core/store/SettingsStore.h"
#include "core/text/Gb18030.h"

namespace {

constexpr int kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr int kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr int kMacBytes = crypto_secretbox_MACBYTES;

// Two logins finishing together must not each make a key: the second would make the first
// one's stored value unreadable.
QMutex& keyMutex() {
    static QMutex mutex;
    return mutex;
}

// Zeroes key material when it goes out of scope.
struct Wiped {
    QByteArray bytes;
    ~Wiped() {
        if (!bytes.isEmpty()) {
            sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        }
    }
};

// GB18030 bytes back to text; empty when the bytes are not exactly some text's encoding.
QString strictFromGb18030(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    const QString text = decoder.isValid() ? QString(decoder.decode(bytes)) : QString();
    if (decoder.hasError() || toGb18030(text) != bytes) {
        return QString();
    }
    return text;
}

// Writes the whole key to a new private file and renames it into place, so a reader never
// sees half a key and the key is never readable by other users, whatever the umask. A key file
// that was not private is replaced by it.
bool writePrivateFile(const QString& path, const QByteArray& bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir)) {
            return false;
        }
        QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QByteArray tmpl = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(tmpl.data());  // made with mode 0600
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qsizetype written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n <= 0) {
            ok = false;
        } else {
            written += n;
        }
    }
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        ::unlink(tmpl.constData());
    }
    return ok;
}

// Only a key that no other user can read or change protects anything: a regular file of this
// user with no group or other permission.
bool isPrivateKeyFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

QString RememberedPassword::defaultKeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/login.key");
}

RememberedPassword::RememberedPassword(QString keyPath) : m_keyPath(std::move(keyPath)) {
    if (sodium_init() < 0) {
        m_keyPath.clear();  // no usable random source: nothing is protected or read back
    }
}

const QString& RememberedPassword::legacyAlphabet() {
    static const QString alphabet =
        QStringLiteral("4cRSPlKfoC5ZqYEgIiebkyn8GhNpd3jAUM7uLFv1WaDH9TrsOB62wtXJzQVx0m");
    return alphabet;
}

QByteArray RememberedPassword::readKey() const {
    if (m_keyPath.isEmpty()) {
        return QByteArray();
    }
    QFile file(m_keyPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    if (!isPrivateKeyFile(file.handle())) {
        return QByteArray();
    }
    QByteArray key = file.read(kKeyBytes + 1);
    if (key.size() != kKeyBytes) {
        sodium_memzero(key.data(), static_cast<size_t>(key.size()));
        return QByteArray();
    }
    return key;
}

QByteArray RememberedPassword::makeKey() const {
    if (m_keyPath.isEmpty()) {
        return QByteArray();
    }
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    if (!writePrivateFile(m_keyPath, key)) {
        sodium_memzero(key.data(), static_cast<size_t>(key.size()));
        return QByteArray();
    }
    return key;
}

QString RememberedPassword::protect(const QString& password) const {
    if (password.isEmpty()) {
        return QString();
    }
    Wiped key;
    {
        QMutexLocker lock(&keyMutex());
        key.bytes = readKey();
        if (key.bytes.isEmpty()) {
            key.bytes = makeKey();
        }
    }
    if (key.bytes.isEmpty()) {
        return QString();
    }
    Wiped plain{toGb18030(password)};
    QByteArray sealed(kNonceBytes + kMacBytes + plain.bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, kNonceBytes);
    if (crypto_secretbox_easy(out + kNonceBytes,
                              reinterpret_cast<const unsigned char*>(plain.bytes.constData()),
                              static_cast<unsigned long long>(plain.bytes.size()), out,
                              reinterpret_cast<const unsigned char*>(key.bytes.constData())) != 0) {
        return QString();
    }
    return QString::fromLatin1(sealed.toBase64());
}

QString RememberedPassword::unprotect(const QString& stored) const {
    if (stored.isEmpty()) {
        return QString();
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() > kNonceBytes + kMacBytes) {
        Wiped key{readKey()};
        if (!key.bytes.isEmpty()) {
            const QByteArray& sealed = decoded.decoded;
            const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
            Wiped plain{QByteArray(sealed.size() - kNonceBytes - kMacBytes, Qt::Uninitialized)};
            if (crypto_secretbox_open_easy(
                    reinterpret_cast<unsigned char*>(plain.bytes.data()), in + kNonceBytes,
                    static_cast<unsigned long long>(sealed.size() - kNonceBytes), in,
                    reinterpret_cast<const unsigned char*>(key.bytes.constData())) == 0) {
                return strictFromGb18030(plain.bytes);
            }
        }
    }
    return decodeLegacy(stored);
}

QString RememberedPassword::decodeLegacy(const QString& stored) {
    if (stored.isEmpty() || stored.size() % 2 != 0) {
        return QString();
    }
    const QString& alphabet = legacyAlphabet();
    QByteArray bytes;
    bytes.reserve(stored.size() / 2);
    for (qsizetype i = 0; i < stored.size(); i += 2) {
        const qsizetype d1 = alphabet.indexOf(stored.at(i));
        const qsizetype d2 = alphabet.indexOf(stored.at(i + 1));
        if (d1 < 0 || d2 < 0) {
            return QString();
        }
        const qsizetype m = d2 / 8;
        const qsizetype r = d2 - 8 * m;
        const qsizetype c = m * 62 + d1;
        // The writer chose r from 0 to 5 and c = byte XOR r never exceeds 255; anything else
        // was not written by it.
        if (r > 5 || c > 255) {
            return QString();
        }
        const int byte = static_cast<int>(c ^ r);
        if (byte == 0) {
            return QString();
        }
        bytes.append(static_cast<char>(byte));
    }
    return strictFromGb18030(bytes);
}

QString RememberedPassword::load(const SettingsStore& store, const QString& accountName) const {
    return unprotect(store.readLogin(accountName));
}

bool RememberedPassword::canRemember(const QString& accountName) {
    return IniFile::isPlainKey(accountName);
}

bool RememberedPassword::save(const SettingsStore& store, const QString& accountName,
                              const QString& password, bool remember) const {
    if (!canRemember(accountName)) {
        return false;
    }
    const QString value = remember ? protect(password) : QString();
    return store.writeLogin(accountName, value) && !value.isEmpty();
}
