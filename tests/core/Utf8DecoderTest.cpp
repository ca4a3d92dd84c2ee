#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

#include "core/text/Utf8Decoder.h"

namespace {

std::string_view bytes(const char* text) {
    return std::string_view(text);
}

QString utf16(std::string_view text) {
    std::vector<char16_t> out;
    Utf8Decoder::appendUtf16(out, text);
    return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(out.size()));
}

}  // namespace

TEST(Utf8Decoder, FirstCharacter) {
    const struct {
        const char* text;
        char32_t code;
        int length;
    } cases[] = {
        {"", 0, 0},
        {"a", U'a', 1},
        {"\xC3\xA9x", U'\u00E9', 2},
        {"\xE4\xB8\xAD\xE6\x96\x87", U'\u4E2D', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xE4\xB8", 0, 0},          // cut short
        {"\xE4\x61\x62", 0, 0},      // a lead byte without its continuation bytes
        {"\x80", 0, 0},              // a stray continuation byte
        {"\xFF", 0, 0},              // never in UTF-8
        {"\xC0\x80", 0, 0},          // overlong
        {"\xE0\x80\x80", 0, 0},      // overlong
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        const Utf8Decoder::Character first = Utf8Decoder::firstCharacter(bytes(c.text));
        EXPECT_EQ(first.length, c.length) << QByteArray(c.text).toHex(' ').constData();
        EXPECT_EQ(first.code, c.code) << QByteArray(c.text).toHex(' ').constData();
    }
}

// Every byte that does not start a well-formed sequence is one U+FFFD and the text goes on at
// the next byte; the result is what QString::fromUtf8 makes of the same bytes, so a cell read
// through either reads alike.
TEST(Utf8Decoder, AppendUtf16AgreesWithQt) {
    const struct {
        const char* text;
        const char16_t* shown;
    } cases[] = {
        {"", u""},
        {"plain ascii 123", u"plain ascii 123"},
        {"\xE9\xA4\x90\xE9\xA5\xAE", u"餐饮"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"a\xE4\xB8", u"a\uFFFD\uFFFD"},
        {"\xE4\x61", u"\uFFFDa"},  // the character after a broken sequence stays
        {"\xE4\xB8\x61", u"\uFFFD\uFFFDa"},
        {"\xF0\x9F\x98\x61", u"\uFFFD\uFFFD\uFFFDa"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xC3\xA9\x80", u"\u00E9\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        const QByteArray raw(c.text);
        const QString expected = QString::fromUtf16(c.shown);
        EXPECT_EQ(utf16(bytes(c.text)), expected) << raw.toHex(' ').constData();
        EXPECT_EQ(QString::fromUtf8(raw), expected) << raw.toHex(' ').constData();
    }
}

TEST(Utf8Decoder, AppendUtf16AppendsToWhatIsThere) {
    std::vector<char16_t> out{u'x'};
    Utf8Decoder::appendUtf16(out, bytes("\xE4\xB8\xAD"));
    EXPECT_EQ(out, (std::vector<char16_t>{u'x', u'\u4E2D'}));
}
