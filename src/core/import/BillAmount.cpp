#include "core/import/BillAmount.h"

#include <QString>

#include <charconv>

namespace BillAmount {

namespace {

// No ledger amount comes near this; larger texts are taken for ids or garbage, not money.
constexpr double kLargestAmount = 1e13;
// Digits kept: a double holds about 15 significant digits exactly.
constexpr int kMaxDigits = 17;

bool isBlank(QChar c) {
    return c.isSpace() || c == QChar(0x3000) || c == QChar(0x00A0) || c == QChar(0xFEFF);
}

}  // namespace

std::optional<double> read(QStringView text) {
    // The digits and the point, in ASCII, for the standard conversion.
    char digits[kMaxDigits + 3];
    int used = 0;
    bool sign = false;
    bool negative = false;
    bool point = false;
    int digitCount = 0;
    int significant = 0;  // digits kept: all but the leading zeros
    bool yuanSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isBlank(c) || c == QChar(0x00A5) || c == QChar(0xFFE5)) {
            continue;
        }
        if (yuanSeen) {
            return std::nullopt;  // something after 元
        }
        if (c == QChar(0x5143)) {  // 元
            yuanSeen = true;
            continue;
        }
        if (c == u'+' || c == u'-') {
            if (sign || digitCount > 0 || point) {
                return std::nullopt;
            }
            sign = true;
            negative = c == u'-';
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            ++digitCount;
            // Zeros before the first digit of the whole part count for nothing: banks pad their
            // amounts to a width ("-00000000001500.0000").
            if (c == u'0' && !point && significant == 0) {
                continue;
            }
            ++significant;
            if (significant > kMaxDigits) {
                return std::nullopt;
            }
            digits[used++] = static_cast<char>(c.unicode());
            continue;
        }
        if (c == u'.') {
            if (point) {
                return std::nullopt;
            }
            point = true;
            if (used == 0) {
                digits[used++] = '0';  // the whole part was zeros, or none: "0.5", ".5"
            }
            digits[used++] = '.';
            continue;
        }
        if (c == u',') {
            // A thousands comma stands between digits, before the decimal point, with exactly three
            // digits after it.
            if (point || digitCount == 0) {
                return std::nullopt;
            }
            int following = 0;
            qsizetype j = i + 1;
            while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
                ++following;
                ++j;
            }
            if (following != 3) {
                return std::nullopt;
            }
            continue;
        }
        return std::nullopt;
    }
    if (digitCount == 0) {
        return std::nullopt;
    }
    if (used == 0) {
        return 0.0;  // zeros only
    }
    double value = 0;
    const std::from_chars_result parsed = std::from_chars(digits, digits + used, value);
    if (parsed.ec != std::errc() || parsed.ptr != digits + used || value >= kLargestAmount) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace BillAmount
