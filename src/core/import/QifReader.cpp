#include "core/import/QifReader.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/import/BillAmount.h"
#include "core/import/BillDates.h"
#include "core/import/BillLimits.h"
#include "core/import/BillText.h"

namespace QifReader {

namespace {

constexpr int kSniffChars = 4096;
// Two-digit years from here on are of the 1900s ("'99"), below it of the 2000s.
constexpr int kCenturyPivot = 70;
constexpr int kCentury = 100;
constexpr int kNineteenHundred = 1900;
constexpr int kTwoThousand = 2000;

// What a record read costs until its row is made: its texts, its date's parts, its place in
// the growing list.
constexpr qint64 kRecordBytes = 240;

// One part of a split transaction: S category (or [Account]), E memo, $ amount.
struct Split {
    QString category;
    QString memo;
    QString amount;
};

struct Record {
    QList<Split> splits;
    QString date;
    QString amount;
    QString payee;
    QString memo;
    QString category;
    QString number;
    QString raw;
    int line = 0;
};

// The three numbers of a date in the order of the file, not yet assigned to day, month or year.
// lengths keeps how many digits each had, which tells a full year from a short one.
struct DateParts {
    std::array<int, 3> numbers{};
    std::array<int, 3> lengths{};
    bool apostrophe = false;  // "12/31'24": the year after an apostrophe is of the 2000s
    bool valid = false;
};

DateParts splitDate(const QString& text) {
    static const QRegularExpression parts(QStringLiteral(
        "^\\s*(\\d{1,4})\\s*[/.\\-]\\s*(\\d{1,2})\\s*([/.\\-']|'\\s)\\s*(\\d{1,4})\\s*$"));
    DateParts result;
    const QRegularExpressionMatch match = parts.match(text);
    if (!match.hasMatch()) {
        return result;
    }
    for (int i = 0; i < 3; ++i) {
        const QString group = match.captured(i == 2 ? 4 : i + 1);
        result.numbers[i] = group.toInt();
        result.lengths[i] = static_cast<int>(group.size());
    }
    result.apostrophe = match.captured(3).contains(u'\'');
    result.valid = true;
    return result;
}

// A year of three or more digits stands as written. By the pivot 99 gives 1999 and 24 gives 2024;
// the apostrophe is tested first and overrides it.
int fullYear(int year, int length, bool apostrophe) {
    if (length > 2) {
        return year;
    }
    if (apostrophe) {
        return kTwoThousand + year;
    }
    return year >= kCenturyPivot ? kNineteenHundred + year : kTwoThousand + year;
}

// Returns an invalid date when the parts do not fit the order. A four-digit first number is a
// year, so it fits only "ymd", and "ymd" accepts nothing shorter there. 25/04/2024 fails "mdy"
// because QDate refuses month 25.
QDate dateIn(const DateParts& parts, const QString& order) {
    if (!parts.valid) {
        return QDate();
    }
    const auto& n = parts.numbers;
    const auto& l = parts.lengths;
    if (order == QLatin1String("ymd")) {
        return l[0] == 4 ? QDate(n[0], n[1], n[2]) : QDate();
    }
    if (l[0] == 4) {
        return QDate();
    }
    const int year = fullYear(n[2], l[2], parts.apostrophe);
    return order == QLatin1String("mdy") ? QDate(year, n[0], n[1]) : QDate(year, n[1], n[0]);
}

// With a decimal comma the points can only group thousands, and they must go before the comma
// becomes a point: "1.234,56" turns into "1234,56", then "1234.56". The reverse order would remove
// the decimal mark too.
QString normalisedAmount(QString text, bool commaDecimal) {
    text.remove(u' ');
    if (commaDecimal) {
        text.remove(u'.');
        text.replace(u',', u'.');
    }
    return text;
}

// A split transaction as one row per part, each of the transaction's date and payee, its own
// category (a part to "[Account]" is a transfer) and amount; what the parts leave of the total
// stays with the transaction's category. Parts whose amounts cannot be read leave the transaction
// whole.
void appendSplitRows(QList<BillRow>& rows, const BillRow& whole, const QList<Split>& splits,
                     double total, bool commaDecimal) {
    QList<double> amounts;
    double sum = 0;
    for (const Split& split : splits) {
        const std::optional<double> amount =
            BillAmount::read(normalisedAmount(split.amount, commaDecimal));
        if (!amount) {
            rows.append(whole);
            return;
        }
        amounts.append(*amount);
        sum += *amount;
    }
    constexpr double kCent = 0.005;
    const auto append = [&](double amount, const QString& category, const QString& memo) {
        BillRow part = whole;
        part.amount = std::fabs(amount);
        part.direction = amount < 0 ? BillDirection::Expense : BillDirection::Income;
        part.category = category;
        if (!memo.isEmpty()) {
            part.item = memo;
        }
        rows.append(std::move(part));
    };
    for (qsizetype i = 0; i < splits.size(); ++i) {
        append(amounts.at(i), splits.at(i).category, splits.at(i).memo);
    }
    if (std::fabs(total - sum) > kCent) {
        append(total - sum, whole.category, QString());
    }
}

}  // namespace

bool looksLikeQif(QStringView text) {
    const QStringView head = text.left(kSniffChars);
    static const QRegularExpression type(
        QStringLiteral("^\\s*!(Type|Account|Option)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return type.match(head).hasMatch();
}

BillReadResult read(QStringView text, const QString& dateOrder) {
    BillReadResult result;
    result.source = BillSource::Qif;
    result.formatName = QStringLiteral("QIF账单");

    const auto refused = [](const QString& reason) {
        BillReadResult refusal;
        refusal.error = reason;
        return refusal;
    };
    const QString rowTooLong =
        QStringLiteral("账单中有一行超过%1个字符").arg(BillLimits::kMaxRowChars);
    const qint64 allowed = BillLimits::memoryAllowed(text.size());
    qint64 memory = text.size() * 2;
    QList<Record> records;
    bool inTransactions = false;
    bool inAccount = false;
    Record record;
    bool recordOpen = false;
    int line = 0;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start <= size) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = size;
        }
        QStringView lineText = text.mid(start, end - start);
        start = end + 1;
        ++line;
        if (lineText.endsWith(u'\r')) {
            lineText.chop(1);
        }
        if (lineText.trimmed().isEmpty()) {
            if (end == size) {
                break;
            }
            continue;
        }
        const QChar code = lineText.at(0);
        const QString value = lineText.mid(1).trimmed().toString();
        if (code == u'!') {
            const QString header = value.toLower();
            inAccount = header.startsWith(QLatin1String("account"));
            inTransactions = false;
            if (header.startsWith(QLatin1String("type:"))) {
                const QString type = header.mid(5).trimmed();
                inTransactions = type == QLatin1String("bank") || type == QLatin1String("cash") ||
                                 type == QLatin1String("ccard") || type == QLatin1String("oth a") ||
                                 type == QLatin1String("oth l");
            }
            recordOpen = false;
            record = Record();
            continue;
        }
        if (inAccount) {
            if (code == u'N' && result.account.isEmpty()) {
                result.account = value;
            }
            continue;
        }
        if (!inTransactions) {
            continue;
        }
        if (!recordOpen) {
            record = Record();
            record.line = line;
            recordOpen = true;
        }
        if (code == u'^') {
            if (record.raw.isEmpty()) {
                recordOpen = false;  // a "^" that ends nothing (right after !Type:) is no record
                continue;
            }
            if (records.size() >= BillLimits::kMaxRows) {
                return refused(QStringLiteral("账单超过%1笔记录").arg(BillLimits::kMaxRows));
            }
            // The record is held until the whole file is read, and then its row.
            memory += BillLimits::kRowBytes + kRecordBytes + record.raw.size() * 4;
            if (memory > allowed) {
                return refused(QStringLiteral("账单内容过多，超出可读取的范围"));
            }
            record.raw.squeeze();
            records.append(std::move(record));
            recordOpen = false;
            continue;
        }
        // A record's date or amount given twice: the "^" that ends each record is missing, and
        // the records would run together into one.
        if (((code == u'D' && !record.date.isEmpty()) ||
             ((code == u'T' || code == u'U') && !record.amount.isEmpty() &&
              record.amount != value)) &&
            !value.isEmpty()) {
            return refused(QStringLiteral("QIF记录之间缺少结束符“^”（第%1行）").arg(line));
        }
        if (record.raw.size() + lineText.size() > BillLimits::kMaxRowChars) {
            return refused(rowTooLong);
        }
        if (!record.raw.isEmpty()) {
            record.raw += QStringLiteral(" | ");
        }
        record.raw += lineText.toString();
        switch (code.unicode()) {
            case u'D':
                record.date = value;
                break;
            case u'T':
            case u'U':
                record.amount = value;
                break;
            case u'P':
                record.payee = value;
                break;
            case u'M':
                record.memo = value;
                break;
            case u'L':
                record.category = value;
                break;
            case u'N':
                record.number = value;
                break;
            case u'S':
                record.splits.append(Split{value, QString(), QString()});
                break;
            case u'E':
            case u'$':
                // A memo or an amount before any S line starts a part of its own.
                if (record.splits.isEmpty() ||
                    !(code == u'E' ? record.splits.last().memo : record.splits.last().amount)
                         .isEmpty()) {
                    record.splits.append(Split());
                }
                (code == u'E' ? record.splits.last().memo : record.splits.last().amount) = value;
                break;
            default:
                break;  // cleared, address, percentages: the record's total and texts are enough
        }
    }
    if (recordOpen && (!record.date.isEmpty() || !record.amount.isEmpty())) {
        records.append(record);  // the last record without its "^"
    }

    // The date orders every date allows.
    QStringList orders{QStringLiteral("ymd"), QStringLiteral("mdy"), QStringLiteral("dmy")};
    QList<DateParts> dates;
    dates.reserve(records.size());
    for (const Record& r : records) {
        dates.append(splitDate(r.date));
        if (!dates.last().valid) {
            continue;
        }
        orders.removeIf(
            [&](const QString& order) { return !dateIn(dates.last(), order).isValid(); });
    }
    const QString order = orders.contains(dateOrder) ? dateOrder
                          : orders.isEmpty()         ? QStringLiteral("ymd")
                                                     : orders.first();
    // Orders that read every date as the same day (01/01, 05/05) leave nothing to ask.
    const bool sameEveryWay = std::all_of(dates.cbegin(), dates.cend(), [&](const DateParts& d) {
        const QDate first = dateIn(d, orders.value(0));
        return std::all_of(orders.cbegin(), orders.cend(),
                           [&](const QString& o) { return dateIn(d, o) == first; });
    });
    if (orders.size() > 1 && !sameEveryWay) {
        result.dateOrders = orders;
    }

    // The decimal mark: a comma the amounts end with one or two digits after, and no point doing
    // so.
    static const QRegularExpression commaEnd(QStringLiteral(",\\d{1,2}$"));
    static const QRegularExpression pointEnd(QStringLiteral("\\.\\d{1,2}$"));
    bool commaSeen = false;
    bool pointSeen = false;
    for (const Record& r : records) {
        const QString amount = r.amount.trimmed();
        commaSeen = commaSeen || commaEnd.match(amount).hasMatch();
        pointSeen = pointSeen || pointEnd.match(amount).hasMatch();
    }
    const bool commaDecimal = commaSeen && !pointSeen;

    // The records' texts move into the rows: the file's texts are held once.
    result.rows.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        QList<Split> splits = std::move(r.splits);
        BillRow row;
        row.lineNumber = r.line;
        row.rawLine = std::move(r.raw);
        row.counterparty = std::move(r.payee);
        row.item = std::move(r.memo);
        row.category = std::move(r.category);
        // N is a cheque number, no id of the transaction: it is kept as a remark.
        row.remark = std::move(r.number);
        const QDate date = dateIn(dates.at(i), order);
        const std::optional<double> amount =
            BillAmount::read(normalisedAmount(r.amount, commaDecimal));
        if (!date.isValid()) {
            row.readable = false;
            row.problem = QStringLiteral("交易时间无法识别：") + BillText::excerpt(r.date);
        } else if (!amount) {
            row.readable = false;
            row.problem = QStringLiteral("金额无法识别：") + BillText::excerpt(r.amount);
        } else {
            row.time = BillDates::wallClock(date, QTime(0, 0));
            row.amount = std::fabs(*amount);
            row.direction = *amount < 0 ? BillDirection::Expense : BillDirection::Income;
        }
        if (row.readable && !splits.isEmpty()) {
            appendSplitRows(result.rows, row, splits, *amount, commaDecimal);
            continue;
        }
        result.rows.append(std::move(row));
    }
    result.ok = true;
    return result;
}

}  // namespace QifReader
