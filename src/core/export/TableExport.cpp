/*
 * Turns a list model or a table of texts into the bytes of a CSV or XLS file and puts them on a
 * device or in place at a path. The reading half wraps the model as a TextTable and appends its
 * cells to an EncodedTable; the writing half then needs only that table, not the model. Plain
 * tables are encoded first and join the same route, which ends in the block-copying writeInto. The
 * functions that build CSV as a string stand apart: the writers here do not call them.
 */
#include "core/export/TableExport.h"

#include <QAbstractItemModel>
#include <QIODevice>

#include <algorithm>

#include "core/common/TextTable.h"

namespace TableExport {

namespace {

// The file goes to the device in writes of this size, between which a cancel is seen and the
// progress reported.
constexpr qsizetype kWriteBytes = 1024 * 1024;
const QString kLineEnd = QStringLiteral("\r\n");

// Relaxed order is enough because the flag stands alone: no other data is read on the strength of
// it, so a store only has to be seen at some later check.
bool cancelled(const Control& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
}

// Cells are cleaned before they are joined, so an ASCII comma in the line is always a separator:
// the cells "a,b" and "c" give "a，b,c". An empty row gives a bare line end.
QString csvLine(const QStringList& cells) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += QLatin1Char(',');
        }
        line += cleanCsvCell(cells.at(i));
    }
    line += kLineEnd;
    return line;
}

QString headerLine(const QStringList& titles) {
    return titles.join(QLatin1Char(',')) + kLineEnd;
}

bool hasColumnsAndRows(const Table& table) {
    return !table.titles.isEmpty() && !table.rows.isEmpty();
}

QStringList textTitles(const TextTable& table, int firstColumn) {
    QStringList result;
    for (int column = firstColumn; column < table.textColumnCount(); ++column) {
        result << table.columnTitle(column);
    }
    return result;
}

// Rows are half-open, so successive calls with 0..2048 and 2048..4096 neither skip nor repeat a
// row. firstColumn must be the one the table's titles were made with, or cells and titles no
// longer line up.
void appendTexts(const TextTable& source, int firstColumn, int from, int to, EncodedTable& table) {
    const int columns = source.textColumnCount();
    table.reserve(to - from);
    for (int row = from; row < to; ++row) {
        for (int column = firstColumn; column < columns; ++column) {
            table.appendCell(source.cellText(row, column));
        }
        table.endRow();
    }
}

EncodedTable textSnapshot(const TextTable& source, int firstColumn, Format format) {
    EncodedTable table(format, textTitles(source, firstColumn));
    appendTexts(source, firstColumn, 0, source.textRowCount(), table);
    return table;
}

// Any item model read as a table of its display texts: through its own TextTable when it has
// one (the record list, the loan list, the comparison table), else through data() and
// headerData(). The model must outlive it.
class ModelTexts final : public TextTable {
public:
    explicit ModelTexts(const QAbstractItemModel& model);
    int textColumnCount() const override;
    QString columnTitle(int column) const override;
    int textRowCount() const override;
    QString cellText(int row, int column) const override;

private:
    const QAbstractItemModel& m_model;
    // Null when the model has no TextTable of its own; otherwise another view of the same model
    // object, not owned here.
    const TextTable* m_texts;
};

// The cast goes sideways, from one base of the model's object to another, so it needs the run-time
// type; a model that is not a TextTable gives null and the methods fall back to the item model
// interface.
ModelTexts::ModelTexts(const QAbstractItemModel& model)
    : m_model(model), m_texts(dynamic_cast<const TextTable*>(&model)) {}

int ModelTexts::textColumnCount() const {
    return m_texts != nullptr ? m_texts->textColumnCount() : m_model.columnCount();
}

QString ModelTexts::columnTitle(int column) const {
    return m_texts != nullptr ? m_texts->columnTitle(column)
                              : m_model.headerData(column, Qt::Horizontal).toString();
}

int ModelTexts::textRowCount() const {
    return m_texts != nullptr ? m_texts->textRowCount() : m_model.rowCount();
}

QString ModelTexts::cellText(int row, int column) const {
    return m_texts != nullptr ? m_texts->cellText(row, column)
                              : m_model.data(m_model.index(row, column)).toString();
}

}  // namespace

QStringList titles(const QAbstractItemModel& model, int firstColumn) {
    return textTitles(ModelTexts(model), firstColumn);
}

void appendRows(const QAbstractItemModel& model, int firstColumn, int from, int to,
                EncodedTable& table) {
    appendTexts(ModelTexts(model), firstColumn, from, to, table);
}

EncodedTable snapshot(const QAbstractItemModel& model, int firstColumn, Format format) {
    return textSnapshot(ModelTexts(model), firstColumn, format);
}

Format formatForPath(const QString& path) {
    // The match needs no dot and respects case: "listxls" gives XLS, while "list.XLS" and
    // "list.xlsx" give CSV.
    return path.endsWith(QLatin1String("xls"), Qt::CaseSensitive) ? Format::Xls : Format::Csv;
}

QString cleanCsvCell(const QString& text) {
    QString cleaned;
    // One more than the text, for the apostrophe; the loop adds at most one character for each one
    // it reads.
    cleaned.reserve(text.size() + 1);
    if (EncodedTable::startsLikeFormula(text)) {
        cleaned += QLatin1Char('\'');
    }
    for (QChar c : text) {
        switch (c.unicode()) {
            case u',':
                cleaned += QChar(u'，');
                break;
            case u'\t':
            case u'\r':
            case u'\n':
            case u'"':
                break;
            default:
                cleaned += c;
        }
    }
    return cleaned;
}

QString buildCsvText(const Table& table) {
    if (!hasColumnsAndRows(table)) {
        return QString();
    }
    QString text = headerLine(table.titles);
    for (const QStringList& row : table.rows) {
        text += csvLine(row);
    }
    return text;
}

Result writeInto(const EncodedTable& table, QIODevice& device, const Control& control) {
    // 65,535 data rows pass and 65,536 are refused: with the header in file row 0, the last row
    // allowed gets number 65,535, the largest a 16-bit field holds.
    if (table.layout() == Format::Xls && table.rowCount() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    // The table is the file already: its blocks go to the device as they are, in large writes.
    const int rows = static_cast<int>(table.rowCount()) + 1;
    int reported = 0;
    // Counts bytes across all blocks, not within one, because rowsWithin is asked about the table
    // as a whole.
    qsizetype done = 0;
    for (qsizetype i = 0; i < table.blockCount(); ++i) {
        const QByteArrayView block = table.block(i);
        for (qsizetype at = 0; at < block.size();) {
            if (cancelled(control)) {
                return Result::Cancelled;
            }
            // A block of 2.5 MiB goes out as 1, 1 and 0.5 MiB, with a look at the cancel flag
            // before each write.
            const qsizetype n = std::min(kWriteBytes, block.size() - at);
            // A short write counts as a failure too; the rest is not tried again.
            if (device.write(block.data() + at, n) != n) {
                return Result::Failed;
            }
            at += n;
            done += n;
            const int written = static_cast<int>(table.rowsWithin(done));
            // Reports only when the count has grown, so a write that completes no further row
            // stays silent and the numbers never go back.
            if (control.progress && written > reported) {
                control.progress(written);
                reported = written;
            }
        }
    }
    // The closing bytes of an XLS file are not among the table's blocks, so they are added once
    // the last block is out.
    if (table.layout() == Format::Xls) {
        const QByteArrayView end = EncodedTable::xlsEnd();
        if (device.write(end.data(), end.size()) != end.size()) {
            return Result::Failed;
        }
    }
    // Catches a cancel that came during the last writes; the result is then Cancelled although
    // every byte has reached the device, and writeFile discards the file.
    if (cancelled(control)) {
        return Result::Cancelled;
    }
    // Brings the count to its full value, header included, unless the loop already reported it.
    if (control.progress && reported != rows) {
        control.progress(rows);
    }
    return Result::Written;
}

Result writeInto(const Table& table, Format format, QIODevice& device, const Control& control) {
    // Checked before encoding, so a table that is too long costs no conversion.
    if (format == Format::Xls && table.rows.size() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    return writeInto(EncodedTable::fromTexts(format, table.titles, table.rows), device, control);
}

Result writeFile(const EncodedTable& table, const QString& path, const Control& control) {
    // Repeats the check in writeInto so that a refusal comes before the replacement file is
    // opened.
    if (table.layout() == Format::Xls && table.rowCount() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    FileReplacement file(path, control.rename);
    if (!file.open()) {
        return Result::Failed;
    }
    const Result result = writeInto(table, file.device(), control);
    // Anything but Written drops the replacement file and passes the reason on; commit is reached
    // only with complete contents, and its own failure becomes Failed.
    if (result != Result::Written) {
        file.discard();
        return result;
    }
    return file.commit() ? Result::Written : Result::Failed;
}

Result writeFile(const Table& table, Format format, const QString& path, const Control& control) {
    if (format == Format::Xls && table.rows.size() > kMaxXlsDataRows) {
        return Result::TooManyRows;
    }
    return writeFile(EncodedTable::fromTexts(format, table.titles, table.rows), path, control);
}

Result writeCsv(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, Format::Csv, path, control);
}

Result writeXls(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, Format::Xls, path, control);
}

Result writeList(const Table& table, const QString& path, const Control& control) {
    return writeFile(table, formatForPath(path), path, control);
}

// Reads the whole model before writing, so it belongs on the model's thread and blocks it until
// the file is done. With the default Control there is no cancel and no progress.
Result writeListAsXls(const QAbstractItemModel& model, const QString& path) {
    return writeFile(listSnapshot(model, Format::Xls), path);
}

Result writeWholeListAsXls(const QAbstractItemModel& model, const QString& path) {
    return writeFile(wholeListSnapshot(model, Format::Xls), path);
}

}  // namespace TableExport
