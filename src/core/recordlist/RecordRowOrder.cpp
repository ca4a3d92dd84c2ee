#include "core/recordlist/RecordRowOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/recordlist/RecordListModel.h"

namespace {

using ValueClass = Statement::ValueClass;
using AmountKind = PackedRecord::AmountKind;

// UTF-16 code units put in code point order: surrogates (U+D800..U+DFFF, the halves of the code
// points above U+FFFF) move above U+E000..U+FFFF.
char16_t codePointOrder(char16_t unit) {
    if (unit < 0xD800) {
        return unit;
    }
    return static_cast<char16_t>(unit >= 0xE000 ? unit - 0x800 : unit + 0x2000);
}

// Numbers keep their order as unsigned integers of this form; -0.0 is 0.0, as SQLite compares.
quint64 numberKey(double value) {
    const auto bits = std::bit_cast<quint64>(value == 0.0 ? 0.0 : value);
    constexpr quint64 sign = quint64{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

// Keys of an amount column: NULL 0; numbers numberKey() (from 0x000F… to 0xFFF0… at most);
// texts and BLOBs above every number.
constexpr quint64 kEmptyTextKey = 0xFFF0000000000001ULL;
constexpr quint64 kFirstOddTextKey = kEmptyTextKey + 1;

// Keys of texts ranked among the distinct values of a column: NULL 0, then the ranks.
constexpr quint64 kNullKey = 0;

// A row's key and its storage position, 12 bytes: the sort's memory is most of what a sort
// of a million rows costs beyond the list itself.
#pragma pack(push, 4)
struct SortKey {
    quint64 key;
    quint32 position;
};
#pragma pack(pop)
static_assert(sizeof(SortKey) == 12);

// Receives the key of stored row i.
using KeySink = std::function<void(size_t i, quint64 key)>;

struct ViewHash {
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
};

// A value as SQLite holds it, for the rare columns that are ranked by comparing values.
struct Value {
    ValueClass valueClass = ValueClass::Null;
    double number = 0;
    std::u16string text;
};

std::strong_ordering compareValues(const Value& a, const Value& b) {
    if (a.valueClass != b.valueClass) {
        return a.valueClass <=> b.valueClass;
    }
    switch (a.valueClass) {
        case ValueClass::Null:
            return std::strong_ordering::equal;
        case ValueClass::Number:
            return numberKey(a.number) <=> numberKey(b.number);
        default:
            return RecordRowOrder::compareTexts(a.text, b.text);
    }
}

// Ranks values: keys[i] gets 1 + the rank of values[i] among the distinct values (equal values
// share a rank). The few texts of a column that need it, or every row when they must.
std::vector<quint64> rankValues(const std::vector<Value>& values) {
    std::vector<quint32> byValue(values.size());
    for (size_t i = 0; i < byValue.size(); ++i) {
        byValue[i] = static_cast<quint32>(i);
    }
    std::sort(byValue.begin(), byValue.end(),
              [&values](quint32 a, quint32 b) { return compareValues(values[a], values[b]) < 0; });
    std::vector<quint64> keys(values.size());
    quint64 rank = 0;
    for (size_t i = 0; i < byValue.size(); ++i) {
        if (i == 0 || compareValues(values[byValue[i - 1]], values[byValue[i]]) != 0) {
            ++rank;
        }
        keys[byValue[i]] = rank;
    }
    return keys;
}

// The value of an amount stored as a text other than '' or as a BLOB.
using OddAmountReader = std::function<Value(qint64 id, bool income)>;

class KeyMaker {
public:
    KeyMaker(const PackedRecordStore& rows, const QVector<QString>& strings,
             const std::vector<bool>& blobs)
        : m_rows(rows), m_strings(strings), m_blobs(blobs) {}

    // Gives set() the key of every stored row i by the column's field.
    void fill(int column, const KeySink& set, const OddAmountReader& odd) const {
        switch (column) {
            case RecordListModel::NumberColumn:
                for (size_t i = 0; i < m_rows.size(); ++i) {
                    set(i, static_cast<quint64>(m_rows[i].id) ^ (quint64{1} << 63));
                }
                break;
            case RecordListModel::TimeColumn:
                timeKeys(set);
                break;
            case RecordListModel::CategoryColumn:
                stringKeys(&PackedRecord::category, set);
                break;
            case RecordListModel::AccountColumn:
                stringKeys(&PackedRecord::account, set);
                break;
            case RecordListModel::HandlerColumn:
                stringKeys(&PackedRecord::handler, set);
                break;
            case RecordListModel::IncomeColumn:
            case RecordListModel::ExpenseColumn:
                amountKeys(column == RecordListModel::IncomeColumn, set, odd);
                break;
            case RecordListModel::RemarkColumn:
                remarkKeys(set);
                break;
            default:
                break;
        }
    }

    // Packed times are texts of one pattern: their numbers order as the texts do. Only when
    // some time is NULL-free but not of the pattern are the times ranked as values.
    void timeKeys(const KeySink& set) const {
        bool allPacked = true;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const PackedRecord& row = m_rows[i];
            if (row.timeClass() == ValueClass::Null) {
                set(i, kNullKey);
            } else if (row.timeClass() == ValueClass::Text && !row.oddTime()) {
                set(i, static_cast<quint64>(row.timeValue()) + 1);
            } else {
                allPacked = false;
                break;
            }
        }
        if (allPacked) {
            return;
        }
        std::vector<Value> values(m_rows.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const PackedRecord& row = m_rows[i];
            Value& v = values[i];
            v.valueClass = row.timeClass();
            if (v.valueClass == ValueClass::Null) {
                continue;
            }
            if (!row.oddTime()) {
                v.text = unpackTime(row.timeValue()).toStdU16String();
            } else {
                v.text = std::u16string(m_rows.timeText(i));
            }
            if (v.valueClass == ValueClass::Number) {
                v.number = QString::fromStdU16String(v.text).toDouble();
            }
        }
        const std::vector<quint64> ranks = rankValues(values);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            set(i, ranks[i]);
        }
    }

    void stringKeys(quint32 PackedRecord::*field, const KeySink& set) const {
        // Rank the string table once: NULL first, texts in code point order, BLOBs last.
        std::vector<Value> values(static_cast<size_t>(m_strings.size()));
        for (size_t n = 0; n < values.size(); ++n) {
            Value& v = values[n];
            if (n == RecordListModel::kNullString) {
                continue;
            }
            v.valueClass = n < m_blobs.size() && m_blobs[n] ? ValueClass::Blob : ValueClass::Text;
            v.text = m_strings[static_cast<qsizetype>(n)].toStdU16String();
        }
        const std::vector<quint64> rankOf = rankValues(values);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const quint32 number = m_rows[i].*field;
            set(i, number < rankOf.size() ? rankOf[number] : 0);
        }
    }

    void amountKeys(bool income, const KeySink& set, const OddAmountReader& read) const {
        std::vector<size_t> odd;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const PackedRecord& row = m_rows[i];
            switch (income ? row.incomeKind() : row.expenseKind()) {
                case AmountKind::Null:
                    set(i, kNullKey);
                    break;
                case AmountKind::Number:
                    set(i, numberKey(income ? row.income : row.expense));
                    break;
                case AmountKind::EmptyText:
                    set(i, kEmptyTextKey);
                    break;
                case AmountKind::Other:
                    odd.push_back(i);
                    break;
            }
        }
        if (!odd.empty()) {
            std::vector<Value> values(odd.size());
            for (size_t k = 0; k < odd.size(); ++k) {
                values[k] = read(m_rows[odd[k]].id, income);
            }
            const std::vector<quint64> ranks = rankValues(values);
            for (size_t k = 0; k < odd.size(); ++k) {
                set(odd[k], kFirstOddTextKey + ranks[k]);
            }
        }
    }

    // Remarks are ranked among their distinct values, found by hashing: most remarks repeat.
    void remarkKeys(const KeySink& set) const {
        std::unordered_map<std::u16string_view, quint32, ViewHash> distinct[2];  // texts, BLOBs
        std::vector<quint32> ids(m_rows.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            const ValueClass c = m_rows[i].remarkClass();
            if (c == ValueClass::Null) {
                continue;
            }
            auto& table = distinct[c == ValueClass::Blob ? 1 : 0];
            ids[i] = table.try_emplace(m_rows.remark(i), static_cast<quint32>(table.size()))
                         .first->second;
        }
        // The rank of each distinct value: texts first, then BLOBs.
        std::vector<quint64> rankOf[2];
        quint64 offset = 1;
        for (int t = 0; t < 2; ++t) {
            std::vector<std::u16string_view> texts(distinct[t].size());
            for (const auto& [text, id] : distinct[t]) {
                texts[id] = text;
            }
            std::vector<quint32> byText(texts.size());
            for (size_t k = 0; k < byText.size(); ++k) {
                byText[k] = static_cast<quint32>(k);
            }
            std::sort(byText.begin(), byText.end(), [&texts](quint32 a, quint32 b) {
                return RecordRowOrder::compareTexts(texts[a], texts[b]) < 0;
            });
            rankOf[t].resize(texts.size());
            for (size_t k = 0; k < byText.size(); ++k) {
                rankOf[t][byText[k]] = offset + k;
            }
            offset += texts.size();
        }
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const ValueClass c = m_rows[i].remarkClass();
            set(i,
                c == ValueClass::Null ? kNullKey : rankOf[c == ValueClass::Blob ? 1 : 0][ids[i]]);
        }
    }

private:
    const PackedRecordStore& m_rows;
    const QVector<QString>& m_strings;
    const std::vector<bool>& m_blobs;
};

}  // namespace

namespace RecordRowOrder {

std::strong_ordering compareTexts(std::u16string_view a, std::u16string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return codePointOrder(a[i]) <=> codePointOrder(b[i]);
        }
    }
    return a.size() <=> b.size();
}

std::vector<quint32> sorted(const RecordListModel& model, int column, bool ascending,
                            const std::vector<bool>& shown) {
    const PackedRecordStore& rows = model.m_rows;
    const KeyMaker maker(rows, model.m_strings, model.m_stringBlobs);
    const OddAmountReader odd = [&model](qint64 id, bool income) {
        const RecordListModel::OddAmounts amounts = model.m_oddAmounts.value(id);
        Value v;
        v.valueClass = income ? amounts.incomeClass : amounts.expenseClass;
        v.text = (income ? amounts.income : amounts.expense).toStdU16String();
        return v;
    };

    // The keys in the default order (time descending, then id descending); a stable sort by
    // the key alone then keeps that order among equal keys. Rows stored in the default order
    // are taken as they are; otherwise the default order is found by sorting once.
    std::vector<SortKey> keys(rows.size());
    if (model.m_defaultOrder) {
        maker.fill(
            column,
            [&keys](size_t i, quint64 key) {
                keys[i] = SortKey{key, static_cast<quint32>(i)};
            },
            odd);
    } else {
        std::vector<quint64> time(rows.size());
        maker.fill(
            RecordListModel::TimeColumn, [&time](size_t i, quint64 key) { time[i] = key; }, odd);
        std::vector<quint32> byDefault(rows.size());
        for (size_t i = 0; i < byDefault.size(); ++i) {
            byDefault[i] = static_cast<quint32>(i);
        }
        std::sort(byDefault.begin(), byDefault.end(), [&time, &rows](quint32 a, quint32 b) {
            return time[a] != time[b] ? time[a] > time[b] : rows[a].id > rows[b].id;
        });
        std::vector<quint64>& primary = time;
        maker.fill(
            column, [&primary](size_t i, quint64 key) { primary[i] = key; }, odd);
        for (size_t k = 0; k < keys.size(); ++k) {
            keys[k] = SortKey{primary[byDefault[k]], byDefault[k]};
        }
    }
    if (!ascending) {
        // Descending by the key, equal keys still in the default order.
        for (SortKey& k : keys) {
            k.key = ~k.key;
        }
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const SortKey& a, const SortKey& b) { return a.key < b.key; });

    std::vector<quint32> order;
    order.reserve(shown.empty()
                      ? keys.size()
                      : static_cast<size_t>(std::count(shown.begin(), shown.end(), true)));
    for (const SortKey& k : keys) {
        if (shown.empty() || shown[k.position]) {
            order.push_back(k.position);
        }
    }
    return order;
}

}  // namespace RecordRowOrder
