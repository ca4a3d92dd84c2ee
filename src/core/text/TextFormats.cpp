#include "core/text/TextFormats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

QString amountText(double value) {
    if (value == 0.0) {
        return QStringLiteral("0");  // also turns -0 into "0"
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.13g", value);
    return QString::fromLatin1(buffer);
}

QString listAmountText(double value) {
    const QString text = amountText(value);
    if (!text.contains(QLatin1Char('e')) || std::fabs(value) < 1.0) {
        return text;
    }
    // Fifteen significant digits are exact for a double and stay in fixed notation below 1e15.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    const QString wide = QString::fromLatin1(buffer);
    return wide.contains(QLatin1Char('e')) ? text : wide;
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
    long long hundredths = 0;
    for (int i = 0; i < keep; ++i) {
        hundredths = hundredths * 10 + (digits[i] - '0');
    }
    if (keep >= 0 && keep < 15 && digits[keep] >= '5') {
        ++hundredths;
    }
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
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        value = value * 10 + (t[i].unicode() - '0');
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
    return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

QString dateText(const QDate& value) {
    return QString::asprintf("%d-%02d-%02d", value.year(), value.month(), value.day());
}

QDateTime parseDateTimeText(const QString& text) {
    QDateTime result = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!result.isValid()) {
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
    if (day < 1 || day > 7) {
        return QString();
    }
    return QString::fromUtf16(names[day - 1]);
}
