#pragma once

#include <QString>
#include <QtGlobal>

// One record of the list in compact form. Strings that repeat (category, account, handler) are
// numbers into a string table; the remark (and a time that is not of the stored pattern) lives in
// one of the model's UTF-16 text buffers. A time of the pattern YYYY-MM-DD HH:MM:SS (four-digit
// year) is packed into one integer, so it is kept without its text.
struct PackedRecord {
    enum Flag : quint8 {
        TimeIsText = 1,  // time holds (offset << 32 | length) into the text buffer
    };
    qint64 id = 0;
    qint64 time = 0;  // YYYYMMDDhhmmss as a decimal number, or see TimeIsText
    double income = 0;
    double expense = 0;
    quint32 category = 0;  // string table numbers; 0 is ""
    quint32 account = 0;
    quint32 handler = 0;
    quint32 textChunk = 0;     // which text buffer holds this row's remark (and odd time text)
    quint32 remarkOffset = 0;  // into that text buffer
    quint32 remarkLength = 0;
    quint32 number = 0;  // running number shown in column 1
    quint16 style = 1;   // row style number (see RecordListModel)
    quint8 flags = 0;
};

// A million rows must stay well under 200 bytes each: keep the record at one cache line.
static_assert(sizeof(PackedRecord) <= 64);

// Packs "YYYY-MM-DD HH:MM:SS" (digits only in the digit places) into YYYYMMDDhhmmss; returns
// -1 for any other text. unpackTime gives the text back unchanged.
qint64 packTimeText(const char* utf8, int length);
qint64 packTimeText(const QString& text);
QString unpackTime(qint64 packed);
