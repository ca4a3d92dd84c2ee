#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class TableRows;

// One row of a bill read as a table (a CSV line or a row of a worksheet), as a view into the
// TableRows that hold it: its cells with the padding around them removed, the row as it stands
// in the file, and its 1-based line or row number. Valid while its TableRows lives.
class TableRow {
public:
    TableRow(const TableRows* rows, qsizetype index) : m_rows(rows), m_index(index) {}

    int lineNumber() const;
    qsizetype cellCount() const;
    // The cell at index, "" past the end of a short row.
    QStringView cellView(qsizetype index) const;
    // A copy of the cell, or the cell itself when it is a shared string of a worksheet.
    QString cell(qsizetype index) const;
    QStringList cells() const;
    QString raw() const;
    bool isBlank() const;

private:
    const TableRows* m_rows;
    qsizetype m_index;
};
