/*
 * Finds the encoding of a bill from its bytes. decode looks for a byte-order mark first, then runs
 * isValidUtf8 over the whole input, and falls back to GB18030. That order matters: GB18030 refuses
 * nothing, so trying it earlier would turn UTF-8 text into wrong characters.
 */
#include "core/import/BillText.h"

#include <QStringDecoder>

#include "core/text/Gb18030.h"

namespace BillText {

// Empty input and plain ASCII both count as valid.
bool isValidUtf8(const QByteArray& bytes) {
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
        unsigned int least = 0;
        unsigned int code = 0;
        // The lead byte gives the number of bytes that follow, the smallest code that needs this
        // length, and the top bits. E4 B8 AD starts with 0x4, becomes 0x138 and then 0x4E2D (中).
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
            // A continuation byte with no lead (80 to BF), or F8 and above.
            return false;
        }
        // Has to come before the loop, which reads the following bytes without a bounds check.
        if (i + following >= size) {
            return false;
        }
        for (int k = 1; k <= following; ++k) {
            const unsigned char next = p[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += following + 1;
    }
    return true;
}

QString decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    if (isValidUtf8(bytes)) {
        return QString::fromUtf8(bytes);
    }
    return fromGb18030(bytes);
}

}  // namespace BillText
