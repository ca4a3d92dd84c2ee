#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

#include "core/common/FileReplacement.h"
#include "core/export/EncodedTable.h"

class QAbstractItemModel;
class QIODevice;

// Saving what a list view shows as a CSV or XLS file. The texts are taken from the list's model
// on the window thread (a snapshot, made into the file's bytes as it is taken: the list may be
// reloaded, sorted or emptied while the file is written), then written on any thread.
namespace TableExport {

// The texts of a table: the column titles and the rows in order. The writers take it encoded
// (an EncodedTable: the snapshot of a list is one already); a Table is encoded on the way.
struct Table {
    QStringList titles;
    QList<QStringList> rows;
};

using Format = EncodedTable::Layout;

enum class Result {
    Written,      // the file is in place
    Failed,       // nothing was saved; an earlier file at the path is untouched
    Cancelled,    // stopped on request; an earlier file at the path is untouched
    TooManyRows,  // more data rows than an XLS sheet holds; nothing was written
};

// The most data rows of an XLS export: the header row and these fill the 65,536 rows of a
// sheet.
constexpr int kMaxXlsDataRows = 65535;
// Lists with more rows than this are read in slices (SnapshotReader) and written on a worker,
// behind a progress dialog.
constexpr int kLongListRows = 3000;

// How a write reports and stops. All members are optional.
struct Control {
    // Set from any thread to stop the write; the file is then not saved.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the writing thread with the rows written so far (header row included) out of
    // table.rows.size() + 1.
    std::function<void(int rowsWritten)> progress;
    // How the finished file is moved into place (the file system's rename when empty).
    FileReplacement::Rename rename;
};

// The first column a list's export writes: the record list and the loan list leave out their
// first column (the hidden record id); the comparison table writes every column, the first (the
// period) included.
constexpr int kListFirstColumn = 1;
constexpr int kWholeListFirstColumn = 0;

// The horizontal titles of a model's columns firstColumn..last.
QStringList titles(const QAbstractItemModel& model, int firstColumn);
// Appends the display texts of rows from..to-1, columns firstColumn..last, as the view shows
// them, to a table made with the model's titles.
void appendRows(const QAbstractItemModel& model, int firstColumn, int from, int to,
                EncodedTable& table);
// The titles and display texts of a model, columns firstColumn..last, made into the file of the
// given format as each text is read.
EncodedTable snapshot(const QAbstractItemModel& model, int firstColumn, Format format);
// The record list and the loan list: every column but the first.
inline EncodedTable listSnapshot(const QAbstractItemModel& model, Format format) {
    return snapshot(model, kListFirstColumn, format);
}
// The comparison table: every column.
inline EncodedTable wholeListSnapshot(const QAbstractItemModel& model, Format format) {
    return snapshot(model, kWholeListFirstColumn, format);
}

// XLS when the path's last three characters are "xls" exactly (lower case); CSV otherwise.
Format formatForPath(const QString& path);

// A cell text made safe for a CSV line: ASCII commas become full-width commas "，", and TAB,
// CR, LF and double quotes are removed; a text a spreadsheet would run as a formula starts
// with an apostrophe (EncodedTable::startsLikeFormula). There is no quoting.
QString cleanCsvCell(const QString& text);
// The whole CSV file as text: the titles unchanged, then one line of cleaned cells per row,
// every line ending in CR LF. An empty text when the table has no columns or no rows.
QString buildCsvText(const Table& table);

// Writes the table's file (CSV or XLS, as it was made) to an open device (the temporary file of
// a FileReplacement, committed by the caller only on Written). Safe on any thread. XLS refuses
// more than kMaxXlsDataRows rows before writing anything.
Result writeInto(const EncodedTable& table, QIODevice& device, const Control& control = {});
Result writeInto(const Table& table, Format format, QIODevice& device, const Control& control = {});

// Writes the table as CSV (GB18030 bytes) or XLS (a header row, then the rows, every cell a
// text). XLS refuses more than kMaxXlsDataRows rows before writing anything.
Result writeFile(const EncodedTable& table, const QString& path, const Control& control = {});
Result writeFile(const Table& table, Format format, const QString& path,
                 const Control& control = {});
Result writeCsv(const Table& table, const QString& path, const Control& control = {});
Result writeXls(const Table& table, const QString& path, const Control& control = {});
// The record list's and the loan list's save: the format chosen by formatForPath.
Result writeList(const Table& table, const QString& path, const Control& control = {});

// The model's columns 1..last, or 0..last, written as XLS whatever the path's extension.
Result writeListAsXls(const QAbstractItemModel& model, const QString& path);
Result writeWholeListAsXls(const QAbstractItemModel& model, const QString& path);

}  // namespace TableExport
