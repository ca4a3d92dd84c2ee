/*
 * Turns a record's time text into one decimal number and back, keeping the digits in the text's
 * order, so comparing two packed numbers compares the times.
 */
#include "core/recordlist/PackedRecord.h"

#include <QByteArray>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

qint64 packTimeText(const char* utf8, int length) {
    // The stored pattern with a four-digit year: "YYYY-MM-DD HH:MM:SS". Any other text is kept
    // as text, so what is shown is always what is stored.
    if (utf8 == nullptr || length != 19) {
        return -1;
    }
    static const char pattern[] = "0000-00-00 00:00:00";
    qint64 value = 0;
    for (int i = 0; i < 19; ++i) {
        const char c = utf8[i];
        if (pattern[i] == '0') {
            if (!isDigit(c)) {
                return -1;
            }
            // 2024-03-05 07:08:09 ends as 20240305070809. Even all nines give 99999999999999,
            // which is below 2^47, so a packed time leaves kOddTimeBit clear.
            value = value * 10 + (c - '0');
        } else if (c != pattern[i]) {
            return -1;
        }
    }
    // Digits are checked but not ranges: a month of 13 packs too and comes back as it was.
    return value;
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
