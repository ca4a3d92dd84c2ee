#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "core/print/FormulaColumnList.h"

// The list a multi-function print prints: its columns as the view shows them (title, width in
// pixels, alignment) and its rows' texts.
struct ReportSource {
    enum class Align { Left, Right, Centre };
    struct Column {
        QString title;
        int widthPixels = 0;
        Align align = Align::Left;
    };
    QList<Column> columns;
    std::vector<QStringList> rows;  // one text per column
};

// What the print preview settings hand to the report layout.
struct ReportRequest {
    enum class Totals { None, Count, Statistics };  // "零", "一", "二"
    enum class Colours { None, BuiltIn, ByRows, ByColumns };

    QString title;
    QString titleFace = QStringLiteral("宋体");
    int titleColour = 0;  // 0x00BBGGRR
    bool titleBold = true;
    int titleSize = 66;  // tenths of a millimetre
    QString dateLine;
    QList<int> columns;  // 0-based source columns to print, in order
    bool serialColumn = false;
    int rowsPerPage = 0;
    int lineStyle = 0;  // 1 to 4; 0 leaves the template's lines
    int paper = 0;      // 0 to 8
    bool landscape = false;
    int fontSize = 30;  // the body's, tenths of a millimetre
    Totals totals = Totals::None;
    QStringList statisticsColumns;  // titles to sum for Totals::Statistics
    int pageNumberPosition = 0;
    Colours colourScheme = Colours::None;
    int colours[3] = {0, 0, 0};  // 0x00BBGGRR: title row, odd, even
    QString remark;
    QList<FormulaColumn> formulaColumns;

    // The colours of the built-in scheme, 0x00BBGGRR of RGB(222,223,206) and RGB(239,239,222).
    static constexpr int kBuiltInTitle = 0xCEDFDE;
    static constexpr int kBuiltInRows = 0xDEEFEF;
};
