#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStringView>

#include <vector>

// The cells of a table as GB18030 bytes: the title row, then the data rows in order, all in one
// buffer. The texts are encoded once, when the table is made (the export's snapshot on the
// window thread, which makes each text from the model anyway), so the CSV and XLS writers on the
// worker only frame and copy bytes.
//
// The buffer is laid out as the CSV file would be without cleaning: every cell is followed by
// "," or, the last of its row, by CR LF (a row without cells is CR LF alone). A row none of whose
// cells holds a character the CSV cleaning changes (ASCII comma, TAB, CR, LF, double quote) is
// thus already its CSV line; the XLS writer takes each cell's bytes without its separator. Rows
// keep the number of cells they were given.
class EncodedTable {
public:
    // One cell's bytes.
    struct Cell {
        const char* data;
        qsizetype size;
    };

    // Bytes readable past the end of the buffer, so that writers may copy short cells in whole
    // blocks of this size.
    static constexpr qsizetype kSlackBytes = 32;

    // No titles, no rows.
    EncodedTable();
    // The titles as the title row.
    explicit EncodedTable(const QStringList& titles);
    // The titles and the rows of texts.
    static EncodedTable fromTexts(const QStringList& titles, const QList<QStringList>& rows);

    // Makes room for this many more rows, cells and bytes in all.
    void reserve(qsizetype rows, qsizetype cells, qsizetype bytes);
    // Appends a cell to the row being filled.
    void appendCell(QStringView text);
    // Ends the row being filled (it holds the cells appended since the last endRow).
    void endRow();

    // Data rows: the title row is not counted.
    qsizetype rowCount() const { return static_cast<qsizetype>(m_rowCells.size()) - 2; }
    // The number of titles.
    qsizetype titleCount() const { return cellCount(0); }
    // The cells of row 0 (the titles) .. rowCount() (the last data row).
    qsizetype cellCount(qsizetype row) const { return m_rowCells[row + 1] - m_rowCells[row]; }
    Cell cell(qsizetype row, qsizetype column) const;

    // The buffer, for writers that walk the whole table.
    const char* data() const { return m_bytes.constData(); }
    // Where row 0 (the titles) .. rowCount() starts in data(); rowByteStart(rowCount() + 1) is
    // where the last row ends.
    qsizetype rowByteStart(qsizetype row) const { return m_rowBytes[row]; }
    // The index of a row's first cell among all cells; rowCellStart(rowCount() + 1) is the
    // number of cells.
    qsizetype rowCellStart(qsizetype row) const { return m_rowCells[row]; }
    // Where each cell's bytes end in data(), cells in order; the next cell of its row starts one
    // byte later.
    const qsizetype* cellEnds() const { return m_ends.data(); }
    // Whether a row holds a cell that the CSV cleaning changes.
    bool needsCleaning(qsizetype row) const { return m_rowNeedsCleaning[row] != 0; }

private:
    void grow(qsizetype bytes);

    QByteArray m_bytes;  // the rows' bytes, then at least kSlackBytes more
    qsizetype m_used = 0;
    std::vector<qsizetype> m_ends;
    std::vector<qsizetype> m_rowCells;  // first cell of each row, then the cell count
    std::vector<qsizetype> m_rowBytes;  // first byte of each row, then the end of the last
    std::vector<char> m_rowNeedsCleaning;
    bool m_filling = false;  // a row has cells appended since the last endRow
    char m_rowCleaning = 0;  // the row being filled needs cleaning
};
