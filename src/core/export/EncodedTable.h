#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <vector>

// A table made into the bytes of the file it is exported to, as its cells are read: the texts
// are encoded once (GB18030) straight into their place in the file, so writing the file is
// handing over its bytes. The bytes are kept in blocks of a few megabytes (a cell never spans
// two), so a table of a million rows grows without copying what it holds.
//
// Csv: the title row as it is, then every data row as a line of cleaned cells (ASCII commas
// become the full-width comma "，", A3 AC; TAB, CR, LF and double quotes are dropped; a cell a
// spreadsheet would take for a formula starts with an apostrophe, see startsLikeFormula), cells
// joined by "," and every line ending in CR LF. Rows keep the number of cells they were given.
// A table without titles or without data rows is an empty file.
//
// Xls: the BOF record, then for the title row and each data row one cell record per title
// (a LABEL for a text, a BLANK for an empty cell; cells beyond the titles are dropped, missing
// ones are BLANK), then the EOF record. Row and column numbers are 16 bits and wrap (callers
// refuse more rows than a sheet holds before making a table); a text longer than a LABEL holds
// is cut at a character boundary.
class EncodedTable {
public:
    enum class Layout { Csv, Xls };

    // An empty CSV table: no titles, no rows.
    EncodedTable();
    // The titles as the title row.
    EncodedTable(Layout layout, const QStringList& titles);
    // Moved, never copied: the table writes through a pointer into its last block.
    EncodedTable(const EncodedTable&) = delete;
    EncodedTable& operator=(const EncodedTable&) = delete;
    EncodedTable(EncodedTable&&) noexcept = default;
    EncodedTable& operator=(EncodedTable&&) noexcept = default;
    ~EncodedTable() = default;

    // The titles and the rows of texts.
    static EncodedTable fromTexts(Layout layout, const QStringList& titles,
                                  const QList<QStringList>& rows);

    Layout layout() const { return m_layout; }

    // Whether a data cell of a CSV file is written with a leading apostrophe, so that a
    // spreadsheet opening the file shows it as text instead of running it as a formula
    // ("=HYPERLINK(…)", "=cmd|' /C calc'!A0"): the cell starts with "=", "+", "-", "@", TAB or
    // CR (after the characters the cleaning drops, for the first four) and is not a plain number
    // such as "-12.50" or "+5".
    static bool startsLikeFormula(QStringView text);

    // Makes room for this many more rows.
    void reserve(qsizetype rows);
    // Appends a cell to the row being filled.
    void appendCell(QStringView text);
    // Ends the row being filled (it holds the cells appended since the last endRow).
    void endRow();

    // Data rows: the title row is not counted.
    qsizetype rowCount() const { return static_cast<qsizetype>(m_rowEnds.size()) - 1; }
    qsizetype titleCount() const { return m_titleCount; }

    // The file without the XLS EOF record, in blocks: the rows' bytes, BOF first for XLS;
    // nothing for a CSV table without titles or without data rows.
    qsizetype blockCount() const;
    QByteArrayView block(qsizetype index) const;
    // How many rows (the title row counted) end within the first `bytes` bytes of the file.
    qsizetype rowsWithin(qsizetype bytes) const;

    // The bytes after the body of an XLS file: the EOF record.
    static QByteArrayView xlsEnd();

private:
    // Room for `bytes` more bytes at the end of the current block.
    void grow(qsizetype bytes);
    char* end() { return m_data + m_used; }
    qsizetype position() const { return m_before + m_used; }
    void appendCsvCell(QStringView text);
    void appendXlsCell(QStringView text);
    void putBlank();

    Layout m_layout = Layout::Csv;
    std::vector<QByteArray> m_blocks;    // filled blocks; the last one is being filled
    std::vector<qsizetype> m_blockUsed;  // the bytes used of each block
    char* m_data = nullptr;              // the block being filled
    qsizetype m_used = 0;                // bytes used of it
    qsizetype m_capacity = 0;            // its size
    qsizetype m_before = 0;              // bytes in the blocks before it
    std::vector<qsizetype> m_rowEnds;    // where each row (title row first) ends in the file
    qsizetype m_titleCount = 0;
    qsizetype m_rowCells = 0;  // cells appended to the row being filled
    bool m_titleRow = true;    // the row being filled is the title row
    quint16 m_fileRow = 0;     // XLS: the row number of the row being filled
};
