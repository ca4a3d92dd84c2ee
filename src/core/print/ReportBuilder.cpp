/*
 * Turns a list's rows and a print request into a finished report table, starting from the report
 * template. buildReportTable first makes room for columns and rows, writes the texts, then adds
 * formula columns, totals, lines and colours, and last the hairline frame, the remark and the page
 * settings. The order matters, because later steps read texts and font sizes back from the table,
 * and every inserted column shifts the numbers of those after it. Rows and columns count from 1,
 * and a range is given as row, column, number of rows, number of columns.
 */
#include "core/print/ReportBuilder.h"

#include <algorithm>

#include "core/print/ExactAmountSum.h"
#include "core/print/FormulaEvaluator.h"
#include "core/settings/SettingColour.h"
#include "core/text/TextFormats.h"

namespace ReportBuilder {

namespace {

using Range = ReportTable::Range;

constexpr int kSerialWidth = 130;
// Column widths come in pixels and are kept in tenths of a millimetre: 75 pixels give 247.5, cut
// to 247 (24.7 mm).
constexpr double kPixelsToTenths = 3.3;
constexpr int kMargin = 180;
constexpr int kRemarkHeight = 150;
constexpr int kRemarkRows = 3;
constexpr int kRemarkFontSize = 30;
// Header rows: the title, the date line, the rule under it and the column titles.
constexpr int kTitleRow = 1;
constexpr int kDateRow = 2;
constexpr int kRuleRow = 3;
constexpr int kColumnTitleRow = 4;
constexpr int kHeaderRows = 4;

// The mask clears the top byte, so only the 24 colour bits reach the table.
ReportTable::Rgb rgbOf(int bgr) {
    return SettingColour::toRgb(bgr) & 0xFFFFFFu;
}

int alignmentOf(ReportSource::Align align) {
    switch (align) {
        case ReportSource::Align::Right:
            return ReportTable::MiddleRight;
        case ReportSource::Align::Centre:
            return ReportTable::MiddleCentre;
        case ReportSource::Align::Left:
            break;
    }
    return ReportTable::MiddleLeft;
}

// The exact sum of the numbers at the start of the texts, in the list's amount format.
QString columnSum(const ReportTable& table, int column, int firstRow, int lastRow) {
    ExactAmountSum sum;
    for (int row = firstRow; row <= lastRow; ++row) {
        sum.add(table.text(row, column));
    }
    return sum.text();
}

// A black hairline: the range framed, painted black and 0.1 mm thick.
void rule(ReportTable& table, const Range& range, bool row) {
    // Black paint on a row or column one tenth of a millimetre thick is what shows as the line.
    // Only the first row or column of the range is resized, so callers pass a range one row high
    // or one column wide.
    table.addLines(range);
    table.setBackColor(range, 0);
    if (row) {
        table.setRowHeight(range.row, 1, 1);
    } else {
        table.setColumnWidth(range.column, 1, 1);
    }
}

}  // namespace

QString countText(int records) {
    return QStringLiteral(" 合计共 ") + QString::number(records) + QStringLiteral(" 条记录");
}

std::optional<ReportTable> buildReportTable(const ReportSource& source,
                                            const ReportRequest& request) {
    ReportTable table;
    // Everything below builds on the template's rows and columns, so without it there is no report
    // at all.
    if (!table.loadTemplate(ReportTable::Template::Report)) {
        return std::nullopt;
    }
    const int n = static_cast<int>(source.rows.size());
    const int k = static_cast<int>(request.columns.size());
    const int s = request.serialColumn ? 1 : 0;
    const int f = static_cast<int>(request.formulaColumns.size());
    const bool hasTotals = request.totals != ReportRequest::Totals::None;
    const int firstData = kColumnTitleRow + 1;
    const int lastData = kColumnTitleRow + n;

    // Columns: the data columns s+1 … s+k, the template's second column stays last (a spacer).
    table.insertColumns(2, k - 1 + s);
    // The appended rows follow the four header rows, one per record plus one for totals. With 10
    // records and a count, data fill rows 5 to 14 and the totals go in row 15.
    table.appendRows(n + (hasTotals ? 1 : 0));

    if (request.serialColumn) {
        table.setColumnWidth(1, 1, kSerialWidth);
        // This centres the data cells of some printed columns as well; the loop below then gives
        // each data column its own alignment, so it has to run after this.
        table.setAlignment({kColumnTitleRow, 1, n + 1, std::max(k, 1)}, ReportTable::MiddleCentre);
        table.setText(kColumnTitleRow, 1, kSerialTitle);
        for (int j = 1; j <= n; ++j) {
            table.setText(kColumnTitleRow + j, 1, QString::number(j));
        }
    }

    for (int i = 1; i <= k; ++i) {
        const int c = s + i;
        // An index outside the source gives a default column, with an empty title and width 0,
        // rather than a failure; the cell texts below are fetched with value() for the same
        // reason.
        const ReportSource::Column column = source.columns.value(request.columns[i - 1]);
        table.setColumnWidth(c, 1, static_cast<int>(column.widthPixels * kPixelsToTenths));
        if (n > 0) {
            table.setAlignment({firstData, c, n, 1}, alignmentOf(column.align));
        }
        table.setText(kColumnTitleRow, c, column.title);
        table.setAlignment({kColumnTitleRow, c, 1, 1}, ReportTable::MiddleCentre);
    }

    // The title over the whole first row.
    const Range titleRow{kTitleRow, 1, 1, table.columnCount()};
    // The merge also takes in the spacer, the last column at this point.
    table.mergeCells(titleRow);
    table.setText(kTitleRow, 1, request.title);
    table.setFontName(titleRow, request.titleFace);
    table.setTextColor(titleRow, rgbOf(request.titleColour));
    table.setFontSize(titleRow, request.titleSize);
    table.setAlignment(titleRow, ReportTable::MiddleCentre);
    if (request.titleBold) {
        table.setFontAttributes(titleRow, ReportTable::Bold);
    }
    // Three times the title's font size: 66 gives a row 198 high, or 19.8 mm.
    table.setRowHeight(kTitleRow, 1, 3 * table.fontSize(kTitleRow, 1));

    for (int j = 1; j <= n; ++j) {
        const QStringList& texts = source.rows[static_cast<size_t>(j - 1)];
        for (int i = 1; i <= k; ++i) {
            table.setText(kColumnTitleRow + j, s + i, texts.value(request.columns[i - 1]));
        }
    }

    // The body font size of the request is applied only near the end, so this is the template's
    // size, and the row heights follow it rather than request.fontSize. A template size of 30
    // would give 48 for the title row and 45 for data rows.
    const int titleFontSize = table.fontSize(kColumnTitleRow, 1);
    table.setRowHeight(kColumnTitleRow, 1, static_cast<int>(1.6 * titleFontSize));
    table.setRowHeight(firstData, n, static_cast<int>(1.5 * titleFontSize));

    // Formula columns before the spacer, computed from the row's printed columns.
    if (f > 0) {
        // The new columns take the spacer's place and push it right: with a serial column, three
        // data columns and two formulas, the formulas land in columns 5 and 6 and the spacer moves
        // from 5 to 7.
        const int firstFormula = table.columnCount();
        table.insertColumns(firstFormula, f);
        const int printed = s + k;
        for (int g = 0; g < f; ++g) {
            table.setText(kColumnTitleRow, firstFormula + g, request.formulaColumns[g].name);
        }
        for (int j = 1; j <= n; ++j) {
            // The cells pair each column title with the text already written in the table, so the
            // data rows must be filled first. Only the serial and data columns go in; a formula
            // does not see the result of another formula.
            QList<FormulaCell> row;
            row.reserve(printed);
            for (int c = 1; c <= printed; ++c) {
                row.append({table.text(kColumnTitleRow, c), table.text(kColumnTitleRow + j, c)});
            }
            for (int g = 0; g < f; ++g) {
                table.setText(kColumnTitleRow + j, firstFormula + g,
                              amountText(evaluateFormula(request.formulaColumns[g].formula, row)));
            }
        }
        if (n > 0) {
            table.setAlignment({firstData, firstFormula, n, f}, ReportTable::MiddleCentre);
        }
    }

    // Read again because formula columns may have moved the spacer; the totals and colours below
    // stop one column before it.
    const int spacer = table.columnCount();
    const int totalsRow = lastData + 1;
    if (request.totals == ReportRequest::Totals::Count) {
        table.setText(totalsRow, 1, countText(n));
        table.setFontAttributes({totalsRow, 1, 1, 2}, ReportTable::Bold);
        // The font size is taken two rows up: a data row when there are two or more records, the
        // column title row when there is one.
        table.setRowHeight(totalsRow, 1, static_cast<int>(1.6 * table.fontSize(totalsRow - 2, 1)));
        table.mergeCells({totalsRow, 1, 1, spacer - 1});
    } else if (request.totals == ReportRequest::Totals::Statistics) {
        // The label is written before the sums, so without a serial column a sum of the first
        // column takes its place.
        table.setText(totalsRow, 1, kStatisticsText);
        for (const QString& title : request.statisticsColumns) {
            for (int c = 1; c < spacer; ++c) {
                // Columns are found by their printed title, so formula columns can be summed too.
                // The first match ends the search: of two columns with the same title only the
                // left one gets a sum, and a title that matches none is passed over.
                if (table.text(kColumnTitleRow, c) == title) {
                    table.setText(totalsRow, c, columnSum(table, c, firstData, lastData));
                    break;
                }
            }
        }
        table.setFontAttributes({totalsRow, 1, 1, table.columnCount()}, ReportTable::Bold);
        table.setAlignment({totalsRow, 1, 1, table.columnCount()}, ReportTable::MiddleCentre);
    }

    // The date line over the whole second row.
    const Range dateRow{kDateRow, 1, 1, table.columnCount()};
    // Merged after the formula columns are in, so that the line spans them as well.
    table.mergeCells(dateRow);
    table.setText(kDateRow, 1, request.dateLine);
    table.setAlignment(dateRow, ReportTable::BottomRight);
    table.setFontAttributes(dateRow, ReportTable::Bold);
    table.setFontSize(dateRow, table.fontSize(kColumnTitleRow, 1));

    // From the column title row to the last row, which is the totals row when there is one; the
    // hairline frame is not there yet.
    const Range lined{kColumnTitleRow, 1, table.rowCount() - kColumnTitleRow + 1,
                      table.columnCount()};
    switch (request.lineStyle) {
        case 1:
            table.addLines(lined, ReportTable::InnerHorizontal | ReportTable::InnerVertical);
            break;
        case 2:
            table.removeLines(lined, ReportTable::InnerVertical);
            break;
        case 3:
            table.addLines(lined, ReportTable::InnerHorizontal);
            // Style 3 takes the vertical lines out of the column title row only; the rows below
            // keep what the template gives them.
            table.removeLines({kColumnTitleRow, 1, 1, table.columnCount()},
                              ReportTable::InnerVertical);
            break;
        case 4:
            table.addLines(lined, ReportTable::InnerVertical);
            break;
        default:
            break;
    }

    // Colours over the columns before the spacer. The built-in scheme's line under row
    // "rows per page" is left out: that row number counts the header rows and does not follow the
    // pages.
    const int coloured = spacer - 1;
    const ReportTable::Rgb colour1 = rgbOf(request.colours[0]);
    const ReportTable::Rgb colour2 = rgbOf(request.colours[1]);
    const ReportTable::Rgb colour3 = rgbOf(request.colours[2]);
    if (request.colourScheme != ReportRequest::Colours::None && coloured > 0) {
        // The column titles and the totals row share the first colour, even when there are no
        // records.
        table.setBackColor({kColumnTitleRow, 1, 1, coloured}, colour1);
        if (n > 0) {
            switch (request.colourScheme) {
                case ReportRequest::Colours::BuiltIn:
                    table.setBackColor({firstData, 1, n, coloured}, colour2);
                    break;
                case ReportRequest::Colours::ByRows:
                    for (int j = 1; j <= n; ++j) {
                        // Rows count from the first record: records 1, 3, 5 take the second colour
                        // and 2, 4, 6 the third.
                        table.setBackColor({kColumnTitleRow + j, 1, 1, coloured},
                                           j % 2 == 1 ? colour2 : colour3);
                    }
                    break;
                case ReportRequest::Colours::ByColumns:
                    for (int c = 1; c <= coloured; ++c) {
                        // The serial column counts as column 1 here, so with it the first data
                        // column takes the third colour.
                        table.setBackColor({firstData, c, n, 1}, c % 2 == 1 ? colour2 : colour3);
                    }
                    break;
                case ReportRequest::Colours::None:
                    break;
            }
        }
        if (hasTotals) {
            table.setBackColor({totalsRow, 1, 1, coloured}, colour1);
        }
    }

    // Hairline rules: under the date line, under the table, and down both sides of it.
    if (coloured > 0) {
        table.mergeCells({kRuleRow, 1, 1, coloured});
    }
    rule(table, {kRuleRow, 1, 1, std::max(coloured, 1)}, true);
    const int lastTableRow = table.rowCount();
    // The rule below the table needs a row of its own, added after the last one so that no data or
    // totals row is squeezed to 0.1 mm.
    table.insertRows(lastTableRow + 1, 1);
    rule(table, {lastTableRow + 1, 1, 1, table.columnCount()}, true);
    // Column titles to last table row, without the bottom rule: with 15 table rows this is 12.
    const int ruledRows = lastTableRow - kColumnTitleRow + 1;
    // From here column 1 is the left hairline and all other columns have moved one to the right,
    // so spacer, coloured and the earlier column numbers no longer fit.
    table.insertColumns(1, 1);
    rule(table, {kColumnTitleRow, 1, ruledRows, 1}, false);
    // The last column is the template's spacer, which now becomes the right-hand hairline.
    rule(table, {kColumnTitleRow, table.columnCount(), ruledRows, 1}, false);

    if (!request.remark.isEmpty()) {
        const int remarkRow = table.rowCount() + 1;
        table.appendRows(kRemarkRows);
        // The text goes into the top left cell of the block that is then merged over three rows,
        // since column 1 alone is only 0.1 mm wide.
        table.setText(remarkRow, 1, request.remark);
        table.setAlignment({remarkRow, 1, 1, 1}, ReportTable::TopLeft);
        table.mergeCells({remarkRow, 1, kRemarkRows, table.columnCount() - 1});
        table.setFontSize({remarkRow, 1, kRemarkRows, table.columnCount() - 1}, kRemarkFontSize);
        table.setRowHeight(remarkRow + kRemarkRows - 1, 1, kRemarkHeight);
    }

    if (table.rowCount() - 1 >= kColumnTitleRow) {
        // The range ends one row before the last. Without a remark, that leaves out only the
        // bottom hairline; with one, it reaches the remark's first two rows.
        table.setFontSize(
            {kColumnTitleRow, 1, table.rowCount() - kColumnTitleRow, table.columnCount()},
            request.fontSize);
    }
    // Done again over the full width because formula titles were written without an alignment of
    // their own.
    table.setAlignment({kColumnTitleRow, 1, 1, table.columnCount()}, ReportTable::MiddleCentre);
    table.setFontAttributes({kColumnTitleRow, 1, 1, table.columnCount()}, ReportTable::Bold);

    // The title, date line, rule and column titles count as header rows, which pagination repeats
    // at the top of every page.
    table.setHeaderRowCount(kHeaderRows);
    PrintSettings settings;
    settings.marginLeft = settings.marginTop = settings.marginRight = settings.marginBottom =
        kMargin;
    // Values outside the lists go to the nearest entry, so a paper of 9 becomes 8 and −1 becomes
    // 0, the default paper.
    settings.paper = std::clamp(request.paper, 0, 8);
    settings.orientation = request.landscape ? 1 : 0;
    // A table wider than the printable width is scaled down to fit, while a narrower one keeps its
    // size.
    settings.scale = PrintSettings::kShrinkToWidth;
    // A negative number becomes 0, which means as many rows as fit.
    settings.rowsPerPage = std::max(0, request.rowsPerPage);
    settings.pageNumberPosition = std::clamp(request.pageNumberPosition, 0, 6);
    table.setPrintSettings(settings);
    table.setDocumentTitle(request.title);
    return table;
}

}  // namespace ReportBuilder
