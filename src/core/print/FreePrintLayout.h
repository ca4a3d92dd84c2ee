#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "core/print/ReportTable.h"

struct PrintSource;

// The choices of the free print window from which its table is laid out. The typed boxes are
// handed over as typed; FreePrintSettings says what their numbers mean.
struct FreePrintRequest {
    QList<int> columns;  // 0-based source columns ticked for printing, in list order
    QString title;
    QString titleFont;    // face, a comma, size in points ("黑体,22")
    int paper = 2;        // PrintSettings paper, 1 to 8
    int orientation = 1;  // 0 portrait, 1 landscape
    QString rowsPerPage;
    QString rowHeight;
    int lineStyle = 1;  // 1 to 4
    QString fontSize;
};

// A built table, or why there is none.
struct FreePrintTable {
    enum class Error { None, NoColumn, TemplateUnreadable };
    Error error = Error::None;
    std::shared_ptr<ReportTable> table;  // set when error is None
};

// The title font of a title-font text.
struct TitleFont {
    QString face;
    int points = 22;

    // "face,size": the face before the first comma (empty: "黑体") and the whole number of
    // points after it; an empty text, a missing size or one that is no number give 22. The size
    // is kept within 5 to 200 points, so a slip cannot make a title higher than any paper.
    static TitleFont parse(const QString& text);
};

// The free-print table: from the free-print template, a 0.1 mm spacer column and one column per
// ticked source column (序号 12 mm wide, 经手人 15 mm, every other 26.5 mm), the title merged
// and centred in row 3, the column titles in row 5 and one row per source row after it, the
// chosen lines, font size and row height over the column titles and data, rows 1 to 5 repeated
// on every page, and the page set up for the chosen paper: margins 5 mm left and right, 10 mm at
// the bottom, page numbers at the bottom centre, and the table shrunk to the width only when it
// is wider than the paper allows.
FreePrintTable buildFreePrintTable(const PrintSource& source, const FreePrintRequest& request);

// The width in tenths of a millimetre that a column with this title prints at.
int freePrintColumnWidth(const QString& title);

// The lines of a line style over the column titles (the range's first row) and the data rows
// below them: 1 every line; 2 a frame around the titles and one around the whole range; 3 the
// frame and the lines between rows; 4 every line in the titles row, the frame and the lines
// between columns over the data. Other styles draw nothing.
void addFreePrintLines(ReportTable& table, const ReportTable::Range& range, int style);
