#include "core/loans/LoanRows.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "core/loans/LoanQuery.h"
#include "core/loans/LoanSort.h"
#include "core/text/TextFormats.h"
#include "core/text/Utf8Decoder.h"

namespace {

// The years whose dates the list writes with four digits and reads back the same way.
constexpr int kFirstFourDigitYear = 1000;
// The amount texts of the list have at least 13 significant digits: a value this far from a
// whole number (relative to its size) keeps its whole part when written out; and below this size
// every whole number is written exactly.
constexpr double kAmountTextPrecision = 1e-12;
constexpr double kExactWholeAmounts = 1e12;

int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The Julian day of a loan time that starts with a plain date "YYYY-MM-DD" of a four-digit year;
// the date cell of such a time is that date whatever follows it. kNoDay for any other text.
constexpr qint64 kNoDay = -1;
qint64 plainDay(std::string_view time) {
    constexpr size_t kDateLength = 10;
    if (time.size() < kDateLength || time[4] != '-' || time[7] != '-') {
        return kNoDay;
    }
    int parts[3] = {0, 0, 0};
    const std::pair<size_t, size_t> spans[3] = {{0, 4}, {5, 7}, {8, 10}};
    for (int p = 0; p < 3; ++p) {
        for (size_t i = spans[p].first; i < spans[p].second; ++i) {
            const int d = digit(time[i]);
            if (d < 0) {
                return kNoDay;
            }
            parts[p] = parts[p] * 10 + d;
        }
    }
    if (parts[0] < kFirstFourDigitYear || !QDate::isValid(parts[0], parts[1], parts[2])) {
        return kNoDay;
    }
    return QDate(parts[0], parts[1], parts[2]).toJulianDay();
}

// The key of an amount cell, the amount's text read back and truncated, without writing the text
// where the amount is far enough from a whole number that its text keeps the whole part.
double amountKey(int column, double amount) {
    const double whole = std::trunc(amount);
    const double magnitude = std::fabs(amount);
    if (std::isfinite(amount) && magnitude < kExactWholeAmounts) {
        const double toNearest = std::fabs(amount - std::nearbyint(amount));
        if (amount == whole || toNearest > magnitude * kAmountTextPrecision) {
            return whole;
        }
    }
    return LoanSort::key(column, listAmountText(amount));
}

// A key as an unsigned number that orders as the key does (reversed when descending): the sign
// bit flipped for positive keys, every bit for negative ones; both zeros are one key.
quint64 orderedBits(double key, bool descending) {
    constexpr quint64 kSignBit = quint64(1) << 63;
    const auto bits = std::bit_cast<quint64>(key == 0 ? 0.0 : key);
    const quint64 ordered = (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
    return descending ? ~ordered : ordered;
}

// "YYYY-MM-DD" of a day of a four-digit year, as dateText writes it.
QString plainDateText(qint64 julianDay) {
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
    const char16_t text[] = {char16_t(u'0' + year / 1000),
                             char16_t(u'0' + year / 100 % 10),
                             char16_t(u'0' + year / 10 % 10),
                             char16_t(u'0' + year % 10),
                             u'-',
                             char16_t(u'0' + month / 10),
                             char16_t(u'0' + month % 10),
                             u'-',
                             char16_t(u'0' + day / 10),
                             char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), std::size(text));
}

}  // namespace

void LoanRows::clear() {
    m_entries.clear();
    m_shown.clear();
    m_text.clear();
}

void LoanRows::append(const LoanFields& loan, int number) {
    Entry entry;
    entry.id = loan.id;
    entry.amount = loan.amount;
    entry.outstanding = loan.outstanding;
    entry.number = number;
    const qint64 day = plainDay(loan.time);
    std::string dateCell;
    if (day != kNoDay) {
        entry.day = static_cast<qint32>(day);
    } else {
        dateCell = LoanQuery::dateCell(textCell(loan.time)).toStdString();
    }
    const std::string_view texts[TextCount] = {loan.name, dateCell,     loan.order,
                                               loan.kind, loan.account, loan.remark};
    appendTexts(entry, texts);
    m_shown.push_back(static_cast<quint32>(m_entries.size()));
    m_entries.push_back(entry);
}

void LoanRows::replace(int row, const LoanRows& other, int from) {
    if (row < 0 || row >= size() || from < 0 || from >= other.size()) {
        return;
    }
    const Entry& source = other.m_entries[static_cast<size_t>(from)];
    Entry entry = source;
    Entry& shown = m_entries[m_shown[static_cast<size_t>(row)]];
    entry.number = shown.number;
    std::string copies[TextCount];
    std::string_view texts[TextCount];
    for (int t = 0; t < TextCount; ++t) {
        // Copied first: other may be these rows themselves.
        copies[t] = std::string(other.text(source, static_cast<Text>(t)));
        texts[t] = copies[t];
    }
    appendTexts(entry, texts);
    shown = entry;
}

void LoanRows::appendTexts(Entry& entry, const std::string_view (&texts)[TextCount]) {
    entry.textStart = static_cast<qint64>(m_text.size());
    quint32 end = 0;
    for (int t = 0; t < TextCount; ++t) {
        m_text.append(texts[t]);
        end += static_cast<quint32>(texts[t].size());
        entry.textEnd[t] = end;
    }
}

std::string_view LoanRows::text(const Entry& entry, Text which) const {
    const quint32 begin = which == 0 ? 0 : entry.textEnd[which - 1];
    return std::string_view(m_text).substr(static_cast<size_t>(entry.textStart) + begin,
                                           entry.textEnd[which] - begin);
}

QString LoanRows::textCell(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

qint64 LoanRows::id(int row) const {
    return row >= 0 && row < size() ? entryAt(row).id : 0;
}

QString LoanRows::cell(int row, int column) const {
    if (row < 0 || row >= size()) {
        return QString();
    }
    const Entry& entry = entryAt(row);
    switch (column) {
        case LoanIdColumn:
            return QString::number(entry.id);
        case LoanNumberColumn:
            return entry.number > 0 ? QString::number(entry.number) : QString();
        case LoanNameColumn:
            return textCell(text(entry, NameText));
        case LoanDateColumn:
            return entry.day != kDateIsText ? plainDateText(entry.day)
                                            : textCell(text(entry, DateText));
        case LoanOrderColumn:
            return textCell(text(entry, OrderText));
        case LoanKindColumn:
            return textCell(text(entry, KindText));
        case LoanAmountColumn:
            return listAmountText(entry.amount);
        case LoanOutstandingColumn:
            return listAmountText(entry.outstanding);
        case LoanAccountColumn:
            return textCell(text(entry, AccountText));
        case LoanRemarkColumn:
            return textCell(text(entry, RemarkText));
        default:
            return QString();
    }
}

std::vector<double> LoanRows::sortKeys(int column) const {
    const std::vector<double> byEntry = entryKeys(column);
    std::vector<double> keys;
    keys.reserve(m_shown.size());
    for (const quint32 entry : m_shown) {
        keys.push_back(byEntry[entry]);
    }
    return keys;
}

std::vector<int> LoanRows::sort(int column, bool descending) {
    const std::vector<double> byEntry = entryKeys(column);
    // Each row's key as an unsigned number in the order of the sort (descending ones inverted),
    // then a stable radix sort on it, a byte at a time from the lowest: linear in the rows, and
    // a byte that every key shares costs one pass of counting.
    struct Keyed {
        quint64 key;
        quint32 entry;
        quint32 row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_shown.size());
    for (size_t row = 0; row < m_shown.size(); ++row) {
        keyed.push_back({orderedBits(byEntry[m_shown[row]], descending), m_shown[row],
                         static_cast<quint32>(row)});
    }
    constexpr int kByteValues = 256;
    constexpr int kBitsPerByte = 8;
    std::vector<Keyed> spare(keyed.size());
    for (int shift = 0; shift < 64; shift += kBitsPerByte) {
        std::array<size_t, kByteValues> starts{};
        for (const Keyed& k : keyed) {
            ++starts[(k.key >> shift) & 0xFF];
        }
        if (std::find(starts.begin(), starts.end(), keyed.size()) != starts.end()) {
            continue;  // every key has this byte
        }
        size_t start = 0;
        for (size_t& count : starts) {
            start += std::exchange(count, start);
        }
        for (const Keyed& k : keyed) {
            spare[starts[(k.key >> shift) & 0xFF]++] = k;
        }
        keyed.swap(spare);
    }
    std::vector<int> newRowOf(keyed.size());
    for (size_t at = 0; at < keyed.size(); ++at) {
        m_shown[at] = keyed[at].entry;
        newRowOf[keyed[at].row] = static_cast<int>(at);
    }
    return newRowOf;
}

std::vector<double> LoanRows::entryKeys(int column) const {
    std::vector<double> keys;
    keys.reserve(m_entries.size());
    // Text columns sort by the first byte of the text in GB18030, which depends only on its
    // first character: worked out once for each first character of the column.
    std::unordered_map<char32_t, double> firstByteKeys;
    const auto textKey = [&](std::string_view utf8) {
        if (utf8.empty()) {
            return 0.0;
        }
        const auto lead = static_cast<unsigned char>(utf8[0]);
        if (lead < 0x80) {
            return static_cast<double>(lead);  // ASCII is itself in GB18030
        }
        const Utf8Decoder::Character first = Utf8Decoder::firstCharacter(utf8);
        if (first.length == 0) {
            return LoanSort::key(column, textCell(utf8));
        }
        const auto found = firstByteKeys.find(first.code);
        if (found != firstByteKeys.end()) {
            return found->second;
        }
        const double key =
            LoanSort::key(column, textCell(utf8.substr(0, static_cast<size_t>(first.length))));
        firstByteKeys.emplace(first.code, key);
        return key;
    };
    constexpr double kSecondsPerDay = 86400.0;
    for (const Entry& entry : m_entries) {
        double key = 0;
        switch (column) {
            case LoanIdColumn: {
                char digits[24];
                const auto written = std::to_chars(digits, digits + sizeof digits, entry.id);
                key = static_cast<unsigned char>(written.ptr > digits ? digits[0] : 0);
                break;
            }
            case LoanNumberColumn:
                key = entry.number;
                break;
            case LoanDateColumn:
                // A plain date sorts by its first second.
                key = entry.day != kDateIsText
                          ? static_cast<double>(entry.day) * kSecondsPerDay
                          : LoanSort::key(column, textCell(text(entry, DateText)));
                break;
            case LoanAmountColumn:
                key = amountKey(column, entry.amount);
                break;
            case LoanOutstandingColumn:
                key = amountKey(column, entry.outstanding);
                break;
            case LoanNameColumn:
                key = textKey(text(entry, NameText));
                break;
            case LoanOrderColumn:
                key = textKey(text(entry, OrderText));
                break;
            case LoanKindColumn:
                key = textKey(text(entry, KindText));
                break;
            case LoanAccountColumn:
                key = textKey(text(entry, AccountText));
                break;
            case LoanRemarkColumn:
                key = textKey(text(entry, RemarkText));
                break;
            default:
                break;
        }
        keys.push_back(key);
    }
    return keys;
}
