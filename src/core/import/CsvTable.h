#pragma once

#include <QString>

#include "core/import/TableRows.h"

// The rows of a CSV bill. Bills pad their cells: Alipay ends every line with a comma and puts a
// TAB after each id (`2023…\t,`), WeChat writes ids as `"3985734"\t,`, banks pad with blanks.
namespace CsvTable {

struct Result {
    bool ok = false;
    QString problem;  // a bound of BillLimits passed: "账单超过200000行" …
    TableRows rows;
};

// Splits the text into rows: cells separated by commas, a cell in double quotes may hold commas,
// line breaks and doubled quotes; whatever stands between a closing quote and the next comma is
// padding and dropped; blanks and TABs around every cell are removed. Line ends may be CR LF, LF
// or CR. A last line without a line end is a row too. The rows keep the text (shared, not
// copied); fileBytes is the size of the file it was decoded from, -1 for the text's length.
Result parse(const QString& text, qint64 fileBytes = -1);

}  // namespace CsvTable
