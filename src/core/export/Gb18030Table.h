#pragma once

#include <QStringView>

#include <array>
#include <cstring>

// GB18030 bytes of every character of the Basic Multilingual Plane, looked up in a table made
// once from the system's converter. Exports encode hundreds of thousands of short cell texts;
// asking the converter for each one costs far more than writing the bytes. Characters outside
// the plane (surrogate pairs) and lone surrogates go to the converter.
class Gb18030Table {
public:
    // The table, made on first use (thread-safe).
    static const Gb18030Table& instance();

    // Encodes the character at text[at] (two code units for a surrogate pair) into out, which
    // has room for 4 bytes; advances at past it and returns the number of bytes (1, 2 or 4).
    int encodeAt(QStringView text, qsizetype& at, char* out) const {
        const char16_t c = text[at].unicode();
        if (c < 0x80) {
            *out = static_cast<char>(c);
            ++at;
            return 1;
        }
        if (m_ready && (c < 0xD800 || c > 0xDFFF)) {
            const Entry& entry = m_entries[c];
            std::memcpy(out, entry.bytes.data(), 4);
            ++at;
            return entry.length;
        }
        return encodeSlow(text, at, out);
    }

    // The bytes of a text, cut to at most limit bytes after the last whole character that fits;
    // out has room for min(limit, 4 × text.size()) bytes (bytes past the result may be
    // overwritten within that room). Returns the number written.
    qsizetype encode(QStringView text, char* out, qsizetype limit) const;

    // The length of the longest prefix of whole characters of GB18030 bytes that is at most
    // limit bytes long.
    static qsizetype wholeCharactersWithin(const char* bytes, qsizetype size, qsizetype limit);

private:
    struct Entry {
        std::array<char, 4> bytes{};
        int length = 0;
    };

    Gb18030Table();
    int encodeSlow(QStringView text, qsizetype& at, char* out) const;

    std::array<Entry, 0x10000> m_entries{};
    bool m_ready = false;
};
