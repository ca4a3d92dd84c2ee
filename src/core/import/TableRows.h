#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

#include "core/import/TableRow.h"

// The rows of a bill read as a table, held compactly: the cells are places in one text (the
// decoded CSV file, or a worksheet's rows written out one after another), not a string each, so
// a table of short cells takes a few bytes per cell beyond its text. A cell that differs from
// the text it stands in (a quoted CSV cell with doubled quotes) is kept in a second text.
//
// The table is built row by row and stops growing once a bound of BillLimits is passed:
// failed() is then true and problem() says why, as the reason of "无法识别的账单文件：…".
class TableRows {
public:
    TableRows() = default;
    // Rows that will be places in text; fileBytes is the size of the file the table is read
    // from, for the bound on the memory its rows take.
    TableRows(QString text, qint64 fileBytes);

    qsizetype size() const { return static_cast<qsizetype>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    TableRow at(qsizetype index) const { return TableRow(this, index); }
    TableRow operator[](qsizetype index) const { return at(index); }

    // Building: a row starts at rawStart in the text; its cells are places in the text or texts
    // of their own; it ends at rawEnd. Each returns false once a bound is passed.
    bool beginRow(int lineNumber, qsizetype rawStart);
    bool addCell(qsizetype start, qsizetype length);
    bool addCellText(QStringView cell);
    bool endRow(qsizetype rawEnd);
    // A worksheet's shared strings, which its cells name by index: such a cell is the string
    // itself, not a copy. Their memory is counted in the bound.
    void setSharedStrings(QStringList strings);
    // A row with a text of its own, its cells written out as "cell,cell,…" (a worksheet's row):
    // the bill row it becomes shares that text as its raw line. shared holds for each cell the
    // index of the shared string it is, -1 for none.
    bool addRow(int lineNumber, const QStringList& cells, const QList<int>& shared);

    bool failed() const { return !m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

private:
    friend class TableRow;

    struct Row {
        QString own;  // the row's own text, null for a place in m_text
        qsizetype rawStart = 0;
        qint32 rawLength = 0;
        qint32 lineNumber = 0;
        qsizetype firstCell = 0;
    };
    // A place in m_text; in m_extra at -start - 1 when start is negative.
    struct Span {
        qint32 start = 0;
        qint32 length = 0;
        qint32 shared = -1;  // the index of the shared string the cell is, -1 for none
    };

    QStringView spanText(const Row& row, const Span& span) const;
    qsizetype cellEnd(qsizetype row) const;
    bool fail(const QString& problem);
    bool checkCell(qsizetype end);

    QString m_text;
    QString m_extra;
    QStringList m_shared;
    std::vector<Row> m_rows;
    std::vector<Span> m_cells;
    qint64 m_allowed = 0;
    qint64 m_memory = 0;
    QString m_problem;
};
