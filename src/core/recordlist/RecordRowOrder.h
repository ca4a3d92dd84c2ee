#pragma once

#include <QtGlobal>

#include <compare>
#include <string_view>
#include <vector>

class RecordListModel;

// Sorts the rows a RecordListModel holds by one of its columns in memory, in exactly the order
// the list's query would give: the column's field compared as SQLite compares values (NULL
// first, then numbers by value, then texts in UTF-8 byte order, then BLOBs), ties in the list's
// default order (time descending, then id descending).
//
// Each row gets one 64-bit key that orders as its field does: numbers through an
// order-keeping bit pattern, texts by their rank among the distinct texts of the column (the
// string table for category, account and handler; the distinct remarks found by hashing), so
// the sort itself compares integers only.
namespace RecordRowOrder {

// The storage positions of the model's rows in the order of column (1..8) ascending or
// descending; only the positions marked in shown (all when it is empty). A row rewritten by the
// edit window sorts by the values it was loaded with (its new texts may no longer match the list's
// filter: the list is queried again instead).
std::vector<quint32> sorted(const RecordListModel& model, int column, bool ascending,
                            const std::vector<bool>& shown = {});

// Compares two UTF-16 texts as SQLite compares their UTF-8 forms (code point order).
std::strong_ordering compareTexts(std::u16string_view a, std::u16string_view b);

}  // namespace RecordRowOrder
