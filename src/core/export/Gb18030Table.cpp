#include "core/export/Gb18030Table.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <algorithm>

namespace {

// The length of the GB18030 sequence that starts at bytes[at]: one byte below 0x80, four when
// the second byte is a digit, two otherwise.
int sequenceLength(const char* bytes, qsizetype size, qsizetype at) {
    const auto first = static_cast<quint8>(bytes[at]);
    if (first < 0x80) {
        return 1;
    }
    if (at + 1 < size) {
        const auto second = static_cast<quint8>(bytes[at + 1]);
        if (second >= 0x30 && second <= 0x39) {
            return 4;
        }
    }
    return 2;
}

}  // namespace

const Gb18030Table& Gb18030Table::instance() {
    static const Gb18030Table table;
    return table;
}

Gb18030Table::Gb18030Table() {
    // Every character of the plane but the surrogates, encoded in one call and cut apart by the
    // sequence lengths (1, 2 or 4 bytes).
    QString all;
    all.reserve(0x10000 - 0x800);
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            all.append(QChar(static_cast<char16_t>(c)));
        }
    }
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid()) {
        return;
    }
    const QByteArray bytes = encoder.encode(all);
    if (encoder.hasError()) {
        return;
    }
    qsizetype at = 0;
    for (QChar c : all) {
        if (at >= bytes.size()) {
            return;
        }
        const int length = sequenceLength(bytes.constData(), bytes.size(), at);
        Entry& entry = m_entries[c.unicode()];
        std::memcpy(entry.bytes.data(), bytes.constData() + at, static_cast<size_t>(length));
        entry.length = length;
        at += length;
    }
    m_ready = at == bytes.size();
}

int Gb18030Table::encodeSlow(QStringView text, qsizetype& at, char* out) const {
    const qsizetype length =
        text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text.mid(at, length));
    at += length;
    const int n = static_cast<int>(std::min<qsizetype>(bytes.size(), 4));
    std::memcpy(out, bytes.constData(), static_cast<size_t>(n));
    return n;
}

qsizetype Gb18030Table::encode(QStringView text, char* out, qsizetype limit) const {
    qsizetype written = 0;
    qsizetype at = 0;
    const qsizetype size = text.size();
    const char16_t* units = text.utf16();
    // While four more bytes fit, characters of the plane are stored straight from the table
    // (all four bytes; the next character overwrites what is beyond its length).
    if (m_ready) {
        while (at < size && written + 4 <= limit) {
            const char16_t c = units[at];
            if (c < 0x80) {
                out[written++] = static_cast<char>(c);
                ++at;
            } else if (c < 0xD800 || c > 0xDFFF) {
                const Entry& entry = m_entries[c];
                std::memcpy(out + written, entry.bytes.data(), 4);
                written += entry.length;
                ++at;
            } else {
                break;
            }
        }
    }
    // Near the limit, and beyond the plane: one character at a time, whole characters only.
    char character[4];
    while (at < size) {
        const qsizetype before = at;
        const int n = encodeAt(text, at, character);
        if (written + n > limit) {
            at = before;
            break;
        }
        std::memcpy(out + written, character, static_cast<size_t>(n));
        written += n;
    }
    return written;
}

qsizetype Gb18030Table::wholeCharactersWithin(const char* bytes, qsizetype size, qsizetype limit) {
    if (size <= limit) {
        return size;
    }
    qsizetype at = 0;
    while (at < size) {
        const qsizetype next = at + sequenceLength(bytes, size, at);
        if (next > limit) {
            break;
        }
        at = next;
    }
    return at;
}
