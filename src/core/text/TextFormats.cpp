/*
 * Turns amounts and dates into text and reads them back, with functions that keep no state between
 * calls. amountText() and listAmountText() share generalNumberText(), while plainAmountText() and
 * formattedAmount() print the value in exponent form and rebuild the decimal text from its digits.
 * The parsers answer unusable input with 0 or an invalid date instead of an error, so a caller
 * cannot tell a bad amount from a real zero.
 */
#include "core/text/TextFormats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What printf's "%.<digits>g" writes for the value in the C locale, by the standard library's
// exact conversion (several times faster than snprintf: lists format an amount per cell shown).
QString generalNumberText(double value, int digits) {
    // At 13 or 15 digits the sign, point and exponent fit easily, so the result's error code is
    // not looked at. std::to_chars writes no terminator; the length comes from the returned
    // pointer.
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

}  // namespace

QString amountText(double value) {
    if (value == 0.0) {
        return QStringLiteral("0");  // also turns -0 into "0"
    }
    constexpr int kDigits = 13;
    return generalNumberText(value, kDigits);
}

QString listAmountText(double value) {
    const QString text = amountText(value);
    // Small values such as 1e-05 keep their exponent; only large ones go on. 12345678901234
    // arrives as "1.234567890123e+13" and leaves as "12345678901234".
    if (!text.contains(QLatin1Char('e')) || std::fabs(value) < 1.0) {
        return text;
    }
    // Fifteen significant digits are exact for a double and stay in fixed notation below 1e15.
    constexpr int kWideDigits = 15;
    const QString wide = generalNumberText(value, kWideDigits);
    // From 1e15 on the wide form has an exponent too, and the shorter amount text is kept.
    return wide.contains(QLatin1Char('e')) ? text : wide;
}

QString plainAmountText(double value) {
    if (!std::isfinite(value) || value == 0.0) {
        return QStringLiteral("0");
    }
    // The 13 significant digits and the decimal exponent of the first one.
    char buffer[40];
    // One digit before the point and twelve after it make the 13 significant digits, already
    // rounded by the print.
    std::snprintf(buffer, sizeof buffer, "%.12e", std::fabs(value));  // d.dddddddddddde+XX
    const char* exponentText = std::strchr(buffer, 'e');
    if (exponentText == nullptr) {
        return QStringLiteral("0");
    }
    const int exponent = std::atoi(exponentText + 1);
    std::string digits;
    digits += buffer[0];
    // Starts at buffer + 2 to leave out the decimal point at buffer[1].
    digits.append(buffer + 2, static_cast<size_t>(exponentText - (buffer + 2)));
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    const int count = static_cast<int>(digits.size());
    std::string text = value < 0 ? "-" : "";
    // Places the point by the exponent. 0.00012 has digits "12" and exponent -4: "0.", three
    // zeros, "12". 1500 has "15" and 3: the digits and two zeros. 12.5 has "125" and 1: two
    // digits, the point, then "5".
    if (exponent < 0) {
        text += "0.";
        text.append(static_cast<size_t>(-exponent - 1), '0');
        text += digits;
    } else if (exponent + 1 >= count) {
        text += digits;
        text.append(static_cast<size_t>(exponent + 1 - count), '0');
    } else {
        text.append(digits, 0, static_cast<size_t>(exponent + 1));
        text += '.';
        text.append(digits, static_cast<size_t>(exponent + 1));
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString formattedAmount(double value) {
    if (!std::isfinite(value)) {
        return QString::number(value, 'f', 2);
    }
    // Round the amount's 15-significant-digit decimal form, the digits a typed amount reads
    // back as: the double of 1234.215 lies a hair below it, and rounding the binary value
    // would give 1234.21 instead of 1234.22.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));  // d.ddddddddddddddde+XX
    const char* exponentText = std::strchr(buffer, 'e');
    if (exponentText == nullptr) {
        return QString::number(value, 'f', 2);
    }
    const int exponent = std::atoi(exponentText + 1);
    char digits[15];
    digits[0] = buffer[0];
    std::memcpy(digits + 1, buffer + 2, 14);
    // Digits kept: those down to the hundredths place.
    const int keep = exponent + 3;
    if (keep > 15) {
        return QString::number(value, 'f', 2);  // 10^13 and more: no hundredths left to round
    }
    // 1234.215 has exponent 3, so keep is 6: the loop gathers 123421, the next digit is 5, and
    // 123422 prints as 1234.22. At most 15 digits are gathered, which a long long holds.
    long long hundredths = 0;
    for (int i = 0; i < keep; ++i) {
        hundredths = hundredths * 10 + (digits[i] - '0');
    }
    // With keep 0 the first digit alone decides: 0.005 becomes one hundredth, 0.004 none. A
    // negative keep means the value is below 0.001 and cannot round up. With keep 15 there is no
    // further digit to look at.
    if (keep >= 0 && keep < 15 && digits[keep] >= '5') {
        ++hundredths;
    }
    // Returned before the sign is added, so -0.001 shows as "0.00" and not "-0.00".
    if (hundredths == 0) {
        return QStringLiteral("0.00");
    }
    const QString text = QString::asprintf("%lld.%02lld", hundredths / 100, hundredths % 100);
    return value < 0 ? QLatin1Char('-') + text : text;
}

bool isZeroAmount(double value) {
    return std::fabs(value) <= 0.0000001;
}

double amountValue(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Collects the accepted characters into a plain ASCII string and converts that at the end, so
// whatever follows the number never reaches the conversion.
double leadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    auto isDigit = [&](qsizetype at) {
        return at < size && text[at].unicode() >= '0' && text[at].unicode() <= '9';
    };
    std::string number;
    if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        // A plus sign is skipped but not copied, because std::from_chars rejects a leading one.
        if (text[i] == QLatin1Char('-')) {
            number += '-';
        }
        ++i;
    }
    bool any = false;
    for (; isDigit(i); ++i) {
        number += static_cast<char>(text[i].unicode());
        any = true;
    }
    if (i < size && text[i] == QLatin1Char('.')) {
        number += '.';
        for (++i; isDigit(i); ++i) {
            number += static_cast<char>(text[i].unicode());
            any = true;
        }
    }
    if (!any) {
        return 0.0;
    }
    // An exponent counts only when digits follow its letter (and sign).
    if (i < size && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // Looks ahead with its own index and adds the exponent only once a digit is found, so
        // "3em" still reads as 3.
        qsizetype at = i + 1;
        std::string exponent = "e";
        if (at < size && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
            exponent += static_cast<char>(text[at].unicode());
            ++at;
        }
        if (isDigit(at)) {
            for (; isDigit(at); ++at) {
                exponent += static_cast<char>(text[at].unicode());
            }
            number += exponent;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

int leadingInteger(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    bool any = false;
    // isDigit() also accepts digits of other scripts, whose codes minus '0' would not be their
    // value; the limit of 128 keeps to ASCII.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        value = value * 10 + (t[i].unicode() - '0');
        // Capping after each digit keeps the next multiplication within range however long the
        // text is. "99999999999" gives 2147483647, and with a minus sign -2147483647.
        if (value > 2147483647LL) {
            value = 2147483647LL;
        }
    }
    if (!any) {
        return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

QString dateTimeText(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    constexpr int kFirstFourDigitYear = 1000;
    constexpr int kLastFourDigitYear = 9999;
    // The fast path below writes exactly four year digits: 999 would come out as 0999 and 12345 as
    // 2345, so such years take the formatted print.
    if (d.year() < kFirstFourDigitYear || d.year() > kLastFourDigitYear || !t.isValid()) {
        return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                 t.hour(), t.minute(), t.second());
    }
    // Written digit by digit: imports format a hundred thousand of these at a time, and the
    // formatted print costs ten times as much.
    char16_t text[19] = {0, 0, 0, 0, u'-', 0, 0, u'-', 0, 0, u' ', 0, 0, u':', 0, 0, u':', 0, 0};
    // Fills a field from its last digit backwards, which gives the leading zeros: 7 in two digits
    // becomes "07".
    const auto put = [&text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = static_cast<char16_t>(u'0' + number % 10);
            number /= 10;
        }
    };
    put(0, d.year(), 4);
    put(5, d.month(), 2);
    put(8, d.day(), 2);
    put(11, t.hour(), 2);
    put(14, t.minute(), 2);
    put(17, t.second(), 2);
    // The array has no terminator, so the length of 19 is passed along.
    return QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(std::size(text)));
}

QString dateText(const QDate& value) {
    return QString::asprintf("%d-%02d-%02d", value.year(), value.month(), value.day());
}

QDateTime parseDateTimeText(const QString& text) {
    QDateTime result = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!result.isValid()) {
        // When the full form does not parse, the first ten characters are tried as a date alone
        // and the time becomes midnight: "2024-03-05 08:15" gives 2024-03-05 00:00:00.
        const QDate date = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid()) {
            result = QDateTime(date, QTime(0, 0));
        }
    }
    return result;
}

QString weekdayName(const QDate& date) {
    static const char16_t* const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                            u"星期五", u"星期六", u"星期日"};
    const int day = date.dayOfWeek();
    // QDate counts Monday as 1 and Sunday as 7, hence day - 1 below; an invalid date gives 0 and
    // so an empty name.
    if (day < 1 || day > 7) {
        return QString();
    }
    return QString::fromUtf16(names[day - 1]);
}
