#pragma once

#include <QtGlobal>

// How far a bill is read. A bill is read whole into memory for the preview; these bounds keep a
// damaged or hostile file from taking the program's memory or stack, while staying far above
// what real bills hold (a busy wallet writes a few thousand rows a year, about twenty columns,
// a row of a few hundred characters).
namespace BillLimits {

// Rows of a table, transactions of an OFX file, records of a QIF file.
inline constexpr int kMaxRows = 200000;
// Cells of a table, all rows together: twenty columns of kMaxRows rows.
inline constexpr qint64 kMaxCells = 20LL * kMaxRows;
// Characters of one row as it stands in the file (a CSV line, a worksheet row's cells joined,
// an OFX transaction, a QIF record): a bill's row is a few hundred characters.
inline constexpr int kMaxRowChars = 16384;
// A workbook's shared strings: their count, and the length of one (Excel's own limit of a
// cell's text).
inline constexpr int kMaxSharedStrings = 1000000;
inline constexpr int kMaxCellChars = 32767;
// Elements nested inside one another within a shared string or a cell: Excel writes three.
inline constexpr int kMaxElementDepth = 64;

// The memory reading a bill may take: ten times the file's size and a fixed part. A workbook's
// shared strings can make a small file expand to rows of any size; its rows are refused once
// their estimated size passes this.
inline constexpr qint64 kFixedMemory = 48LL * 1024 * 1024;
inline constexpr qint64 memoryAllowed(qint64 fileBytes) {
    return 10 * fileBytes + kFixedMemory;
}
// What one row read from a table costs beyond its characters: the bill row it becomes with its
// texts, the row's own record and the cells' places.
inline constexpr qint64 kRowBytes = 480;
inline constexpr qint64 kCellBytes = 12;

}  // namespace BillLimits
