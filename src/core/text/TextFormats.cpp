#include "text/TextFormats.h"

#include <cmath>
#include <cstdio>

QString amountText(double value) {
    if (value == 0.0) {
        return QStringLiteral("0");  // also turns -0 into "0"
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.13g", value);
    return QString::fromLatin1(buffer);
}

QString formattedAmount(double value) {
    const bool negative = value < 0;
    const double hundredths = std::floor(std::fabs(value) * 100.0 + 1e-12 + 0.5);
    if (hundredths == 0.0) {
        return QStringLiteral("0.00");
    }
    const QString text = QString::number(hundredths / 100.0, 'f', 2);
    return negative ? QLatin1Char('-') + text : text;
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
