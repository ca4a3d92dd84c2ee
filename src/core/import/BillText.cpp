/*
 * Works out the encoding of a bill's bytes and gives their text. decode looks for a byte-order
 * mark, then has countUtf8 tally the sequences past ASCII and isMostlyUtf8 judge the tally, with
 * GB18030 as the last resort. Pure ASCII tallies nothing and so passes as UTF-8.
 */
#include "core/import/BillText.h"

#include <QStringDecoder>

#include <algorithm>

#include "core/text/Gb18030.h"

namespace BillText {

Utf8Count countUtf8(const QByteArray& bytes) {
    Utf8Count count;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int following = 0;
        // The smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and
        // is thereby caught as overlong.
        unsigned int least = 0;
        unsigned int code = 0;
        if ((c & 0xE0) == 0xC0) {
            following = 1;
            least = 0x80;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            following = 2;
            least = 0x800;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            following = 3;
            least = 0x10000;
            code = c & 0x07;
        } else {
            ++count.bad;  // a byte that starts no sequence
            ++i;
            continue;
        }
        // A broken sequence (cut short, overlong, a surrogate, past U+10FFFF) is one bad one:
        // its lead and the continuation bytes that followed it.
        qsizetype k = 1;
        while (k <= following && i + k < size && (p[i + k] & 0xC0) == 0x80) {
            code = (code << 6) | (p[i + k] & 0x3F);
            ++k;
        }
        if (k <= following || code < least || (code >= 0xD800 && code <= 0xDFFF) ||
            code > 0x10FFFF) {
            ++count.bad;
            // Moves on by the bytes used, not the length promised: in E4 41 the lead counts as bad
            // and 41 is read afresh as "A".
            i += k;
            continue;
        }
        ++count.multibyte;
        i += following + 1;
    }
    return count;
}

bool isValidUtf8(const QByteArray& bytes) {
    return countUtf8(bytes).bad == 0;
}

bool isMostlyUtf8(const Utf8Count& count) {
    // Both limits must hold. 3 bad sequences need 300 valid ones; 5000 valid ones would allow 50
    // by the first test, but the second stops at 5.
    return count.bad * kMinValidPerBad <= count.multibyte &&
           count.bad <= std::max<qsizetype>(kFewBad, count.multibyte / kManyValidPerBad);
}

namespace {

QString decodeBytes(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    if (isMostlyUtf8(countUtf8(bytes))) {
        return QString::fromUtf8(bytes);  // a bad byte becomes U+FFFD
    }
    return fromGb18030(bytes);
}

}  // namespace

QString decode(const QByteArray& bytes) {
    // NULs are removed after decoding because in UTF-16 a zero byte is half of every ASCII
    // character.
    QString text = decodeBytes(bytes);
    // A NUL is no character of a bill's text and must never reach a stored one.
    if (text.contains(QChar(0))) {
        text.remove(QChar(0));
    }
    return text;
}

QString excerpt(const QString& text) {
    return text.size() <= kExcerptChars ? text : text.left(kExcerptChars) + QStringLiteral("…");
}

}  // namespace BillText
