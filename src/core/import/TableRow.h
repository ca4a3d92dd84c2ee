#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One row of a bill read as a table (a CSV line or a row of a worksheet): its cells with the
// padding around them removed, the row as it stands in the file, and its 1-based line or row
// number.
struct TableRow {
    QStringList cells;
    QString raw;
    int lineNumber = 0;

    // The cell at index, "" past the end of a short row.
    QString cell(int index) const {
        return index >= 0 && index < cells.size() ? cells.at(index) : QString();
    }
    bool isBlank() const {
        for (const QString& c : cells) {
            if (!c.isEmpty()) {
                return false;
            }
        }
        return true;
    }
};

using TableRows = QList<TableRow>;
