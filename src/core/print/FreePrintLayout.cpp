/*
 * Turns the choices of the free print window and the source rows into a finished ReportTable, or
 * an error with no table. Control runs once through buildFreePrintTable: columns are inserted and
 * sized first, then the title, the data rows, the lines and fonts, and last the page setup, which
 * needs the width measured earlier. TitleFont::parse, freePrintColumnWidth and addFreePrintLines
 * each settle one part of the look, while FreePrintSettings turns the typed numbers into usable
 * ones.
 */
#include "core/print/FreePrintLayout.h"

#include <QStringList>

#include <algorithm>

#include "core/print/FreePrintSettings.h"
#include "core/print/PrintSource.h"

namespace {

// Rows of the free-print template.
constexpr int kTitleRow = 3;
// Data starts in the row after this one. The same number is also the count of header rows, so
// moving the column titles moves both.
constexpr int kColumnTitleRow = 5;
constexpr int kSpacerWidth = 1;
constexpr int kMinTitlePoints = 5;
constexpr int kMaxTitlePoints = 200;

}  // namespace

// Only the first comma splits: "黑体, 300" gives 200 points after clamping, ",18" gives 黑体 at 18,
// and "黑体,18.5" stays at 22 because toInt rejects the fraction.
TitleFont TitleFont::parse(const QString& text) {
    TitleFont font;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    font.face = (comma < 0 ? text : text.left(comma)).trimmed();
    if (font.face.isEmpty()) {
        font.face = QStringLiteral("黑体");
    }
    if (comma >= 0) {
        bool ok = false;
        const int points = text.mid(comma + 1).trimmed().toInt(&ok);
        if (ok) {
            font.points = std::clamp(points, kMinTitlePoints, kMaxTitlePoints);
        }
    }
    return font;
}

int freePrintColumnWidth(const QString& title) {
    if (title == QStringLiteral("序号")) {
        return 120;
    }
    if (title == QStringLiteral("经手人")) {
        return 150;
    }
    return 265;
}

void addFreePrintLines(ReportTable& table, const ReportTable::Range& range, int style) {
    using R = ReportTable;
    const ReportTable::Range titles{range.row, range.column, 1, range.columns};
    // Has 0 rows when the range holds the titles alone; style 4 then skips it.
    const ReportTable::Range data{range.row + 1, range.column, range.rows - 1, range.columns};
    switch (style) {
        case 1:
            table.addLines(range, R::AllLines);
            break;
        case 2:
            table.addLines(titles, R::Frame);
            table.addLines(range, R::Frame);
            break;
        case 3:
            table.addLines(range, R::Frame | R::InnerHorizontal);
            break;
        case 4:
            table.addLines(titles, R::AllLines);
            if (data.rows > 0) {
                table.addLines(data, R::Frame | R::InnerVertical);
            }
            break;
        default:
            break;
    }
}

FreePrintTable buildFreePrintTable(const PrintSource& source, const FreePrintRequest& request) {
    FreePrintTable built;
    const int t = static_cast<int>(request.columns.size());
    // Checked before the template is loaded, because everything below counts on at least one
    // column after the spacer.
    if (t == 0) {
        built.error = FreePrintTable::Error::NoColumn;
        return built;
    }
    const TitleFont titleFont = TitleFont::parse(request.titleFont);
    auto table = std::make_shared<ReportTable>();
    if (!table->loadTemplate(ReportTable::Template::FreePrint)) {
        built.error = FreePrintTable::Error::TemplateUnreadable;
        return built;
    }

    // Column 1 is the spacer; the ticked columns follow it as columns 2 to t+1.
    table->insertColumns(2, t);
    table->setColumnWidth(1, 1, kSpacerWidth);
    for (int i = 0; i < t; ++i) {
        const QString title = source.titles.value(request.columns.at(i));
        table->setColumnWidth(2 + i, 1, freePrintColumnWidth(title));
        table->setText(kColumnTitleRow, 2 + i, title);
    }
    // Taken once every column has its width. Titles 序号, 经手人 and one other contribute 1 + 120 + 150
    // + 265 = 536 tenths of a millimetre.
    const long long totalWidth = table->totalWidth();

    const ReportTable::Range titleCells{kTitleRow, 2, 1, t};
    table->mergeCells(titleCells);
    table->setText(kTitleRow, 2, request.title.trimmed());
    table->setFontAttributes(titleCells, ReportTable::Bold);
    table->setAlignment(titleCells, ReportTable::MiddleCentre);
    const ReportTable::Range titleRow{kTitleRow, 1, 1, t + 1};
    table->setFontName(titleRow, titleFont.face);
    table->setFontSize(titleRow, titleFont.points * 5);

    const int dataRows = static_cast<int>(source.rows.size());
    table->appendRows(dataRows);
    for (int r = 0; r < dataRows; ++r) {
        const QStringList& texts = source.rows[static_cast<size_t>(r)];
        for (int i = 0; i < t; ++i) {
            // value() gives an empty text for a row shorter than the column index, so its cell
            // stays blank.
            table->setText(kColumnTitleRow + 1 + r, 2 + i, texts.value(request.columns.at(i)));
        }
    }
    table->setRowHeight(kColumnTitleRow, dataRows + 1,
                        FreePrintSettings::rowHeightFrom(request.rowHeight));

    // Leaves out the spacer. With 3 columns and 10 source rows it covers rows 5 to 15 and columns
    // 2 to 4.
    const ReportTable::Range body{kColumnTitleRow, 2, dataRows + 1, t};
    addFreePrintLines(*table, body, request.lineStyle);
    // A size of 0 means no number was typed, and the body keeps the font size it already has.
    if (const int size = FreePrintSettings::fontSizeFrom(request.fontSize); size > 0) {
        table->setFontSize(body, size);
    }
    table->setAlignment(body, ReportTable::MiddleCentre);
    table->setHeaderRowCount(kColumnTitleRow);

    PrintSettings settings;
    // An unknown paper moves to the nearest end of the range: 0 becomes 1 and 12 becomes 8.
    settings.paper = std::clamp(request.paper, 1, 8);
    settings.orientation = request.orientation == 1 ? 1 : 0;
    settings.marginLeft = 50;
    settings.marginTop = 0;
    settings.marginRight = 50;
    settings.marginBottom = 100;
    settings.pageNumberPosition = 5;
    settings.rowsPerPage = FreePrintSettings::rowsPerPageFrom(request.rowsPerPage);
    // Asks this same object for its width, so paper, orientation and side margins must be set
    // before this line.
    settings.scale = totalWidth > settings.printableWidth() ? PrintSettings::kFitWidth : 100;
    table->setPrintSettings(settings);
    table->setDocumentTitle(request.title.trimmed());

    built.table = std::move(table);
    return built;
}
