#include "core/print/ExactAmountSum.h"

#include <cmath>

#include "core/text/TextFormats.h"

namespace {

constexpr double kExactLimit = 1e18;
constexpr double kWholeLimit = 1e15;

}  // namespace

void ExactAmountSum::add(QStringView text) {
    const double value = leadingNumber(text);
    m_approximate += value;
    if (value == 0.0 || !m_exact) {
        return;
    }
    if (std::fabs(value) >= kExactLimit) {
        m_exact = false;
        return;
    }
    // The shown digits, in plain decimal form: an optional sign, digits, maybe a point. Whole
    // numbers below 10^15 are shown (and held by a double) with every digit.
    const QString digits = std::fabs(value) < kWholeLimit && std::trunc(value) == value
                               ? QString::number(static_cast<qint64>(value))
                               : plainAmountText(value);
    Units whole = 0;
    Units fraction = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    bool roundUp = false;
    for (const QChar c : digits) {
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c.isDigit()) {
            const int digit = c.digitValue();
            if (!afterPoint) {
                whole = whole * 10 + digit;
            } else if (fractionDigits < kDecimals) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            } else if (fractionDigits == kDecimals) {
                // Below 10^-10: rounded half away from zero into the last unit.
                roundUp = digit >= 5;
                ++fractionDigits;
            }
        }
    }
    for (int i = std::min(fractionDigits, kDecimals); i < kDecimals; ++i) {
        fraction *= 10;
    }
    Units scale = 1;
    for (int i = 0; i < kDecimals; ++i) {
        scale *= 10;
    }
    const Units units = whole * scale + fraction + (roundUp ? 1 : 0);
    m_units += value < 0 ? -units : units;
}

QString ExactAmountSum::text() const {
    if (!m_exact) {
        return listAmountText(m_approximate);
    }
    // The exact decimal, then the list's format of it (which keeps its digits up to 13
    // significant ones).
    Units magnitude = m_units < 0 ? -m_units : m_units;
    QString digits;
    while (magnitude > 0 || digits.size() <= kDecimals) {
        digits.prepend(QChar(u'0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    digits.insert(digits.size() - kDecimals, QLatin1Char('.'));
    if (m_units < 0) {
        digits.prepend(QLatin1Char('-'));
    }
    return listAmountText(digits.toDouble());
}
