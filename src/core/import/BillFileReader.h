#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "core/import/BillLayout.h"
#include "core/import/BillRow.h"

// Reading a bill file of any kind this program knows: it is told apart by its content, never by
// its name — a ZIP archive is read as an XLSX workbook, or as an archive holding one bill (unpacked
// in memory, refused with passwordNeeded set when it is encrypted and the password given is none
// or wrong), a text as OFX, QIF or a CSV table.
namespace BillFileReader {

// Column mappings the user set for generic tables, by ColumnMapping::headerKey.
using RememberedMappings = QHash<QString, ColumnMapping>;

struct Options {
    RememberedMappings mappings;
    // The QIF date order chosen by the user ("ymd", "mdy", "dmy"); empty before asking.
    QString qifDateOrder;
    // The password of a ZIP archive holding the bill; empty before asking.
    QString archivePassword;
};

// "无法识别的账单文件：" + reason.
QString errorText(const QString& reason);

// The refusal of a bill whose reading (or the work on its rows after it) threw: the error text
// for the exception being handled, std::bad_alloc told apart. Call only inside a catch block.
QString errorTextOfCurrentException();

// Reads the bytes of a bill. Refused (ok false, error set, no rows): more than
// BillText::kMaxFileBytes, empty, a damaged or truncated workbook, a part that unpacks past its
// limit, a table without a recognisable header row, a bill without any rows, a bill past a bound
// of BillLimits, and any failure while reading (running out of memory included): nothing is
// thrown out of the reader. A table no layout or remembered mapping knows comes back with
// needsMapping set and its header names. The bytes are let go of once decoded.
BillReadResult readBytes(QByteArray bytes, const Options& options = {});

// Reads the file at path; its size is checked before anything is read. Refused as readBytes.
BillReadResult readFile(const QString& path, const Options& options = {});

}  // namespace BillFileReader
