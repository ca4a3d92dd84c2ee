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
// almost all valid UTF-8 (isMostlyUtf8) are UTF-8, their bad bytes becoming replacement
// characters, and anything else is GB18030 (which every byte sequence decodes as, invalid bytes
// becoming replacement characters). NUL characters are removed.
QString decode(const QByteArray& bytes);

// The sequences of bytes past ASCII: valid UTF-8 ones, and bytes that start or continue none.
struct Utf8Count {
    qsizetype multibyte = 0;
    qsizetype bad = 0;
};
Utf8Count countUtf8(const QByteArray& bytes);

// "Almost all valid UTF-8": at least 99 % of the sequences past ASCII are valid, and the bad
// ones are at most kFewBad or one per kManyValidPerBad valid ones. GB18030 text read as UTF-8 has
// a bad sequence every few characters; a UTF-8 bill with a damaged byte or a cut character has
// a handful among thousands.
inline constexpr qsizetype kMinValidPerBad = 100;
inline constexpr qsizetype kManyValidPerBad = 1000;
inline constexpr qsizetype kFewBad = 4;
bool isMostlyUtf8(const Utf8Count& count);

// A cell's text as a problem quotes it ("金额无法识别：…"): its first kExcerptChars characters,
// "…" after them when there are more, so that a huge cell is not copied into its problem.
inline constexpr qsizetype kExcerptChars = 64;
QString excerpt(const QString& text);

// True when the bytes are valid UTF-8 throughout.
bool isValidUtf8(const QByteArray& bytes);

}  // namespace BillText
