#pragma once

#include <string_view>
#include <vector>

// Decodes UTF-8 as the ledger's text cells hold it. A byte that does not start a well-formed
// sequence (a stray continuation byte, a lead byte without its continuation bytes, an overlong
// form, a surrogate, a code point beyond U+10FFFF) stands for one U+FFFD and decoding goes on
// at the next byte: the same texts QString::fromUtf8 gives, so a cell reads alike on every path.
namespace Utf8Decoder {

// The first character of a text: its code point and the bytes it takes; length 0 when the text
// is empty or does not start with a well-formed sequence.
struct Character {
    char32_t code = 0;
    int length = 0;
};
Character firstCharacter(std::string_view text);

// Appends the text as UTF-16.
void appendUtf16(std::vector<char16_t>& out, std::string_view text);

}  // namespace Utf8Decoder
