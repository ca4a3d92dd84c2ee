/*
 * Turns UTF-8 bytes into code points and UTF-16 units. appendUtf16() handles ASCII and plain
 * three-byte sequences itself and passes the rest to firstCharacter(), whose length 0 tells it to
 * write one U+FFFD and move on a single byte.
 */
#include "core/text/Utf8Decoder.h"

namespace Utf8Decoder {

Character firstCharacter(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the length and its low bits start the code. minimum is the
    // smallest code that needs this length. E4 B8 AD starts with 4, grows to 0x138 and ends as
    // 0x4E2D.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return {};
    }
    if (text.size() < static_cast<size_t>(length)) {
        return {};
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (next & 0x3F);
    }
    // C0 AF would decode to 0x2F, below the two-byte minimum 0x80, and is refused as overlong.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}

void appendUtf16(std::vector<char16_t>& out, std::string_view text) {
    // Written through a pointer into room made at once: UTF-16 never needs more units than the
    // UTF-8 has bytes (a four-byte character is two units, a bad byte one). Every remark of a
    // list load passes here, so plain ASCII and whole three-byte sequences (Chinese text) take a
    // short way.
    const size_t start = out.size();
    out.resize(start + text.size());
    char16_t* q = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *q++ = c;
            ++p;
            continue;
        }
        // The distance to end is tested first, so p[1] and p[2] are not read past the text.
        if ((c & 0xF0) == 0xE0 && end - p > 2 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            const char32_t code = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            // A refused code falls through to firstCharacter(), which refuses it as well: E0 80 80
            // becomes three U+FFFD, one per byte.
            if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) {
                *q++ = static_cast<char16_t>(code);
                p += 3;
                continue;
            }
        }
        const Character character = firstCharacter(
            std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)));
        if (character.length == 0) {
            *q++ = u'\uFFFD';
            ++p;
            continue;
        }
        p += character.length;
        if (character.code >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D
            // DE00.
            const char32_t offset = character.code - 0x10000;
            *q++ = static_cast<char16_t>(0xD800 + (offset >> 10));
            *q++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            *q++ = static_cast<char16_t>(character.code);
        }
    }
    // Drops the units reserved but not written.
    out.resize(static_cast<size_t>(q - out.data()));
}

}  // namespace Utf8Decoder
