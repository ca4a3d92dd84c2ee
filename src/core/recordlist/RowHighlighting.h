#pragma once

#include <QVector>

class RecordListModel;

// The colouring modes of set.ini's 着色方式: which rows of the loaded list are drawn in the
// highlight colours.
namespace RowHighlighting {

// The rows (0-based) that colouring mode 1..4 highlights: 1 every other row from row 0;
// 2 every other run of equal dates (text of column 2 before its first blank), the second run
// first; 3 rows whose expense is not zero; 4 rows whose income is not zero. Other modes: none.
QVector<int> rowsToHighlight(int mode, const RecordListModel& model);

}  // namespace RowHighlighting
