#pragma once

#include <QByteArray>
#include <QString>

#include "core/import/TableRows.h"

// The first worksheet of an XLSX file as rows of cell texts: shared strings resolved, inline
// strings read, numbers written back with at most 15 significant digits (a worksheet stores
// 28.16 as 28.160000000000000142). The file is read from memory with QuaZip; each part is read
// as it unpacks, never held whole, and nothing is read by recursion, however deep the elements
// are nested.
namespace XlsxTable {

// No part of a bill's workbook comes near this unpacked; a part that unpacks past it is taken for
// a zip bomb and not read any further.
inline constexpr qint64 kMaxPartBytes = 200LL * 1024 * 1024;
// The longest run of a part between two '<' or '>': a cell's text of Excel's greatest length,
// written as UTF-8 with entities.
inline constexpr qint64 kMaxTokenBytes = 1024LL * 1024;

struct Result {
    bool ok = false;
    QString problem;  // why not: "文件不完整或已损坏", "解压后过大，疑似压缩炸弹" …
    TableRows rows;
};

// True when the bytes start like a ZIP archive (an XLSX file is one).
bool looksLikeZip(const QByteArray& bytes);

Result read(const QByteArray& bytes);

}  // namespace XlsxTable
