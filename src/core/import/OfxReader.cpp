/*
 * Scans OFX text once from tag to tag and turns its transactions into bill rows. Inside a
 * transaction each non-empty value is collected under its tag, and when the transaction ends the
 * collected values become one row with a positive amount and a separate direction. Outside one,
 * the scan picks up the account and the first error the bank reports. Row length, row count and
 * estimated memory are checked along the way, and exceeding a limit gives a result with an error
 * and no rows. A bad date or amount marks just its own row unreadable.
 */
#include "core/import/OfxReader.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>

#include "core/import/BillAmount.h"
#include "core/import/BillDates.h"
#include "core/import/BillLimits.h"
#include "core/import/BillText.h"

namespace OfxReader {

namespace {

// Also the most raw text kept for a last transaction that is never closed.
constexpr int kSniffChars = 4096;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
// UTC+14 is the furthest offset in use; anything beyond it makes the whole time invalid.
constexpr int kMaxOffsetHours = 14;

QString unescape(QString text) {
    if (!text.contains(u'&')) {
        return text;
    }
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // The ampersand is decoded last so that nothing is decoded twice: "&amp;lt;" becomes the
    // literal text "&lt;", where decoding it first would end in "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Clears ok on a non-digit or when the text ends too early, and never sets it to true. The caller
// starts with true and can test several calls at once; the 0 returned on failure means nothing by
// itself.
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
    if (!ok || !std::isfinite(hours) || std::fabs(hours) > kMaxOffsetHours) {
        return std::nullopt;
    }
    // Truncating toward zero leaves both parts with the sign: "-3.30" gives -3 and -30, so -10800
    // - 1800 = -12600 seconds. The minutes are rounded because a fraction such as 0.30 is not
    // exact in binary.
    const double whole = std::trunc(hours);
    // "5.30" is five and a half hours written as hours.minutes.
    const double minutes = std::round((hours - whole) * 100);
    return static_cast<int>(whole) * kSecondsPerHour +
           static_cast<int>(minutes) * kSecondsPerMinute;
}

// The text of the element whose tag ends at from, up to the next tag: entities decoded, or the
// literal text of a <![CDATA[…]]> section; from moves past a section.
QString valueAt(QStringView text, qsizetype& from) {
    static const QLatin1String cdataStart("<![CDATA[");
    qsizetype start = from;
    while (start < text.size() && text[start].isSpace()) {
        ++start;
    }
    if (text.mid(start).startsWith(cdataStart)) {
        const qsizetype begin = start + cdataStart.size();
        qsizetype end = text.indexOf(QLatin1String("]]>"), begin);
        // A section without its end takes the rest of the text, and the step past "]]>" below is
        // capped at the text's size.
        if (end < 0) {
            end = text.size();
        }
        from = std::min(text.size(), end + 3);
        return text.mid(begin, end - begin).trimmed().toString();
    }
    // For plain text, from stays put: the caller's next search for "<" finds the following tag
    // itself.
    const qsizetype next = text.indexOf(u'<', from);
    return unescape(text.mid(from, (next < 0 ? text.size() : next) - from).trimmed().toString());
}

// What a statement that carries only the bank's error says: the bank's message, else what the
// OFX codes met most often stand for.
QString bankErrorText(const QString& code, const QString& message) {
    QString meaning = message;
    if (meaning.isEmpty()) {
        static const QHash<QString, QString> known{
            {QStringLiteral("2000"), QStringLiteral("一般错误")},
            {QStringLiteral("2003"), QStringLiteral("找不到该账户")},
            {QStringLiteral("15500"), QStringLiteral("用户名或密码错误")},
            {QStringLiteral("15502"), QStringLiteral("密码已被锁定")},
        };
        meaning = known.value(code, QStringLiteral("未说明原因"));
    }
    return QStringLiteral("银行返回错误，对账单中没有交易记录（代码%1）：%2").arg(code, meaning);
}

}  // namespace

QDateTime parseDate(QStringView text);

namespace {

// One transaction while it is being scanned: values under upper-case tag names, the line of its
// opening tag, and the raw text, which is filled in when it ends.
struct Transaction {
    QHash<QString, QString> fields;
    int line = 0;
    QString raw;
};

BillRow rowOf(const Transaction& transaction) {
    const QHash<QString, QString>& f = transaction.fields;
    BillRow row;
    row.lineNumber = transaction.line;
    row.rawLine = transaction.raw;
    // Empty values are not stored by the scan, so a NAME without text also falls back to PAYEE.
    row.counterparty = f.value(QStringLiteral("NAME"), f.value(QStringLiteral("PAYEE")));
    row.item = f.value(QStringLiteral("MEMO"));
    row.category = f.value(QStringLiteral("TRNTYPE"));
    row.transactionId = f.value(QStringLiteral("FITID"));
    row.time = parseDate(f.value(QStringLiteral("DTPOSTED")));
    const QString amountText = f.value(QStringLiteral("TRNAMT"));
    const std::optional<double> amount = BillAmount::read(amountText);
    // The date is checked first, so a row with both parts bad reports the date. An unreadable row
    // gets neither amount nor direction.
    if (!row.time.isValid()) {
        row.readable = false;
        row.problem = QStringLiteral("交易时间无法识别：") +
                      BillText::excerpt(f.value(QStringLiteral("DTPOSTED")));
    } else if (!amount) {
        row.readable = false;
        row.problem = QStringLiteral("金额无法识别：") + BillText::excerpt(amountText);
    } else {
        // The sign moves into the direction: "-12.50" becomes 12.5 as an expense, and zero counts
        // as income.
        row.amount = std::fabs(*amount);
        row.direction = *amount < 0 ? BillDirection::Expense : BillDirection::Income;
    }
    return row;
}

// Starts from a fresh result, so rows read before the refusal are not handed out.
BillReadResult refusal(const QString& reason) {
    BillReadResult result;
    result.ok = false;
    result.error = reason;
    return result;
}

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
    // Eight digits return before the zone is looked at, so even an unreadable zone does no harm
    // here. Nine to eleven characters are a cut-off time and invalid.
    if (stamp.size() < 12) {
        // A date alone: that day, whatever zone is named.
        return stamp.size() == 8 ? BillDates::wallClock(date, QTime(0, 0)) : QDateTime();
    }
    const int hour = digitsAt(stamp, 8, 2, &ok);
    const int minute = digitsAt(stamp, 10, 2, &ok);
    // With 12 or 13 characters the seconds are 0; whatever follows the 14th, such as ".000", is
    // ignored.
    const int second = stamp.size() >= 14 ? digitsAt(stamp, 12, 2, &ok) : 0;
    const QTime time(hour, minute, second);
    if (!ok || !time.isValid()) {
        return QDateTime();
    }
    int offset = 0;
    if (bracket >= 0) {
        const qsizetype close = text.indexOf(u']', bracket);
        const std::optional<int> seconds =
            offsetSeconds(text.mid(bracket + 1, close < 0 ? -1 : close - bracket - 1));
        if (!seconds) {
            return QDateTime();
        }
        offset = *seconds;
    }
    // The day can change here: "20240131200000[-5:EST]" is 01:00 GMT on 1 February, and 09:00 that
    // day on a computer set to UTC+8.
    const QDateTime local = QDateTime(date, time, QTimeZone(offset)).toLocalTime();
    return BillDates::wallClock(local.date(), local.time());
}

BillReadResult read(QStringView text) {
    BillReadResult result;
    result.source = BillSource::Ofx;
    result.formatName = QStringLiteral("OFX对账单");
    // Each transaction becomes a row as soon as it ends; its tags are not kept.
    Transaction current;
    bool open = false;
    qsizetype transactionStart = 0;
    // The memory the rows take, estimated as a table's are (TableRows): the text is held too.
    const qint64 allowed = BillLimits::memoryAllowed(text.size());
    qint64 memory = text.size() * 2;
    // Ends the open transaction at end and appends its row, or returns false, appending nothing,
    // when it is too long. Callers must test open first and turn false into a refusal.
    const auto finish = [&](qsizetype end) {
        if (end - transactionStart > BillLimits::kMaxRowChars) {
            return false;
        }
        current.raw = text.mid(transactionStart, end - transactionStart).toString().simplified();
        memory += BillLimits::kRowBytes + current.raw.size() * 4;
        result.rows.append(rowOf(current));
        current = Transaction();
        open = false;
        return true;
    };
    const QString rowTooLong =
        QStringLiteral("账单中有一行超过%1个字符").arg(BillLimits::kMaxRowChars);
    QString errorCode;
    QString errorMessage;
    bool messageWanted = false;
    int line = 1;
    qsizetype lastLineCount = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        const qsizetype openAt = text.indexOf(u'<', i);
        if (openAt < 0) {
            break;
        }
        // Counts just the line breaks since the previous tag, so the whole text is counted once
        // rather than again for each tag.
        line += static_cast<int>(text.mid(lastLineCount, openAt - lastLineCount).count(u'\n'));
        lastLineCount = openAt;
        const qsizetype close = text.indexOf(u'>', openAt);
        if (close < 0) {
            break;
        }
        const QString tag = text.mid(openAt + 1, close - openAt - 1).trimmed().toString().toUpper();
        i = close + 1;
        // Checked at each tag, so a transaction that is never closed is refused before it goes on
        // collecting fields through a long file.
        if (open && i - transactionStart > BillLimits::kMaxRowChars) {
            return refusal(rowTooLong);
        }
        if (tag == QLatin1String("STMTTRN")) {
            // A transaction left open ends where the next one starts.
            if (open && !finish(openAt)) {
                return refusal(rowTooLong);
            }
            // Tested when a transaction starts, with the rows finished so far; the last row's own
            // cost is therefore not tested.
            if (memory > allowed) {
                return refusal(QStringLiteral("账单内容过多，超出可读取的范围"));
            }
            if (result.rows.size() >= BillLimits::kMaxRows) {
                return refusal(QStringLiteral("账单超过%1笔交易").arg(BillLimits::kMaxRows));
            }
            open = true;
            current.line = line;
            transactionStart = openAt;
            continue;
        }
        if (tag == QLatin1String("/STMTTRN")) {
            if (open && !finish(i)) {
                return refusal(rowTooLong);
            }
            continue;
        }
        if (tag.isEmpty() || tag.startsWith(u'/') || tag.startsWith(u'?') || tag.startsWith(u'!')) {
            continue;
        }
        const QString value = valueAt(text, i);
        // A tag followed directly by another tag is a container or an empty leaf, and there is
        // nothing to store.
        if (value.isEmpty()) {
            continue;
        }
        if (open) {
            // Nested elements land here too, so an ACCTID inside a transaction is not mistaken for
            // the statement's account. A repeated tag keeps its last value.
            current.fields.insert(tag, value);
        } else if (tag == QLatin1String("ACCTID") && result.account.isEmpty()) {
            result.account = value;
        } else if (tag == QLatin1String("CODE")) {
            // A STATUS block: its CODE, SEVERITY and MESSAGE; the first code that is not 0 is the
            // bank's error.
            messageWanted = errorCode.isEmpty() && value != QLatin1String("0");
            // A later CODE, 0 or not, switches messageWanted off again, so the message kept is one
            // that follows the first error code before another CODE appears.
            if (messageWanted) {
                errorCode = value;
            }
        } else if (tag == QLatin1String("MESSAGE") && messageWanted) {
            errorMessage = value;
            messageWanted = false;
        }
    }
    if (open) {
        // Nothing marks where this transaction ends, so its raw text is cut at 4096 characters;
        // the fields already collected are all used.
        const qsizetype end = std::min(size, transactionStart + kSniffChars);
        if (!finish(end)) {
            return refusal(rowTooLong);
        }
    }
    // An error code counts only when there are no rows; with rows, the statement is returned as
    // read. No rows and no error is still a successful, empty result.
    if (result.rows.isEmpty() && !errorCode.isEmpty()) {
        BillReadResult refused = refusal(bankErrorText(errorCode, errorMessage));
        refused.errorFromBill = true;
        return refused;
    }
    result.ok = true;
    return result;
}

}  // namespace OfxReader
