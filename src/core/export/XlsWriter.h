#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// A rectangular table of texts written as a minimal BIFF worksheet stream: a BOF record, one
// cell record per table cell (LABEL for a text, BLANK for an empty cell) and an EOF record.
// Nothing else is written: no code page, no dimensions, no numbers, so every cell is a text in
// the spreadsheet. Texts are written as GB18030 bytes (the same bytes as GBK for every GBK
// character), which is what Chinese systems read these files as.
//
// Row and column numbers of the interface are 1-based; cell (r, c) lands in file row r−1,
// column c−1. Rows need not have the same length: setRowCount makes rows of one empty cell,
// setColumnCount brings every row to the column count, and a save writes each row with the
// cells it holds. Callers therefore set the row count first and the column count second.
//
// File row and column numbers are 16 bits: a table of more than 65,536 rows does not fit, and
// callers refuse it before filling a writer (see TableExport, whose exports make the same
// records straight from a list: EncodedTable). A text longer than a LABEL record holds
// (kMaxLabelBytes) is cut at a character boundary.
class XlsWriter {
public:
    // Record types.
    static constexpr quint16 kBof = 0x0809;
    static constexpr quint16 kLabel = 0x0204;
    static constexpr quint16 kBlank = 0x0201;
    static constexpr quint16 kEof = 0x000A;
    // The XF index of BLANK records (LABEL records carry 0).
    static constexpr quint16 kBlankXf = 0x0017;
    // The most text bytes a LABEL record holds: its 16-bit length field counts them plus 8.
    static constexpr int kMaxLabelBytes = 0xFFFF - 8;
    // The most rows a sheet holds (16-bit row numbers).
    static constexpr int kMaxRows = 0x10000;

    // Receives the number of table rows written so far; answers false to stop the save.
    using Progress = std::function<bool(int rowsWritten)>;

    XlsWriter() = default;

    // Resizes the table to count rows. With keep the first min(count, old count) rows stay as
    // they are; every other row is new and holds a single empty cell.
    void setRowCount(int count, bool keep);
    // Sets the column count and brings every row to count cells. With keep the first
    // min(count, old length) cells of each row stay, otherwise every cell becomes empty.
    // Returns the number of rows.
    int setColumnCount(int count, bool keep);
    // Stores the text of a cell; false (nothing changes) outside rows 1..rowCount() and
    // columns 1..columnCount().
    bool setCell(int row, int column, const QString& text);
    // The text of a cell; empty outside the table.
    QString getCell(int row, int column) const;
    // Appends a row of columnCount() empty cells; returns its number.
    int addRow();

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columnCount; }

    // Writes the whole file to a device opened for writing: BOF, the cell records, EOF. The
    // bytes go through one buffer of the writer's own, so the device sees few large writes.
    // progress (when given) is asked every few hundred rows; when it answers false the write
    // stops and the result is false. False also when the device refuses a write.
    bool writeAll(QIODevice& device, const Progress& progress = {}) const;
    // The whole file as bytes.
    QByteArray bytes() const;
    // Writes the file to path through a temporary file in the same folder that is renamed into
    // place; the file at path is replaced only when everything was written. True on success.
    bool save(const QString& path, const Progress& progress = {}) const;
    // Replaces the rows by the given table (the column count stays), then saves.
    bool saveTable(const QList<QStringList>& table, const QString& path);

    // The GB18030 bytes of a LABEL text: the whole text, or its longest prefix of whole
    // characters that fits kMaxLabelBytes.
    static QByteArray labelBytes(const QString& text);

private:
    QList<QStringList> m_rows;
    int m_columnCount = 0;
};
