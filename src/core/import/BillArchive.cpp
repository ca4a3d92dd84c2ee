#include "core/import/BillArchive.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>

namespace BillArchive {

namespace {

// minizip's compression method of an AES-encrypted entry, which it cannot open.
constexpr quint16 kAesMethod = 99;

Result refused(const QString& problem) {
    Result result;
    result.state = State::Refused;
    result.problem = problem;
    return result;
}

bool isWorkbookPart(const QString& name) {
    return name == QLatin1String("[Content_Types].xml") || name.startsWith(QLatin1String("xl/"));
}

}  // namespace

Result unpack(const QByteArray& archive, const QString& password, qint64 maxBytes) {
    QByteArray copy = archive;  // shared, not copied: the buffer only reads it
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        return {};  // not an archive this reader opens: the workbook reader says what is wrong
    }
    const QList<QuaZipFileInfo64> entries = zip.getFileInfoList64();
    QList<QuaZipFileInfo64> files;
    for (const QuaZipFileInfo64& entry : entries) {
        if (isWorkbookPart(entry.name)) {
            return {};
        }
        if (entry.name.endsWith(u'/') || entry.name.startsWith(QLatin1String("__MACOSX/"))) {
            continue;
        }
        files.append(entry);
    }
    if (files.isEmpty()) {
        return refused(QStringLiteral("压缩文件中没有账单"));
    }
    if (files.size() > 1) {
        return refused(QStringLiteral("压缩文件中有多个文件，请先解压，再选择其中的账单"));
    }
    const QuaZipFileInfo64& entry = files.first();
    if (entry.method == kAesMethod) {
        return refused(QStringLiteral("压缩文件的加密方式（AES）无法读取，请先用解压软件解开"));
    }
    if (static_cast<qint64>(entry.uncompressedSize) > maxBytes) {
        return refused(QStringLiteral("压缩文件中的账单过大"));
    }
    const bool encrypted = entry.isEncrypted();
    if (encrypted && password.isEmpty()) {
        Result result;
        result.state = State::NeedsPassword;
        return result;
    }
    if (!zip.setCurrentFile(entry.name)) {
        return refused(QStringLiteral("文件不完整或已损坏"));
    }
    QuaZipFile file(&zip);
    const QByteArray secret = password.toUtf8();
    const bool opened = encrypted ? file.open(QIODevice::ReadOnly, secret.constData())
                                  : file.open(QIODevice::ReadOnly);
    Result result;
    if (!opened) {
        if (encrypted) {
            result.state = State::WrongPassword;
            return result;
        }
        return refused(QStringLiteral("文件不完整或已损坏"));
    }
    // Never more than the limit, whatever the entry claims.
    result.bytes = file.read(maxBytes + 1);
    const bool whole = file.atEnd() && result.bytes.size() <= maxBytes;
    file.close();
    // A wrong password that passes the one check byte unpacks garbage: the checksum tells.
    if (file.getZipError() != UNZ_OK || !whole) {
        if (encrypted) {
            Result wrong;
            wrong.state = State::WrongPassword;
            return wrong;
        }
        return refused(whole ? QStringLiteral("文件不完整或已损坏")
                             : QStringLiteral("压缩文件中的账单过大"));
    }
    result.state = State::Unpacked;
    return result;
}

}  // namespace BillArchive
