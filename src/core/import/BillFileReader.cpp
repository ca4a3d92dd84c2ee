/*
 * Turns a bill's path or bytes into a BillReadResult. readFile checks the file and its size, then
 * hands the content to readBytes, which tests it for size and blankness and picks a reader by what
 * the content looks like. Workbooks and CSV text both become TableRows and meet in readTable,
 * while OFX and QIF have readers of their own. Failures found here leave through refused, so they
 * carry the same opening words.
 */
#include "core/import/BillFileReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "core/import/BillTableReader.h"
#include "core/import/BillText.h"
#include "core/import/CsvTable.h"
#include "core/import/OfxReader.h"
#include "core/import/QifReader.h"
#include "core/import/XlsxTable.h"

namespace BillFileReader {

namespace {

BillReadResult refused(const QString& reason) {
    BillReadResult result;
    result.ok = false;
    result.error = errorText(reason);
    return result;
}

// Integer division gives whole megabytes, so a limit of 1.5 MB would be shown as 1MB.
QString tooLargeReason() {
    return QStringLiteral("文件超过%1MB").arg(BillText::kMaxFileBytes / (1024 * 1024));
}

// The user's mappings are tried along with the built-in layouts in a single header search.
// Incomplete mappings are left out, since a layout without a time or an amount gives no usable
// record.
BillReadResult readTable(const TableRows& rows, const Options& options) {
    QList<BillLayout> layouts = BillLayout::builtIn();
    for (const ColumnMapping& mapping : options.mappings) {
        if (mapping.isComplete()) {
            layouts.append(mapping.layout());
        }
    }
    if (const std::optional<BillTableReader::HeaderMatch> header =
            BillTableReader::findHeader(rows, layouts)) {
        return BillTableReader::readRows(rows, *header);
    }
    const QStringList names = BillTableReader::guessHeader(rows);
    if (names.isEmpty()) {
        return refused(QStringLiteral("找不到账单的表头（交易时间、金额等列）"));
    }
    // An unknown table is still a success: ok is true, rows stay empty and the header names go
    // back so the user can map them. The check for empty bills in readBytes exempts this case
    // through needsMapping.
    BillReadResult result;
    result.ok = true;
    result.needsMapping = true;
    result.formatName = QStringLiteral("表格账单");
    result.headerNames = names;
    return result;
}

}  // namespace

QString errorText(const QString& reason) {
    return QStringLiteral("无法识别的账单文件：") + reason;
}

BillReadResult readBytes(const QByteArray& bytes, const Options& options) {
    if (bytes.size() > BillText::kMaxFileBytes) {
        return refused(tooLargeReason());
    }
    // Only blanks: an empty file (looked for without copying the bytes, which may be megabytes).
    const bool blank = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
        // all_of is true for an empty range, so a file of zero bytes counts as blank too.
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    if (blank) {
        return refused(QStringLiteral("文件是空的"));
    }
    BillReadResult result;
    if (XlsxTable::looksLikeZip(bytes)) {
        const XlsxTable::Result table = XlsxTable::read(bytes);
        if (!table.ok) {
            return refused(table.problem);
        }
        result = readTable(table.rows, options);
    } else {
        const QString text = BillText::decode(bytes);
        // CSV comes last because it has no test of its own: text that is neither OFX nor QIF is
        // parsed as a table.
        if (OfxReader::looksLikeOfx(text)) {
            result = OfxReader::read(text);
        } else if (QifReader::looksLikeQif(text)) {
            result = QifReader::read(text, options.qifDateOrder);
        } else {
            result = readTable(CsvTable::parse(text), options);
        }
    }
    if (result.ok && !result.needsMapping && result.rows.isEmpty()) {
        return refused(QStringLiteral("账单中没有交易记录"));
    }
    return result;
}

BillReadResult readFile(const QString& path, const Options& options) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return refused(QStringLiteral("文件不存在或不是普通文件"));
    }
    if (info.size() > BillText::kMaxFileBytes) {
        return refused(tooLargeReason());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(QStringLiteral("文件无法读取"));
    }
    // No more than the size seen: a file that grows meanwhile is not read past the limit.
    return readBytes(file.read(info.size()), options);
}

}  // namespace BillFileReader
