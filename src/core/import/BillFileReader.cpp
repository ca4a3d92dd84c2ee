#include "core/import/BillFileReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <new>

#include "core/import/BillArchive.h"
#include "core/import/BillTableReader.h"
#include "core/import/BillText.h"
#include "core/import/CsvTable.h"
#include "core/import/OfxReader.h"
#include "core/import/QifReader.h"
#include "core/import/XlsTable.h"
#include "core/import/XlsxTable.h"

namespace BillFileReader {

QString errorTextOfCurrentException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return errorText(QStringLiteral("文件内容过多，内存不足"));
    } catch (...) {
        return errorText(QStringLiteral("读取时出错"));
    }
}

namespace {

BillReadResult refused(const QString& reason) {
    BillReadResult result;
    result.ok = false;
    result.error = errorText(reason);
    return result;
}

// The bytes looked at for a binary file's signs.
constexpr qsizetype kSniffBytes = 8192;
// A text bill has almost no control bytes; a binary file has about one in ten.
constexpr int kControlBytesPerMille = 50;

// A binary file that is no bill: a known signature (a PDF, a picture, an archive other than a
// workbook), or many control bytes where a text has none. A text in UTF-16
// (with its byte-order mark) is text.
bool looksBinary(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        return false;
    }
    static const QByteArray signatures[] = {
        QByteArray("%PDF-"),    QByteArray("\x89PNG"), QByteArray("\xFF\xD8\xFF"),
        QByteArray("GIF8"),     QByteArray("Rar!"),    QByteArray("7z\xBC\xAF"),
        QByteArray("\x1F\x8B"),
    };
    for (const QByteArray& signature : signatures) {
        if (bytes.startsWith(signature)) {
            return true;
        }
    }
    const QByteArray head = bytes.left(kSniffBytes);
    const qsizetype control = std::count_if(head.cbegin(), head.cend(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B;
    });
    return control * 1000 > head.size() * kControlBytesPerMille;
}

// Integer division gives whole megabytes, so a limit of 1.5 MB would be shown as 1MB.
QString tooLargeReason() {
    return QStringLiteral("文件超过%1MB").arg(BillText::kMaxFileBytes / (1024 * 1024));
}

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
    int headerRow = -1;
    const QStringList names = BillTableReader::guessHeader(rows, &headerRow);
    if (names.isEmpty()) {
        return refused(QStringLiteral("找不到账单的表头（交易时间、金额等列）"));
    }
    BillReadResult result;
    for (int r = headerRow + 1;
         r < rows.size() && result.sampleRows.size() < BillTableReader::kSampleRows; ++r) {
        result.sampleRows.append(rows.at(r).cells());
    }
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

namespace {

// path is the file the bytes were read from, empty for bytes that are in memory only (given as
// such, or unpacked from an archive).
BillReadResult readBytesUnguarded(QByteArray bytes, const Options& options,
                                  const QString& path = {}, bool inArchive = false) {
    if (bytes.size() > BillText::kMaxFileBytes) {
        return refused(tooLargeReason());
    }
    // Only blanks: an empty file (looked for without copying the bytes, which may be megabytes).
    const bool blank = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    if (blank) {
        return refused(QStringLiteral("文件是空的"));
    }
    const qint64 fileBytes = bytes.size();
    BillReadResult result;
    if (XlsxTable::looksLikeZip(bytes) && !inArchive) {
        BillArchive::Result unpacked =
            BillArchive::unpack(bytes, options.archivePassword, BillText::kMaxFileBytes);
        switch (unpacked.state) {
            case BillArchive::State::NotArchive:
                break;
            case BillArchive::State::Unpacked:
                bytes = QByteArray();
                return readBytesUnguarded(std::move(unpacked.bytes), options, QString(), true);
            case BillArchive::State::NeedsPassword:
            case BillArchive::State::WrongPassword: {
                const bool wrong = unpacked.state == BillArchive::State::WrongPassword;
                BillReadResult locked =
                    refused(wrong ? QStringLiteral("压缩文件的密码不正确")
                                  : QStringLiteral("压缩文件有密码，需要输入密码才能读取"));
                locked.passwordNeeded = true;
                locked.passwordWrong = wrong;
                return locked;
            }
            case BillArchive::State::Refused:
                return refused(unpacked.problem);
        }
    }
    if (XlsxTable::looksLikeZip(bytes)) {
        const XlsxTable::Result table = XlsxTable::read(bytes);
        if (!table.ok) {
            return refused(table.problem);
        }
        bytes = QByteArray();
        result = readTable(table.rows, options);
    } else if (XlsTable::looksLikeCompoundFile(bytes)) {
        // FreeXL opens a path: the file itself, or the bytes in a memory file.
        const XlsTable::Result table =
            path.isEmpty() ? XlsTable::readBytes(bytes) : XlsTable::readFile(path, fileBytes);
        if (!table.ok) {
            return refused(table.problem);
        }
        bytes = QByteArray();
        result = readTable(table.rows, options);
    } else if (looksBinary(bytes)) {
        return refused(QStringLiteral("不是文本或表格文件"));
    } else {
        QString text = BillText::decode(bytes);
        bytes = QByteArray();  // the decoded text is all that is read from here on
        const bool ofx = OfxReader::looksLikeOfx(text);
        if (ofx || QifReader::looksLikeQif(text)) {
            result = ofx ? OfxReader::read(text) : QifReader::read(text, options.qifDateOrder);
            if (!result.ok) {
                // The reader gives the reason, or the bank's own message as it stands.
                return result.errorFromBill ? result : refused(result.error);
            }
        } else {
            const CsvTable::Result table = CsvTable::parse(text, fileBytes);
            text = QString();  // the rows share it
            if (!table.ok) {
                return refused(table.problem);
            }
            result = readTable(table.rows, options);
        }
    }
    if (result.ok && !result.needsMapping && result.rows.isEmpty()) {
        return refused(QStringLiteral("账单中没有交易记录"));
    }
    return result;
}

// Whatever goes wrong while a bill is read ends as a refusal of the file, never as an exception
// out of the reader (it runs on a worker whose result would carry it to the window).
template <typename Read>
BillReadResult guarded(Read read) {
    try {
        return read();
    } catch (...) {
        BillReadResult result;
        result.error = errorTextOfCurrentException();
        return result;
    }
}

BillReadResult readFileUnguarded(const QString& path, const Options& options) {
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
    return readBytesUnguarded(file.read(info.size()), options, path);
}

}  // namespace

BillReadResult readBytes(QByteArray bytes, const Options& options) {
    return guarded([&]() { return readBytesUnguarded(std::move(bytes), options); });
}

BillReadResult readFile(const QString& path, const Options& options) {
    return guarded([&]() { return readFileUnguarded(path, options); });
}

}  // namespace BillFileReader
