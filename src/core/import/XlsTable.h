#pragma once

#include <QByteArray>
#include <QString>

#include "core/import/TableRows.h"

// The first worksheet of an old Excel workbook (BIFF .xls, an OLE compound file) as rows of cell
// texts, read with FreeXL: texts as FreeXL gives them (UTF-8, converted from the workbook's code
// page for BIFF5), whole numbers as they are (20250101), other numbers with two decimals when
// they are money (1500.5 → 1500.50) or up to 15 significant digits, dates as FreeXL writes them
// (2025-01-01, 2025-01-01 09:30:00).
namespace XlsTable {

struct Result {
    bool ok = false;
    QString problem;  // why not: "工作簿已损坏或不完整", "工作簿有密码保护" …
    TableRows rows;
};

// True when the bytes start like an OLE compound file (an .xls workbook is one).
bool looksLikeCompoundFile(const QByteArray& bytes);

// The workbook at path, a file on disk; fileBytes is its size, for the bound on the rows' memory.
Result readFile(const QString& path, qint64 fileBytes);

// The workbook held in memory (unpacked from an archive). FreeXL opens only a path: the bytes are
// handed to it through an anonymous memory file (/proc/self/fd/N), never written to the disk;
// where no memory file can be made the workbook is refused.
Result readBytes(const QByteArray& bytes);

}  // namespace XlsTable
