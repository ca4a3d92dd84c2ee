#pragma once

#include <QString>

// A table read as the texts it shows: column titles, rows, the text of a cell. The record list,
// the loan list and the comparison table implement it beside their item models, so that what
// reads a list whole (the export) needs to know none of them and reads a cell without wrapping
// it in a QVariant. Rows and columns count from 0; a cell outside the table is an empty text.
class TextTable {
public:
    virtual int textColumnCount() const = 0;
    virtual QString columnTitle(int column) const = 0;
    virtual int textRowCount() const = 0;
    virtual QString cellText(int row, int column) const = 0;

protected:
    TextTable() = default;
    TextTable(const TextTable&) = default;
    TextTable& operator=(const TextTable&) = default;
    ~TextTable() = default;
};
