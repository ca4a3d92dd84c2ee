/*
 * Packs the column values of a database row into one byte string and unpacks them again. An image
 * is a plain run of tagged values with no header, count or column names, so its meaning rests on
 * the column order in shape(). encode writes through encodeInto; values and texts both read
 * through readValues, which walks the bytes with one offset that each take function moves forward.
 * A change to how a value is written needs the matching change in takeValue.
 */
#include "core/history/RowImage.h"

#include <cmath>
#include <cstring>

namespace RowImage {

namespace {

// These numbers are written into the images, so changing one would make images already made read
// back wrongly.
enum Tag : char { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBlob = 4 };

// Numbers up to this magnitude that have no fraction are kept as integers: read back through
// the column's affinity they become what they were (an INTEGER, or a REAL of a REAL column).
constexpr double kIntegerRange = 9.2e18;

template <typename T>
void put(QByteArray& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool take(QByteArrayView in, qsizetype& at, T* value) {
    // Checked before the copy, so an image cut off in the middle of a number fails instead of
    // reading past its end.
    if (at < 0 || in.size() - at < static_cast<qsizetype>(sizeof(T))) {
        return false;
    }
    // The payload may start at any offset, so it is copied out rather than read through a cast
    // pointer, which could be misaligned.
    std::memcpy(value, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

// Whole numbers and lengths in 7-bit groups, low first (a length below 128 takes one byte);
// signed numbers zigzagged first, so small negative ones stay short too.
void putVarint(QByteArray& out, quint64 value) {
    // Ten bytes are enough: 64 bits in groups of 7 need at most ten groups.
    char bytes[10];
    int n = 0;
    // The high bit marks that another byte follows. 300 becomes 0xAC 0x02: the low seven bits,
    // 0x2C, with the mark, then 300 >> 7 = 2 without it.
    while (value >= 0x80) {
        bytes[n++] = static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    bytes[n++] = static_cast<char>(value);
    out.append(bytes, n);
}

bool takeVarint(QByteArrayView in, qsizetype& at, quint64* value) {
    quint64 result = 0;
    // Fails when the input ends before a byte without the mark, or when the tenth byte (shift 63)
    // still carries it. The offset has moved by then, so a caller has to stop reading.
    for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(in[at++]);
        result |= static_cast<quint64>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            *value = result;
            return true;
        }
    }
    return false;
}

void putSigned(QByteArray& out, qint64 value) {
    // The right shift gives all ones for a negative value and zero otherwise, so 0, -1, 1, -2
    // become 0, 1, 2, 3. One byte thus covers -64 to 63. The left shift is done unsigned so that
    // no signed overflow can occur.
    putVarint(out, (static_cast<quint64>(value) << 1) ^ static_cast<quint64>(value >> 63));
}

bool takeSigned(QByteArrayView in, qsizetype& at, qint64* value) {
    quint64 raw = 0;
    if (!takeVarint(in, at, &raw)) {
        return false;
    }
    *value = static_cast<qint64>((raw >> 1) ^ (~(raw & 1) + 1));
    return true;
}

// Reads one value of an image: its tag and its payload (the bytes of a text or BLOB, the
// number of an INTEGER or REAL).
struct Value {
    char tag = kNull;
    qint64 integer = 0;
    double real = 0;
    // A view into the image, not a copy: it is valid only as long as the image's bytes are.
    QByteArrayView bytes;
};

bool takeValue(QByteArrayView in, qsizetype& at, Value* value) {
    if (!take(in, at, &value->tag)) {
        return false;
    }
    switch (value->tag) {
        case kNull:
            return true;
        case kInteger:
            return takeSigned(in, at, &value->integer);
        case kReal:
            return take(in, at, &value->real);
        case kText:
        case kBlob: {
            quint64 size = 0;
            // The length is compared as an unsigned 64-bit number before it is narrowed, so a huge
            // length in a damaged image cannot turn negative and reach sliced().
            if (!takeVarint(in, at, &size) || static_cast<quint64>(in.size() - at) < size) {
                return false;
            }
            value->bytes = in.sliced(at, static_cast<qsizetype>(size));
            at += static_cast<qsizetype>(size);
            return true;
        }
        default:
            return false;
    }
}

QList<Value> readValues(QByteArrayView image) {
    QList<Value> out;
    qsizetype at = 0;
    while (at < image.size()) {
        Value value;
        if (!takeValue(image, at, &value)) {
            // One bad value discards the whole image, so a caller never gets a row with its last
            // columns missing. An empty image gives the same empty list.
            return {};
        }
        out.append(value);
    }
    return out;
}

struct TableShape {
    QString name;
    QStringList columns;
};

const TableShape& shape(Table table) {
    // The entries stand in the order of the Table values, which index them. Images store no column
    // names, so reordering or inserting columns here would change what existing images mean.
    static const TableShape shapes[kTableCount] = {
        {QStringLiteral("main_brov"), {"addtime", "lb", "q1", "q2", "fl", "bs", "userid", "ljr"}},
        {QStringLiteral("jk_main"),
         {"userid", "name", "jktime", "ddh", "lc", "qqqq1", "qqqq2", "fl", "bs"}},
        {QStringLiteral("hk_list"), {"userid", "name", "jkid", "hktime", "hkqqqq", "fl", "bs"}},
    };
    return shapes[static_cast<int>(table)];
}

}  // namespace

const QString& tableName(Table table) {
    return shape(table).name;
}

const QStringList& columns(Table table) {
    return shape(table).columns;
}

QString selectRows(Table table) {
    // The id comes first and is not part of an image, so the image's columns start one past it.
    // The text ends right after "where": the caller adds a space and the condition.
    return QStringLiteral("select id, ") + columns(table).join(QStringLiteral(", ")) +
           QStringLiteral(" from ") + tableName(table) + QStringLiteral(" where");
}

namespace {

void encodeInto(QByteArray& out, const Statement::RowReader& reader, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const Statement::Cell cell = reader.cell(i);
        switch (cell.valueClass) {
            case Statement::ValueClass::Null:
                out.append(kNull);
                break;
            case Statement::ValueClass::Number:
                // 12.0 goes out as an integer and 12.5 as a double. Values at or beyond the range,
                // infinities included, stay doubles.
                if (std::trunc(cell.number) == cell.number &&
                    std::fabs(cell.number) < kIntegerRange) {
                    out.append(kInteger);
                    // Read as an integer rather than converted from cell.number, because a double
                    // cannot hold every whole number above 2^53.
                    putSigned(out, reader.integer(i));
                } else {
                    out.append(kReal);
                    put<double>(out, cell.number);
                }
                break;
            case Statement::ValueClass::Text:
            case Statement::ValueClass::Blob:
                out.append(cell.valueClass == Statement::ValueClass::Text ? kText : kBlob);
                putVarint(out, cell.bytes.size());
                out.append(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()));
                break;
        }
    }
}

}  // namespace

QByteArray encode(const Statement::RowReader& reader, int first, int count) {
    QByteArray out;
    // Only a first guess at the size to save reallocations; longer texts still fit.
    out.reserve(count * 12);
    encodeInto(out, reader, first, count);
    return out;
}

QVariantList values(QByteArrayView image) {
    QVariantList out;
    for (const Value& value : readValues(image)) {
        switch (value.tag) {
            case kInteger:
                out.append(value.integer);
                break;
            case kReal:
                out.append(value.real);
                break;
            case kText:
                out.append(QString::fromUtf8(value.bytes));
                break;
            case kBlob:
                // Copied, so the returned list does not depend on the image staying alive.
                out.append(value.bytes.toByteArray());
                break;
            default:
                out.append(QVariant());
                break;
        }
    }
    return out;
}

QStringList texts(QByteArrayView image) {
    QStringList out;
    for (const Value& value : readValues(image)) {
        switch (value.tag) {
            case kInteger:
                out.append(QString::number(value.integer));
                break;
            case kReal:
                // Fifteen significant digits hide binary rounding: 0.30000000000000004 is shown as
                // "0.3". This text is for display; values() keeps the exact number.
                out.append(QString::number(value.real, 'g', 15));
                break;
            case kText:
            case kBlob:
                out.append(QString::fromUtf8(value.bytes));
                break;
            default:
                // A null keeps its place as a null string, so the list stays aligned with the
                // columns.
                out.append(QString());
                break;
        }
    }
    return out;
}

}  // namespace RowImage
