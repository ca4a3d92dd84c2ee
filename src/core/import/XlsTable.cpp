/*
 * Opens a workbook with FreeXL and copies its first worksheet into a TableRows, cell by cell, as
 * text. readFile() and readBytes() both lead to readPath(); readBytes() first writes the bytes to
 * a memory file so that FreeXL has a path to open. Password, sheet count and dimensions are
 * checked before the first cell is read. A failure at any step gives a Result with ok false, a
 * problem for the user and no rows. The workbook and the memory file are closed by their
 * destructors on every return.
 */
#include "core/import/XlsTable.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <freexl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "core/import/BillLimits.h"

namespace XlsTable {

namespace {

const QByteArray kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Numbers are written back with at most this many significant digits, as a worksheet shows them.
constexpr int kSignificantDigits = 15;
// Whole numbers up to this are written as integers (a date 20250101, an account number).
constexpr double kLargestWhole = 1e15;
// A number is money when it has at most two decimals, up to this error of a double.
constexpr double kCentTolerance = 1e-7;
constexpr int kCentsPerYuan = 100;

// Starts from a fresh Result, so rows read before the failure are not handed on.
Result refused(const QString& problem) {
    Result result;
    result.problem = problem;
    return result;
}

QString damaged() {
    return QStringLiteral("工作簿已损坏或不完整");
}

QString noMemoryFile() {
    return QStringLiteral("无法在内存中打开工作簿");
}

// The reason FreeXL's error code stands for, in the user's words; inMemory when the path is a
// memory file's.
QString openProblem(int code, bool inMemory) {
    switch (code) {
        case FREEXL_INSUFFICIENT_MEMORY:
            return QStringLiteral("文件内容过多，内存不足");
        case FREEXL_FILE_NOT_FOUND:
            // The user never saw the memory file's path, so the message speaks of memory rather
            // than of an unreadable file.
            return inMemory ? noMemoryFile() : QStringLiteral("文件无法读取");
        case FREEXL_UNSUPPORTED_CHARSET:
        case FREEXL_INVALID_CHARACTER:
            return QStringLiteral("工作簿的文字编码无法识别");
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return QStringLiteral("文件中没有Excel工作簿");
        default:
            return damaged();
    }
}

// A FreeXL workbook, closed when it goes.
class Workbook {
public:
    explicit Workbook(const QString& path) {
        m_code = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    }
    ~Workbook() {
        if (m_handle != nullptr) {
            freexl_close(m_handle);
        }
    }
    // A copy would close the same handle a second time.
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    int code() const { return m_code; }
    const void* handle() const { return m_handle; }

private:
    const void* m_handle = nullptr;
    int m_code = FREEXL_OK;
};

// An anonymous file in memory holding bytes, closed when it goes.
class MemoryFile {
public:
    explicit MemoryFile(const QByteArray& bytes) {
        m_fd = memfd_create("bill.xls", MFD_CLOEXEC);
        if (m_fd < 0) {
            return;
        }
        qsizetype written = 0;
        // write() may take fewer bytes than it is given, so the rest is offered again until all
        // are in.
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + written,
                                      static_cast<size_t>(bytes.size() - written));
            // A signal interrupted the call before it wrote anything: try again.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A write of 0 bytes counts as a failure too, or the loop would never end.
            if (n <= 0) {
                ::close(m_fd);
                // Makes ok() false and keeps the destructor from closing the descriptor again.
                m_fd = -1;
                return;
            }
            written += n;
        }
    }
    ~MemoryFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    // Opening this path gives a new file position at the start, although writing left m_fd's own
    // position at the end. It names the file only while m_fd is open.
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd = -1;
};

// Whole numbers lose their decimals (20250101.0 gives 20250101), money gets two (1500.5 gives
// 1500.50), and others keep what they need (0.125 gives 0.125). Infinity and NaN become an empty
// cell.
QString numberText(double value) {
    if (!std::isfinite(value)) {
        return QString();
    }
    // Below this bound a whole double fits a qint64 exactly, so the cast loses nothing.
    if (std::fabs(value) < kLargestWhole) {
        if (value == std::floor(value)) {
            return QString::number(static_cast<qint64>(value));
        }
        const double cents = std::round(value * kCentsPerYuan);
        // Binary doubles seldom hold cents exactly, hence a tolerance instead of equality. 1500.5
        // is 150050 cents and passes; 0.125 is 12.5 cents, half a cent from the nearest whole, and
        // does not.
        if (std::fabs(value * kCentsPerYuan - cents) < kCentTolerance) {
            return QString::number(cents / kCentsPerYuan, 'f', 2);
        }
    }
    return QString::number(value, 'g', kSignificantDigits);
}

QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return QString::number(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            // fromUtf8() makes a copy, so the text does not depend on the workbook staying open.
            return cell.value.text_value == nullptr ? QString()
                                                    : QString::fromUtf8(cell.value.text_value);
        // Cells without a value, and types not listed above, read as empty.
        default:
            return QString();
    }
}

// Shared by both entry points; inMemory only affects the wording when the workbook cannot be
// opened.
Result readPath(const QString& path, qint64 fileBytes, bool inMemory) {
    const Workbook workbook(path);
    if (workbook.code() != FREEXL_OK || workbook.handle() == nullptr) {
        return refused(openProblem(workbook.code(), inMemory));
    }
    unsigned int info = 0;
    if (freexl_get_info(workbook.handle(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        return refused(QStringLiteral("工作簿有密码保护，请在Excel中取消密码后再导入"));
    }
    if (freexl_get_info(workbook.handle(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK ||
        info == 0) {
        return refused(QStringLiteral("工作簿中没有工作表"));
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    // The sheet has to be selected first: the dimensions and the cell values are those of the
    // active worksheet.
    if (freexl_select_active_worksheet(workbook.handle(), 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(workbook.handle(), &rowCount, &columnCount) != FREEXL_OK) {
        return refused(damaged());
    }
    Result result;
    // The common text stays empty because addRow() gives each row a text of its own.
    result.rows = TableRows(QString(), fileBytes);
    QStringList cells;
    // With an empty list addRow() takes each cell as not shared.
    const QList<int> noShared;
    for (unsigned int r = 0; r < rowCount; ++r) {
        cells.clear();
        // The number of cells up to the last one with text. For "a", "", "b", "" it ends at 3: the
        // gap is kept and the trailing empty cell is cut off.
        qsizetype filled = 0;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell{};
            if (freexl_get_cell_value(workbook.handle(), r, c, &cell) != FREEXL_OK) {
                return refused(damaged());
            }
            QString text = cellText(cell);
            if (text.size() > BillLimits::kMaxCellChars) {
                return refused(QStringLiteral("工作簿中有单元格的文字超过%1个字符")
                                   .arg(BillLimits::kMaxCellChars));
            }
            if (!text.isEmpty()) {
                filled = cells.size() + 1;
            }
            cells.append(std::move(text));
        }
        if (filled == 0) {
            continue;  // an empty row, as a worksheet in XLSX leaves out
        }
        cells.resize(filled);
        // FreeXL counts rows from 0, line numbers from 1. Since r also counts the skipped empty
        // rows, the number matches the row seen in the worksheet.
        if (!result.rows.addRow(static_cast<int>(r) + 1, cells, noShared)) {
            return refused(result.rows.problem());
        }
    }
    result.ok = true;
    return result;
}

}  // namespace

// Tests only the container's signature, which other OLE documents share; whether a workbook is
// inside shows when FreeXL opens it.
bool looksLikeCompoundFile(const QByteArray& bytes) {
    return bytes.startsWith(kCompoundFile);
}

Result readFile(const QString& path, qint64 fileBytes) {
    return readPath(path, fileBytes, false);
}

Result readBytes(const QByteArray& bytes) {
    // Must live until readPath() returns, as the path leads to its descriptor.
    const MemoryFile file(bytes);
    if (!file.ok()) {
        return refused(noMemoryFile());
    }
    return readPath(file.path(), bytes.size(), true);
}

}  // namespace XlsTable
