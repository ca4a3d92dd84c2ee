/*
 * Pins down the exact texts made from amounts, dates and weekdays, the numbers read back from
 * texts, and the GB18030 byte lengths and digests. Tables of value and expected text cover the
 * rounding and notation limits, and a run over random values compares the amount texts with the C
 * library's own output. The helpers are called directly, without fixtures. The one state shared
 * between tests is the process-wide default locale, which the locale test changes and then puts
 * back.
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "core/text/Gb18030.h"
#include "core/text/TextFormats.h"

// Amounts carry thirteen significant digits, which hides binary noise: 0.1 + 0.2 is stored as
// 0.30000000000000004 and comes out as 0.3. The exponent form starts where a fourteenth integer
// digit would be needed, so 9999999999999 stays plain and 1e13 does not; at the small end it
// starts below 0.0001. Negative zero loses its sign.
TEST(TextFormats, AmountText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {100, "100"},       {12.5, "12.5"},     {1.0 / 3.0, "0.3333333333333"},
        {0, "0"},           {-0.0, "0"},        {-30, "-30"},
        {0.1 + 0.2, "0.3"}, {1e13, "1e+13"},    {9999999999999, "9999999999999"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1234567.891, "1234567.891"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(amountText(c.value), QString::fromLatin1(c.text)) << c.value;
    }
}

TEST(TextFormats, ListAmountTextWritesLargeAmountsOutInFixedNotation) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        // As the amount text.
        {100, "100"},
        {12.5, "12.5"},
        {1.0 / 3.0, "0.3333333333333"},
        {0, "0"},
        {-0.0, "0"},
        {0.00001, "1e-05"},
        {9999999999999, "9999999999999"},
        // The amount text's exponent form from 1e13, written out below 1e15.
        {1e13, "10000000000000"},
        {99999999999999, "99999999999999"},
        {-99999999999999, "-99999999999999"},
        {9999999999999.99, "9999999999999.99"},
        {12345678901234.5, "12345678901234.5"},
        {999999999999999, "999999999999999"},
        // Beyond a double's fifteen digits the exponent form stays.
        {1e15, "1e+15"},
        {-2.5e20, "-2.5e+20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listAmountText(c.value), QString::fromLatin1(c.text)) << c.value;
    }
    // The amount text itself, which stored and computed amounts use, keeps its form.
    EXPECT_EQ(amountText(99999999999999), QStringLiteral("1e+14"));
}

TEST(TextFormats, AmountTextsAreWhatPrintfWrites) {
    // Values of every size and sign, the halfway cases of the last digit, and the values that are
    // no amount, against the C library's "%.13g" and "%.15g".
    std::vector<double> values = {1.0 / 3.0,
                                  2.0 / 3.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.15,
                                  0.25,
                                  1e-300,
                                  5e-324,
                                  1.7976931348623157e308,
                                  12345678901234.5,
                                  0.3 - 0.1,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed gives the same generator sequence on each run, so a failing value can be met
    // again.
    std::mt19937_64 rng(20240517u);
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(rng);
        // Scaling by powers of two from -70 to 70 reaches magnitudes up to about 1e22, well past
        // both switches to the exponent form. The next line adds amounts with at most two
        // decimals, up to 999999.99.
        values.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-70, 70)(rng)));
        values.push_back(std::uniform_int_distribution<int>(-99999999, 99999999)(rng) / 100.0);
    }
    char expected[64];
    for (const double value : values) {
        std::snprintf(expected, sizeof expected, "%.13g", value);
        // Zero is set apart because printf writes "-0" for negative zero, where the amount text
        // has no sign.
        ASSERT_EQ(amountText(value),
                  value == 0 ? QStringLiteral("0") : QString::fromLatin1(expected))
            << value;
        std::snprintf(expected, sizeof expected, "%.15g", value);
        const QString wide = QString::fromLatin1(expected);
        // Picks the values whose thirteen-digit text needs an exponent but whose fifteen-digit
        // text does not, roughly 1e13 up to 1e15. For example, 12345678901234.5 is
        // 1.234567890123e+13 in the first form and is written out in full in the second. Infinity
        // and NaN contain no "e" and drop out.
        if (std::fabs(value) >= 1 && amountText(value).contains(u'e') && !wide.contains(u'e')) {
            ASSERT_EQ(listAmountText(value), wide) << value;
        }
    }
}

// The double nearest to 2.675 is about 2.67499999999999982, so plain two-decimal formatting would
// give 2.67 instead of 2.68. The correction has to stay tiny, since 0.0049999 must still round
// down to 0.00. A negative amount that rounds to nothing, such as -0.001, shows no minus sign.
TEST(TextFormats, FormattedAmountRoundsHalvesAwayFromZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "12.00"},
        {3.456, "3.46"},
        {2.675, "2.68"},
        {-0.005, "-0.01"},
        {0, "0.00"},
        {-0.001, "0.00"},
        {112.5, "112.50"},
        {1.005, "1.01"},
        {-7.5, "-7.50"},
        {1234567.8, "1234567.80"},
        // Halves as typed, also where the double lies a hair below the half.
        {1234.215, "1234.22"},
        {10000.005, "10000.01"},
        {-99999.995, "-100000.00"},
        {12345678.125, "12345678.13"},
        {0.005, "0.01"},
        {0.0049999, "0.00"},
        {9999999999999.99, "9999999999999.99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formattedAmount(c.value), QString::fromLatin1(c.text)) << c.value;
    }
}

TEST(TextFormats, ZeroTestAndCellValues) {
    // The limit itself counts as zero, on both sides: 0.0000001 is zero, 0.00000011 is not.
    EXPECT_TRUE(isZeroAmount(0.0000001));
    EXPECT_TRUE(isZeroAmount(-0.0000001));
    EXPECT_FALSE(isZeroAmount(0.00000011));
    EXPECT_DOUBLE_EQ(amountValue(QStringLiteral("12.5")), 12.5);
    // Text that is no number, and a null string, read as 0 rather than as an error.
    EXPECT_DOUBLE_EQ(amountValue(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(amountValue(QString()), 0);
    EXPECT_EQ(leadingInteger(QStringLiteral("50")), 50);
    EXPECT_EQ(leadingInteger(QStringLiteral("-1")), -1);
    EXPECT_EQ(leadingInteger(QStringLiteral("abc")), 0);
    // Reading stops at the first character that is not a digit, so a unit after the number does no
    // harm.
    EXPECT_EQ(leadingInteger(QStringLiteral("30行")), 30);
}

TEST(TextFormats, DatesAndWeekdays) {
    const QDateTime t(QDate(2024, 5, 1), QTime(8, 3, 9));
    EXPECT_EQ(dateTimeText(t), QStringLiteral("2024-05-01 08:03:09"));
    EXPECT_EQ(dateText(t.date()), QStringLiteral("2024-05-01"));
    // Month and day are padded to two digits, but the year is not padded to four.
    EXPECT_EQ(dateText(QDate(987, 1, 2)), QStringLiteral("987-01-02"));
    EXPECT_EQ(weekdayName(QDate(2024, 5, 1)), QStringLiteral("星期三"));
    // Sunday is day 7 in Qt, not 0, so the end of the week is checked as well as its middle.
    EXPECT_EQ(weekdayName(QDate(2024, 5, 5)), QStringLiteral("星期日"));
    EXPECT_EQ(weekdayName(QDate(2024, 5, 4)), QStringLiteral("星期六"));
    EXPECT_EQ(parseDateTimeText(QStringLiteral("2024-05-01 08:03:09")), t);
    EXPECT_FALSE(parseDateTimeText(QStringLiteral("garbage")).isValid());
}

// The program runs with a Chinese default locale (for its calendars); its own texts are the
// same under any default locale, also one with a decimal comma and other digits.
TEST(TextFormats, FormatsDoNotFollowTheDefaultLocale) {
    // Takes a copy of the current default before the loop replaces it. The checks in the loop are
    // EXPECT, not ASSERT: an ASSERT would leave the function on failure, skip the restore at the
    // end and let later tests run under a foreign locale.
    const QLocale before;
    for (const QLocale& locale :
         {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        const QDateTime t(QDate(2024, 5, 1), QTime(8, 3, 9));
        EXPECT_EQ(dateTimeText(t), QStringLiteral("2024-05-01 08:03:09"));
        EXPECT_EQ(dateText(t.date()), QStringLiteral("2024-05-01"));
        EXPECT_EQ(parseDateTimeText(QStringLiteral("2024-05-01 08:03:09")), t);
        EXPECT_EQ(weekdayName(t.date()), QStringLiteral("星期三"));
        EXPECT_EQ(amountText(1234567.891), QStringLiteral("1234567.891"));
        EXPECT_EQ(listAmountText(99999999999999), QStringLiteral("99999999999999"));
        EXPECT_EQ(formattedAmount(1234.215), QStringLiteral("1234.22"));
        EXPECT_DOUBLE_EQ(amountValue(QStringLiteral("12.5")), 12.5);
        EXPECT_EQ(leadingInteger(QStringLiteral("30行")), 30);
    }
    QLocale::setDefault(before);
}

TEST(Gb18030, LengthsAndDigest) {
    // Length is counted in GB18030 bytes, not characters: ten Chinese characters of two bytes each
    // give 20.
    EXPECT_EQ(gbLength(QStringLiteral("一二三四五六七八九十")), 20);
    EXPECT_EQ(gbLength(QStringLiteral("abc")), 3);
    EXPECT_EQ(gbLength(QString::fromUtf8("\xF0\x9F\x98\x80")), 4);  // emoji: four bytes
    // "密码" in GBK is C3 DC C2 EB; its MD5 differs from the MD5 of the UTF-8 bytes.
    EXPECT_EQ(toGb18030(QStringLiteral("密码")), QByteArray::fromHex("c3dcc2eb"));
    EXPECT_EQ(passwordDigest(QStringLiteral("密码")),
              QString::fromLatin1(
                  QCryptographicHash::hash(QByteArray::fromHex("c3dcc2eb"), QCryptographicHash::Md5)
                      .toHex()));
    // ASCII has the same bytes in GB18030 and UTF-8, so this is the standard MD5 of "abc", in
    // lower-case hex.
    EXPECT_EQ(passwordDigest(QStringLiteral("abc")),
              QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(fromGb18030(QByteArray::fromHex("c3dcc2eb")), QStringLiteral("密码"));
}
