#pragma once

#include <QHash>
#include <QStringList>

#include <optional>

#include "core/import/BillLayout.h"
#include "core/import/BillRow.h"
#include "core/import/TableRows.h"

// Reads a bill that is a table (CSV or worksheet) by the names of its columns: the header row is
// looked for in the first rows, whatever stands above it (the preamble) or below the last row
// (footers) is no row of the bill.
namespace BillTableReader {

// The header is looked for in this many rows from the top: bills put 1 to about 25 lines of
// preamble above it, and moved it by a row or two when their preamble changed.
inline constexpr int kHeaderSearchRows = 40;

struct HeaderMatch {
    int rowIndex = -1;
    BillLayout layout;
    QHash<BillField, int> columns;  // field → column index
};

// The first of the first kHeaderSearchRows rows that holds every required column of one of the
// layouts (tried in order for each row).
std::optional<HeaderMatch> findHeader(const TableRows& rows, const QList<BillLayout>& layouts);

// The rows below the header, up to a footer: a line of dashes, or one starting with 合计,
// 人民币合计, 总计 or 以上数据. Blank rows are passed over. A row whose time or amount cannot be
// read is kept as unreadable. declaredCount from a "共N笔记录" line above the header. In a table
// of the user's mapping, an amount cell holding more than a number ("131.77(已退款89.84)") is read
// by its leading number, the rest noted in the remark.
BillReadResult readRows(const TableRows& rows, const HeaderMatch& header);

// For a table no layout knows: the row that most likely names the columns, the first of the
// first rows with the most non-empty cells none of which is a number; empty when there is none.
// headerRow, when given, is set to the row's index.
QStringList guessHeader(const TableRows& rows, int* headerRow = nullptr);

// The rows are looked at for the guess of a mapping.
inline constexpr int kSampleRows = 50;

}  // namespace BillTableReader
