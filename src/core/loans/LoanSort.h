#pragma once

#include <QString>

// The register's sort by a column-title click. One direction switch serves every column: each
// click sorts in the switch's direction and then flips it, whichever column was clicked.
class LoanSort {
public:
    // The switch of the program run, shared by every register window.
    static LoanSort& program();

    // True when the next click sorts descending (so at first).
    bool nextDescending() const { return m_descending; }
    // The direction of this click; flips the switch for the next one.
    bool takeDirection();

    // The key a cell sorts by in its column: "序号", "借款金额" and "未还金额" by the number
    // truncated toward zero; "借款日期" by the date-time to the second (a text that is no date
    // sorts first); every other column, the hidden id included, by the first GB18030 byte of the
    // text (0 for an empty text).
    static double key(int column, const QString& cell);

private:
    bool m_descending = true;
};
