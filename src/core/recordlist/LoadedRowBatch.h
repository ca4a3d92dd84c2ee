#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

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

// Rows read by the loader, handed to the model on the window's thread. String numbers count
// from the start of the load: newStrings are the strings first met in this batch, numbered on
// from the ones of the earlier batches of the same load (number 0, "", is implied).
struct LoadedRowBatch {
    std::vector<PackedRecord> rows;
    QStringList newStrings;
    std::vector<char16_t> text;  // remark and odd time texts of this batch
};

// Rows of the list in chunks of a fixed size: appending never moves the rows already kept, so
// a long load neither copies the list over and over nor leaves freed copies behind.
class PackedRecordStore {
public:
    static constexpr size_t kChunkRows = 4096;

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    PackedRecord& operator[](size_t i) { return m_chunks[i / kChunkRows][i % kChunkRows]; }
    const PackedRecord& operator[](size_t i) const {
        return m_chunks[i / kChunkRows][i % kChunkRows];
    }
    void push_back(const PackedRecord& row);
    // Removes count rows from first on; the rows after them move up.
    void erase(size_t first, size_t count);
    void clear();

private:
    std::vector<std::unique_ptr<PackedRecord[]>> m_chunks;
    size_t m_count = 0;
};

// Packs "YYYY-MM-DD HH:MM:SS" (digits only in the digit places) into YYYYMMDDhhmmss; returns
// -1 for any other text. unpackTime gives the text back unchanged.
qint64 packTimeText(const char* utf8, int length);
qint64 packTimeText(const QString& text);
QString unpackTime(qint64 packed);
