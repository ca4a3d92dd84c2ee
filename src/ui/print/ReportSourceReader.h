#pragma once

#include "core/print/ReportRequest.h"

class QTableView;

// Reads what a multi-function print prints from a list view: every column of its model,
// column 0 included, with the header's title, the view's width in pixels (0 for a hidden
// column) and the model's alignment, and every row's display texts.
class ReportSourceReader {
public:
    static ReportSource read(const QTableView& view);

    // The titles of the model's columns, in order (the column list of the print settings).
    static QStringList columnTitles(const QTableView& view);
};
