#include <gtest/gtest.h>

#include "core/print/ReportPagination.h"
#include "core/print/ReportTable.h"

using Range = ReportTable::Range;

namespace {

// The report template with n body rows of the given height after its four header rows.
ReportTable reportWithRows(int n, int height = 60) {
    ReportTable table;
    table.loadTemplate(ReportTable::Template::Report);
    table.appendRows(n);
    table.setRowHeight(5, n, height);
    table.setHeaderRowCount(4);
    return table;
}

std::vector<std::pair<int, int>> bodies(const ReportPagination& pagination) {
    std::vector<std::pair<int, int>> result;
    for (const ReportPagination::Page& page : pagination.pages) {
        result.emplace_back(page.firstBodyRow, page.lastBodyRow);
    }
    return result;
}

}  // namespace

TEST(ReportTable, TextsFollowInsertedRowsAndColumns) {
    ReportTable table;
    table.loadTemplate(ReportTable::Template::Report);
    table.setText(4, 1, QStringLiteral("时间"));
    table.setText(4, 2, QStringLiteral("收入"));
    table.insertColumns(2, 2);
    table.insertRows(1, 1);
    EXPECT_EQ(table.columnCount(), 4);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.text(5, 1), QStringLiteral("时间"));
    EXPECT_EQ(table.text(5, 2), QString());
    EXPECT_EQ(table.text(5, 4), QStringLiteral("收入"));
    table.setText(5, 3, QStringLiteral("支出"));
    table.setText(5, 1, QString());
    EXPECT_EQ(table.text(5, 3), QStringLiteral("支出"));
    EXPECT_EQ(table.text(5, 4), QStringLiteral("收入"));
    EXPECT_EQ(table.text(9, 9), QString());  // outside: nothing, and no harm
    table.setText(9, 9, QStringLiteral("x"));
    EXPECT_EQ(table.columnWidth(2), ReportTable::kDefaultColumnWidth);
}

TEST(ReportTable, FormatsByRangeWithInsertedCellsAtTheirDefaults) {
    ReportTable table;
    table.loadTemplate(ReportTable::Template::Report);  // centred, size 40
    table.appendRows(3);
    table.setFontSize({1, 1, 7, 2}, 30);
    table.setFontAttributes({5, 2, 2, 1}, ReportTable::Bold);
    table.setBackColor({6, 1, 1, 2}, ReportTable::rgb(222, 223, 206));
    EXPECT_EQ(table.format(5, 2).attributes, ReportTable::Bold);
    EXPECT_EQ(table.format(5, 1).attributes, 0);
    EXPECT_EQ(table.format(7, 2).size, 30);
    // Columns inserted inside the ranges take the defaults; the cells around keep theirs.
    table.insertColumns(2, 1);
    EXPECT_EQ(table.format(7, 2).size, ReportTable::kDefaultFontSize);
    EXPECT_EQ(table.format(7, 2).alignment, ReportTable::TopLeft);
    EXPECT_FALSE(table.format(6, 2).backColour);
    EXPECT_EQ(table.format(6, 3).backColour, ReportTable::rgb(222, 223, 206));
    EXPECT_EQ(table.format(5, 3).attributes, ReportTable::Bold);
    EXPECT_EQ(table.format(4, 3).alignment, ReportTable::MiddleCentre);
    // A merge across the inserted place grows with it.
    table.mergeCells({1, 1, 1, 3});
    table.insertColumns(3, 2);
    ASSERT_TRUE(table.mergedRange(1, 5));
    EXPECT_EQ(*table.mergedRange(1, 5), (Range{1, 1, 1, 5}));
    EXPECT_FALSE(table.mergedRange(2, 1));
}

TEST(ReportTable, LinesByEdgeBits) {
    ReportTable table;
    table.loadTemplate(ReportTable::Template::FreePrint);
    table.insertColumns(2, 2);  // columns 1 to 3
    table.appendRows(3);        // rows 1 to 8
    // Style 3 of the free print: a frame and the lines between rows over rows 5 to 8,
    // columns 2 to 3; then the line between the columns of row 5 alone.
    table.addLines({5, 2, 4, 2}, ReportTable::Frame | ReportTable::InnerHorizontal);
    table.addLines({5, 2, 1, 2}, ReportTable::InnerVertical);
    EXPECT_TRUE(table.verticalLine(6, 2));   // left frame
    EXPECT_TRUE(table.verticalLine(6, 4));   // right frame
    EXPECT_FALSE(table.verticalLine(6, 3));  // no inner vertical in the data rows
    EXPECT_TRUE(table.verticalLine(5, 3));
    EXPECT_TRUE(table.horizontalLine(5, 2));  // top
    EXPECT_TRUE(table.horizontalLine(7, 3));  // between rows
    EXPECT_TRUE(table.horizontalLine(9, 3));  // bottom
    EXPECT_FALSE(table.horizontalLine(4, 2));
    EXPECT_FALSE(table.verticalLine(6, 1));
    // Removing the lines between rows leaves the frame.
    table.removeLines({5, 2, 4, 2}, ReportTable::InnerHorizontal);
    EXPECT_FALSE(table.horizontalLine(7, 3));
    EXPECT_TRUE(table.horizontalLine(9, 3));
    // The report template: a line under row 3, row 4 framed cell by cell.
    table.loadTemplate(ReportTable::Template::Report);
    EXPECT_TRUE(table.horizontalLine(4, 2));
    EXPECT_TRUE(table.verticalLine(4, 2));
    EXPECT_FALSE(table.verticalLine(3, 2));
}

TEST(ReportPagination, RowsPerPageWithTheHeadersOnEveryPage) {
    ReportTable table = reportWithRows(21);
    PrintSettings settings;
    settings.rowsPerPage = 10;
    settings.firstPageNumber = 1;
    table.setPrintSettings(settings);
    const ReportPagination pagination = ReportPagination::paginate(table);
    EXPECT_EQ(bodies(pagination), (std::vector<std::pair<int, int>>{{5, 14}, {15, 24}, {25, 25}}));
    EXPECT_EQ(pagination.pages.back().number, 3);
}

TEST(ReportPagination, ScaleRules) {
    ReportTable table = reportWithRows(1);  // 624 wide
    const struct {
        int scale;
        int width;  // total column width
        double expected;
    } cases[] = {
        {100, 624, 1.0}, {0, 624, 1.0},   {5, 624, 0.2},     {19, 624, 0.2},
        {20, 624, 0.2},  {150, 624, 1.5}, {5000, 624, 10.0}, {-2, 624, 1.0},
        {-2, 3280, 0.5}, {-1, 820, 2.0},  {-1, 3280, 0.5},   {-7, 624, 1.0},
    };
    for (const auto& c : cases) {
        PrintSettings settings;  // A4 portrait: 2100 less 2 × 230 = 1640 wide
        settings.scale = c.scale;
        table.setPrintSettings(settings);
        table.setColumnWidth(1, 2, c.width / 2);
        EXPECT_DOUBLE_EQ(ReportPagination::scaleOf(table), c.expected) << c.scale << " " << c.width;
    }
}

TEST(ReportPagination, AutomaticPagesKeepMergedRowsTogether) {
    // A4 portrait: 2970 less 2 × 230 = 2510 high; headers 4 × 59 = 236; 2274 for the body, so
    // 22 rows of 100 fit on a page.
    ReportTable table = reportWithRows(50, 100);
    EXPECT_EQ(bodies(ReportPagination::paginate(table)),
              (std::vector<std::pair<int, int>>{{5, 26}, {27, 48}, {49, 54}}));
    // Rows 25 to 28 merged: they move together to the second page.
    table.mergeCells({25, 1, 4, 1});
    EXPECT_EQ(bodies(ReportPagination::paginate(table)),
              (std::vector<std::pair<int, int>>{{5, 24}, {25, 46}, {47, 54}}));
    // At 50 % the body has 2510 / 0.5 − 236 = 4784: 47 rows.
    PrintSettings half;
    half.scale = 50;
    table.setPrintSettings(half);
    EXPECT_EQ(bodies(ReportPagination::paginate(table)).front(), (std::pair<int, int>{5, 51}));
}

TEST(ReportPagination, HeadersTallerThanThePageStillMoveOn) {
    ReportTable table = reportWithRows(5, 100);
    table.setRowHeight(1, 1, 5000);  // a title taller than the paper
    EXPECT_EQ(bodies(ReportPagination::paginate(table)),
              (std::vector<std::pair<int, int>>{{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}));
    // A table of header rows only prints one page.
    ReportTable headersOnly = reportWithRows(0);
    EXPECT_EQ(ReportPagination::paginate(headersOnly).pages.size(), 1u);
}
