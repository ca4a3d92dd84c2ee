#pragma once

#include <QString>
#include <QtGlobal>

#include "core/store/Statement.h"

// One record of the list in 48 bytes, so that a million records take well under 100 bytes each
// with their texts.
//
// Strings that repeat (category, account, handler) are numbers into the model's string table.
// The remark, and a time that is not of the stored pattern, live in the text buffer of the
// store chunk that holds the row: a row's texts follow the texts of the row before it in the
// same chunk (its odd time text first, then its remark), so only where they end is kept.
//
// A time of the pattern YYYY-MM-DD HH:MM:SS (four-digit year) is packed into the low 48 bits of
// `word` as the decimal number YYYYMMDDhhmmss; a time of any other form keeps its text and the
// low bits hold its length with kOddTimeBit set. The high 16 bits of `word` hold the storage
// class of each sortable field (what SQLite compares first), the edited mark and the row style.
struct PackedRecord {
    using ValueClass = Statement::ValueClass;

    // How an amount column was stored: a number, NULL, the empty text older ledgers hold, or
    // another text or a BLOB (kept beside the rows; they are rare).
    enum class AmountKind : quint8 { Null = 0, Number = 1, EmptyText = 2, Other = 3 };

    static constexpr int kStyleLimit = 15;  // row style numbers 0..15

    qint64 id = 0;
    quint64 word = quint64{1} << kStyleShift;  // style 1, the plain style
    double income = 0;                         // 0 unless the amount was stored as a number
    double expense = 0;                        // 0 unless the amount was stored as a number
    quint32 category = 0;                      // string table numbers (see RecordListModel)
    quint32 account = 0;
    quint32 handler = 0;
    quint32 textEnd = 0;  // where this row's texts end in its chunk's text buffer

    // The time: the packed number, or (oddTime()) the length of its text.
    qint64 timeValue() const { return static_cast<qint64>(word & kTimeMask & ~kOddTimeBit); }
    bool oddTime() const { return (word & kOddTimeBit) != 0; }
    void setPackedTime(qint64 packed) { setBits(0, 48, static_cast<quint64>(packed)); }
    void setOddTimeLength(quint64 length) { setBits(0, 48, kOddTimeBit | length); }
    quint32 oddTimeLength() const { return oddTime() ? static_cast<quint32>(timeValue()) : 0; }

    ValueClass timeClass() const { return static_cast<ValueClass>(bits(kTimeClassShift, 2)); }
    void setTimeClass(ValueClass c) { setBits(kTimeClassShift, 2, static_cast<quint64>(c)); }
    AmountKind incomeKind() const { return static_cast<AmountKind>(bits(kIncomeShift, 2)); }
    void setIncomeKind(AmountKind k) { setBits(kIncomeShift, 2, static_cast<quint64>(k)); }
    AmountKind expenseKind() const { return static_cast<AmountKind>(bits(kExpenseShift, 2)); }
    void setExpenseKind(AmountKind k) { setBits(kExpenseShift, 2, static_cast<quint64>(k)); }
    ValueClass remarkClass() const { return static_cast<ValueClass>(bits(kRemarkShift, 2)); }
    void setRemarkClass(ValueClass c) { setBits(kRemarkShift, 2, static_cast<quint64>(c)); }
    // Rewritten by the edit window: its texts are kept beside the rows.
    bool edited() const { return bits(kEditedShift, 1) != 0; }
    void setEdited(bool e) { setBits(kEditedShift, 1, e ? 1 : 0); }
    int style() const { return static_cast<int>(bits(kStyleShift, 4)); }
    void setStyle(int s) { setBits(kStyleShift, 4, static_cast<quint64>(s) & 0xF); }

private:
    static constexpr quint64 kTimeMask = (quint64{1} << 48) - 1;
    static constexpr quint64 kOddTimeBit = quint64{1} << 47;
    static constexpr int kTimeClassShift = 48;
    static constexpr int kIncomeShift = 50;
    static constexpr int kExpenseShift = 52;
    static constexpr int kRemarkShift = 54;
    static constexpr int kEditedShift = 56;
    static constexpr int kStyleShift = 57;

    quint64 bits(int shift, int count) const {
        return (word >> shift) & ((quint64{1} << count) - 1);
    }
    void setBits(int shift, int count, quint64 value) {
        const quint64 mask = ((quint64{1} << count) - 1) << shift;
        word = (word & ~mask) | ((value << shift) & mask);
    }
};

static_assert(sizeof(PackedRecord) == 48);

// Packs "YYYY-MM-DD HH:MM:SS" (digits only in the digit places) into YYYYMMDDhhmmss; returns
// -1 for any other text. unpackTime gives the text back unchanged.
qint64 packTimeText(const char* utf8, int length);
qint64 packTimeText(const QString& text);
QString unpackTime(qint64 packed);
