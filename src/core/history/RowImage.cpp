#include "core/history/RowImage.h"

#include <cmath>
#include <cstring>

namespace RowImage {

namespace {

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
    if (at < 0 || in.size() - at < static_cast<qsizetype>(sizeof(T))) {
        return false;
    }
    std::memcpy(value, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

// Reads one value of an image: its tag and its payload (the bytes of a text or BLOB, the
// number of an INTEGER or REAL).
struct Value {
    char tag = kNull;
    qint64 integer = 0;
    double real = 0;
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
            return take(in, at, &value->integer);
        case kReal:
            return take(in, at, &value->real);
        case kText:
        case kBlob: {
            quint32 size = 0;
            if (!take(in, at, &size) || in.size() - at < static_cast<qsizetype>(size)) {
                return false;
            }
            value->bytes = in.sliced(at, size);
            at += size;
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
    return QStringLiteral("select id, ") + columns(table).join(QStringLiteral(", ")) +
           QStringLiteral(" from ") + tableName(table) + QStringLiteral(" where");
}

QByteArray encode(const Statement::RowReader& reader, int first, int count) {
    QByteArray out;
    out.reserve(count * 12);
    for (int i = first; i < first + count; ++i) {
        const Statement::Cell cell = reader.cell(i);
        switch (cell.valueClass) {
            case Statement::ValueClass::Null:
                out.append(kNull);
                break;
            case Statement::ValueClass::Number:
                if (std::trunc(cell.number) == cell.number &&
                    std::fabs(cell.number) < kIntegerRange) {
                    out.append(kInteger);
                    put<qint64>(out, reader.integer(i));
                } else {
                    out.append(kReal);
                    put<double>(out, cell.number);
                }
                break;
            case Statement::ValueClass::Text:
            case Statement::ValueClass::Blob:
                out.append(cell.valueClass == Statement::ValueClass::Text ? kText : kBlob);
                put<quint32>(out, static_cast<quint32>(cell.bytes.size()));
                out.append(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()));
                break;
        }
    }
    return out;
}

void append(QByteArray& chunk, qint64 id, QByteArrayView image) {
    put<qint64>(chunk, id);
    put<quint32>(chunk, static_cast<quint32>(image.size()));
    chunk.append(image.data(), image.size());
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
                out.append(QString::number(value.real, 'g', 15));
                break;
            case kText:
            case kBlob:
                out.append(QString::fromUtf8(value.bytes));
                break;
            default:
                out.append(QString());
                break;
        }
    }
    return out;
}

QList<Entry> entries(QByteArrayView chunk) {
    QList<Entry> out;
    qsizetype at = 0;
    while (at < chunk.size()) {
        Entry entry;
        quint32 size = 0;
        if (!take(chunk, at, &entry.id) || !take(chunk, at, &size) ||
            chunk.size() - at < static_cast<qsizetype>(size)) {
            return {};
        }
        entry.image = chunk.sliced(at, size);
        at += size;
        out.append(entry);
    }
    return out;
}

}  // namespace RowImage
