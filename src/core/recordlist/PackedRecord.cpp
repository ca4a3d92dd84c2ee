#include "core/recordlist/PackedRecord.h"

#include <QByteArray>

qint64 packTimeText(const char* utf8, int length) {
    // The stored pattern with a four-digit year: "YYYY-MM-DD HH:MM:SS". Any other text is kept
    // as text, so what is shown is always what is stored.
    if (utf8 == nullptr || length != 19) {
        return -1;
    }
    // Every list load packs each row's time: the fixed positions are read without a loop.
    if (utf8[4] != '-' || utf8[7] != '-' || utf8[10] != ' ' || utf8[13] != ':' || utf8[16] != ':') {
        return -1;
    }
    bool bad = false;
    const auto digits = [utf8, &bad](int at, int count) {
        qint64 v = 0;
        for (int i = at; i < at + count; ++i) {
            const auto d = static_cast<unsigned>(static_cast<unsigned char>(utf8[i]) - '0');
            bad |= d > 9;
            v = v * 10 + d;
        }
        return v;
    };
    const qint64 value =
        ((((digits(0, 4) * 100 + digits(5, 2)) * 100 + digits(8, 2)) * 100 + digits(11, 2)) * 100 +
         digits(14, 2)) *
            100 +
        digits(17, 2);
    return bad ? -1 : value;
}

qint64 packTimeText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return packTimeText(utf8.constData(), static_cast<int>(utf8.size()));
}

// Takes two digits at a time from the right; the -1 of a refused text must not be passed in.
QString unpackTime(qint64 packed) {
    const int second = static_cast<int>(packed % 100);
    const int minute = static_cast<int>(packed / 100 % 100);
    const int hour = static_cast<int>(packed / 10000 % 100);
    const int day = static_cast<int>(packed / 1000000 % 100);
    const int month = static_cast<int>(packed / 100000000 % 100);
    const int year = static_cast<int>(packed / 10000000000LL);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                             second);
}
