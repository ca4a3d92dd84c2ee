#pragma once

#include <QByteArray>
#include <QString>

// The text of a bill file. Bills carry no reliable encoding mark: Alipay writes GB18030 without
// a byte-order mark, WeChat UTF-8 with or without one, banks either.
namespace BillText {

// A bill larger than this is refused before it is read: a month of wallet rows is tens of
// kilobytes, and a file of hundreds of megabytes would hold the preview for minutes.
inline constexpr qint64 kMaxFileBytes = 50LL * 1024 * 1024;

// The text of the bytes: a UTF-8 (or UTF-16) byte-order mark decides; otherwise bytes that are
// valid UTF-8 throughout are UTF-8, and anything else is GB18030 (which every byte sequence
// decodes as, invalid bytes becoming replacement characters).
QString decode(const QByteArray& bytes);

// True when the bytes are valid UTF-8 throughout.
bool isValidUtf8(const QByteArray& bytes);

}  // namespace BillText
