/*
 * Turns the text of an OFX statement into bill rows in two passes. The first, in read, goes from
 * one "<" to the next and gathers the leaf values of each STMTTRN along with the statement's
 * account. The second makes a BillRow of each gathered transaction, with parseDate for the time
 * and BillAmount for the sum. A value that cannot be read marks its own row, and the other rows
 * still come through.
 */
#include "core/import/OfxReader.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>

#include "core/import/BillAmount.h"
#include "core/import/BillDates.h"

namespace OfxReader {

namespace {

constexpr int kSniffChars = 4096;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int kMaxOffsetHours = 14;

// "&amp;" is replaced last, so "&amp;lt;" ends as the literal text "&lt;"; replaced first, it
// would be decoded a second time into "<".
QString unescape(QString text) {
    if (!text.contains(u'&')) {
        return text;
    }
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Clears ok and returns 0 on a non-digit or past the end of the text, but never sets ok to true. A
// caller can therefore chain several calls on one flag and test it once at the end.
int digitsAt(QStringView text, qsizetype from, qsizetype count, bool* ok) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9') {
            *ok = false;
            return 0;
        }
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

// The hours (and minutes) before ":" in "[-5:EST]" / "[+8]" / "[5.30:IST]"; nullopt when they
// cannot be read.
std::optional<int> offsetSeconds(QStringView zone) {
    const qsizetype colon = zone.indexOf(u':');
    QStringView number = (colon >= 0 ? zone.left(colon) : zone).trimmed();
    if (number.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double hours = number.toString().toDouble(&ok);
    // The finite test is needed beside the range test: a NaN compares false with the limit and
    // would pass as an offset.
    if (!ok || !std::isfinite(hours) || std::fabs(hours) > kMaxOffsetHours) {
        return std::nullopt;
    }
    // trunc leaves the sign on both parts: "-3.30" gives -3 and -30, so -10800 - 1800 = -12600
    // seconds.
    const double whole = std::trunc(hours);
    // "5.30" is five and a half hours written as hours.minutes.
    const double minutes = std::round((hours - whole) * 100);
    return static_cast<int>(whole) * kSecondsPerHour +
           static_cast<int>(minutes) * kSecondsPerMinute;
}

struct Transaction {
    QHash<QString, QString> fields;
    int line = 0;
    QString raw;
};

}  // namespace

bool looksLikeOfx(QStringView text) {
    const QStringView head = text.left(kSniffChars);
    return head.trimmed().startsWith(QLatin1String("OFXHEADER")) ||
           head.contains(QLatin1String("<OFX>"), Qt::CaseInsensitive);
}

QDateTime parseDate(QStringView text) {
    text = text.trimmed();
    bool ok = true;
    const int year = digitsAt(text, 0, 4, &ok);
    const int month = digitsAt(text, 4, 2, &ok);
    const int day = digitsAt(text, 6, 2, &ok);
    const QDate date(year, month, day);
    if (!ok || !date.isValid()) {
        return QDateTime();
    }
    const qsizetype bracket = text.indexOf(u'[');
    const QStringView stamp = bracket >= 0 ? text.left(bracket) : text;
    // Eight digits are a date, twelve or more also carry hours and minutes. Lengths between, such
    // as "2024013112", are refused.
    if (stamp.size() < 12) {
        // A date alone: that day, whatever zone is named.
        return stamp.size() == 8 ? BillDates::wallClock(date, QTime(0, 0)) : QDateTime();
    }
    const int hour = digitsAt(stamp, 8, 2, &ok);
    const int minute = digitsAt(stamp, 10, 2, &ok);
    const int second = stamp.size() >= 14 ? digitsAt(stamp, 12, 2, &ok) : 0;
    const QTime time(hour, minute, second);
    if (!ok || !time.isValid()) {
        return QDateTime();
    }
    int offset = 0;
    if (bracket >= 0) {
        const qsizetype close = text.indexOf(u']', bracket);
        // A bracket left open is read to the end of the text. An offset that cannot be read voids
        // the whole date, since taking it as GMT could move the row by hours.
        const std::optional<int> seconds =
            offsetSeconds(text.mid(bracket + 1, close < 0 ? -1 : close - bracket - 1));
        if (!seconds) {
            return QDateTime();
        }
        offset = *seconds;
    }
    // For "20240131120000[-5:EST]", noon at -18000 seconds is 17:00 GMT, which is 01:00 on 1
    // February on a computer at UTC+8. Unlike a date alone, a full time may change its day here.
    const QDateTime local = QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    return BillDates::wallClock(local.date(), local.time());
}

BillReadResult read(QStringView text) {
    BillReadResult result;
    result.source = BillSource::Ofx;
    result.formatName = QStringLiteral("OFX对账单");
    QList<Transaction> transactions;
    // Null while the scan is outside a transaction. It points into transactions, so an append may
    // invalidate it; the branch that appends takes the new address at once.
    Transaction* current = nullptr;
    int line = 1;
    qsizetype lastLineCount = 0;
    qsizetype i = 0;
    qsizetype transactionStart = 0;
    const qsizetype size = text.size();
    while (i < size) {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0) {
            break;
        }
        line += static_cast<int>(text.mid(lastLineCount, open - lastLineCount).count(u'\n'));
        lastLineCount = open;
        const qsizetype close = text.indexOf(u'>', open);
        if (close < 0) {
            break;
        }
        const QString tag = text.mid(open + 1, close - open - 1).trimmed().toString().toUpper();
        i = close + 1;
        if (tag == QLatin1String("STMTTRN")) {
            transactions.append(Transaction());
            current = &transactions.last();
            current->line = line;
            transactionStart = open;
            continue;
        }
        if (tag == QLatin1String("/STMTTRN")) {
            if (current != nullptr) {
                current->raw =
                    text.mid(transactionStart, i - transactionStart).toString().simplified();
            }
            current = nullptr;
            continue;
        }
        // Skipping closing tags is what lets the XML form take the same path as leaves that are
        // never closed.
        if (tag.isEmpty() || tag.startsWith(u'/') || tag.startsWith(u'?') || tag.startsWith(u'!')) {
            continue;
        }
        const qsizetype next = text.indexOf(u'<', i);
        const QString value =
            unescape(text.mid(i, (next < 0 ? size : next) - i).trimmed().toString());
        // A container has only white space before its first child, so it drops out here and does
        // not enter fields.
        if (value.isEmpty()) {
            continue;
        }
        // An ACCTID inside a transaction stays among its fields; the first one outside names the
        // statement's account.
        if (current != nullptr) {
            current->fields.insert(tag, value);
        } else if (tag == QLatin1String("ACCTID") && result.account.isEmpty()) {
            result.account = value;
        }
    }
    if (current != nullptr && current->raw.isEmpty()) {
        current->raw = text.mid(transactionStart).left(kSniffChars).toString().simplified();
    }
    for (const Transaction& transaction : transactions) {
        const QHash<QString, QString>& f = transaction.fields;
        BillRow row;
        row.lineNumber = transaction.line;
        row.rawLine = transaction.raw;
        row.counterparty = f.value(QStringLiteral("NAME"), f.value(QStringLiteral("PAYEE")));
        row.item = f.value(QStringLiteral("MEMO"));
        row.category = f.value(QStringLiteral("TRNTYPE"));
        row.transactionId = f.value(QStringLiteral("FITID"));
        row.time = parseDate(f.value(QStringLiteral("DTPOSTED")));
        const QString amountText = f.value(QStringLiteral("TRNAMT"));
        const std::optional<double> amount = BillAmount::read(amountText);
        if (!row.time.isValid()) {
            row.readable = false;
            row.problem =
                QStringLiteral("交易时间无法识别：") + f.value(QStringLiteral("DTPOSTED"));
        } else if (!amount) {
            row.readable = false;
            row.problem = QStringLiteral("金额无法识别：") + amountText;
        } else {
            // The sign moves into the direction: "-12.50" becomes 12.5 as Expense. A zero amount
            // counts as Income.
            row.amount = std::fabs(*amount);
            row.direction = *amount < 0 ? BillDirection::Expense : BillDirection::Income;
        }
        result.rows.append(std::move(row));
    }
    result.ok = true;
    return result;
}

}  // namespace OfxReader
