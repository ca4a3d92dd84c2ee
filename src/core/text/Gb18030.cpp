/*
 * Converts between QString and GB18030 through Qt's converters, falling back to the system's local
 * 8-bit encoding when Qt offers none by that name. gbLength() and passwordDigest() build on
 * toGb18030(), so a change there also changes lengths and digests.
 */
#include "core/text/Gb18030.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>

QByteArray toGb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid()) {
        return text.toLocal8Bit();
    }
    return encoder.encode(text);
}

QString fromGb18030(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid()) {
        return QString::fromLocal8Bit(bytes);
    }
    return decoder.decode(bytes);
}

int gbLength(const QString& text) {
    return static_cast<int>(toGb18030(text).size());
}

QString passwordDigest(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(toGb18030(password), QCryptographicHash::Md5).toHex());
}
