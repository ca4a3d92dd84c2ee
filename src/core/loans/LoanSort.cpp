/*
 * Turns a cell's text into a number to sort by and keeps the direction switch that column clicks
 * share. LoanRows calls key where it can't take the number from its stored values, so its
 * shortcuts must keep giving the same results.
 */
#include "core/loans/LoanSort.h"

#include <QDate>

#include <cmath>
#include <limits>

#include "core/loans/LoanQuery.h"
#include "core/text/Gb18030.h"
#include "core/text/TextFormats.h"

LoanSort& LoanSort::program() {
    static LoanSort sort;
    return sort;
}

bool LoanSort::takeDirection() {
    const bool descending = m_descending;
    m_descending = !m_descending;
    return descending;
}

double LoanSort::key(int column, const QString& cell) {
    switch (column) {
        case LoanNumberColumn:
        case LoanAmountColumn:
        case LoanOutstandingColumn:
            return std::trunc(amountValue(cell));
        case LoanDateColumn: {
            // Seconds counted from a fixed day, so no time zone or clock change enters the key.
            QDateTime time = parseDateTimeText(cell);
            if (!time.isValid()) {
                const QDate date = QDate::fromString(cell, QStringLiteral("yyyy-MM-dd"));
                if (!date.isValid()) {
                    // Lower than the key of any real date, so these rows come last when
                    // descending.
                    return std::numeric_limits<double>::lowest();
                }
                time = QDateTime(date, QTime(0, 0));
            }
            // Integer division drops the milliseconds: 2000-01-01 00:00:10 gives 2451545 * 86400 +
            // 10 = 211813488010.
            return static_cast<double>(time.date().toJulianDay()) * 86400.0 +
                   time.time().msecsSinceStartOfDay() / 1000;
        }
        default: {
            const QByteArray bytes = toGb18030(cell);
            return bytes.isEmpty() ? 0.0 : static_cast<double>(static_cast<quint8>(bytes.at(0)));
        }
    }
}
