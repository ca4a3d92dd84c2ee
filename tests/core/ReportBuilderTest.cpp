#include <gtest/gtest.h>

#include "core/print/ReportBuilder.h"
#include "core/print/ReportPagination.h"

using Totals = ReportRequest::Totals;
using Colours = ReportRequest::Colours;

namespace {

// The record list as the main window shows it: the hidden id column, then time, category,
// income, expense (right-aligned amounts).
ReportSource recordList() {
    ReportSource source;
    source.columns = {{QStringLiteral("id"), 0, ReportSource::Align::Left},
                      {QStringLiteral("时间"), 130, ReportSource::Align::Left},
                      {QStringLiteral("收支类别"), 80, ReportSource::Align::Centre},
                      {QStringLiteral("收入"), 70, ReportSource::Align::Right},
                      {QStringLiteral("支出"), 70, ReportSource::Align::Right}};
    // The cells are text, as a list would show them. The third income is deliberately not a
    // number, so totals and formulas have to cope with it: both count "abc" as 0.
    source.rows = {{"7", "2024-05-01", "工资", "12.5", "0"},
                   {"8", "2024-05-02", "餐饮", "3.7", "20.25"},
                   {"9", "2024-05-03", "交通", "abc", "6"}};
    return source;
}

ReportRequest request() {
    ReportRequest r;
    r.title = QStringLiteral("五月收支");
    r.dateLine = QStringLiteral("打印日期:2024年5月20日");
    // Indices into the source's columns, in print order. The hidden id at index 0 is included, so
    // it takes a table column of its own and shifts the time to the next one.
    r.columns = {0, 1, 2, 3, 4};
    return r;
}

// Unwraps the optional result for the tests. The check is EXPECT because gtest's ASSERT macros
// can't be used in a function that returns a value. When building fails, the failure is recorded
// and an empty table is returned, so the empty optional is never dereferenced.
ReportTable buildReportTable(const ReportSource& source, const ReportRequest& r) {
    std::optional<ReportTable> table = ReportBuilder::buildReportTable(source, r);
    EXPECT_TRUE(table.has_value());
    return table ? std::move(*table) : ReportTable();
}

// Table columns after the left rule: column 2 is the first printed one.
constexpr int kFirst = 2;

}  // namespace

TEST(ReportBuilder, ColumnsTitlesAndRules) {
    ReportRequest r = request();
    r.serialColumn = true;
    const ReportTable table = buildReportTable(recordList(), r);
    // The left rule, 序号, five columns, and the spacer made the right rule.
    ASSERT_EQ(table.columnCount(), 8);
    EXPECT_EQ(table.columnWidth(1), 1);
    EXPECT_EQ(table.columnWidth(kFirst), 130);
    EXPECT_EQ(table.columnWidth(kFirst + 1), 0);    // the hidden id column prints 0 wide
    EXPECT_EQ(table.columnWidth(kFirst + 2), 429);  // 130 px × 3.3
    EXPECT_EQ(table.columnWidth(8), 1);
    EXPECT_EQ(table.text(4, kFirst), QStringLiteral("序号"));
    EXPECT_EQ(table.text(6, kFirst), QStringLiteral("2"));
    EXPECT_EQ(table.text(4, kFirst + 3), QStringLiteral("收支类别"));
    EXPECT_EQ(table.text(5, kFirst + 4), QStringLiteral("12.5"));
    EXPECT_EQ(table.format(5, kFirst + 4).alignment, ReportTable::MiddleRight);
    EXPECT_EQ(table.format(5, kFirst + 3).alignment, ReportTable::MiddleCentre);
    EXPECT_EQ(table.format(5, kFirst + 2).alignment, ReportTable::MiddleLeft);
    // Title and date line over the whole width; the body font and the bold column titles.
    EXPECT_EQ(table.text(1, 2), QStringLiteral("五月收支"));
    EXPECT_EQ(table.documentTitle(), QStringLiteral("五月收支"));  // a PDF's Title
    EXPECT_EQ(*table.mergedRange(1, 8), (ReportTable::Range{1, 2, 1, 7}));
    EXPECT_EQ(table.rowHeight(1), 3 * 66);
    EXPECT_EQ(table.format(2, 2).alignment, ReportTable::BottomRight);
    EXPECT_EQ(table.format(4, kFirst + 2).attributes & ReportTable::Bold, ReportTable::Bold);
    EXPECT_EQ(table.format(6, kFirst + 2).size, 30);
    EXPECT_EQ(table.rowHeight(4), 64);
    EXPECT_EQ(table.rowHeight(5), 60);
    // The hairlines: under the date line, under the table, and the two side columns.
    EXPECT_EQ(table.rowHeight(3), 1);
    EXPECT_EQ(table.rowHeight(table.rowCount()), 1);
    EXPECT_EQ(table.format(6, 1).backColour, 0u);
    EXPECT_EQ(table.format(6, 8).backColour, 0u);
    EXPECT_EQ(table.headerRowCount(), 4);
    EXPECT_EQ(table.printSettings().scale, PrintSettings::kShrinkToWidth);
    EXPECT_EQ(table.printSettings().marginLeft, 180);
}

TEST(ReportBuilder, TotalsRows) {
    ReportRequest r = request();
    r.totals = Totals::Statistics;
    r.statisticsColumns = {QStringLiteral("收入"), QStringLiteral("支出"),
                           QStringLiteral("无此列")};
    ReportTable table = buildReportTable(recordList(), r);
    const int totalsRow = 8;
    EXPECT_EQ(table.text(totalsRow, kFirst), QStringLiteral("统 计"));
    // Exact to the cent in the list's amount format; "abc" adds 0.
    EXPECT_EQ(table.text(totalsRow, kFirst + 3), QStringLiteral("16.2"));
    EXPECT_EQ(table.text(totalsRow, kFirst + 4), QStringLiteral("26.25"));
    EXPECT_EQ(table.format(totalsRow, kFirst + 4).attributes, ReportTable::Bold);

    // Sums that binary floating point gets wrong, beyond 32 bits, and the list's amounts of a
    // month: each column's rows and the sum expected.
    const struct {
        QStringList amounts;
        QString sum;
    } cases[] = {
        {{"0.1", "0.2", "0"}, "0.3"},
        {{"3000000000.9", "3000000000.9", "3000000000.9"}, "9000000002.7"},
        {{"16000.01", "38.24", "0"}, "16038.25"},
        {{"9800.1", "55.7", "0"}, "9855.8"},
        {{"-0.1", "0.3", "-0.2"}, "0"},
        {{"0.00001", "12元", "x"}, "12.00001"},
        {{"99999999999999", "1", "0"}, "100000000000000"},
    };
    for (const auto& c : cases) {
        ReportSource source = recordList();
        for (int i = 0; i < 3; ++i) {
            source.rows[static_cast<size_t>(i)][3] = c.amounts[i];
        }
        table = buildReportTable(source, r);
        EXPECT_EQ(table.text(totalsRow, kFirst + 3), c.sum) << c.amounts.join(' ').toStdString();
    }

    r.totals = Totals::Count;
    table = buildReportTable(recordList(), r);
    EXPECT_EQ(table.text(totalsRow, kFirst), QStringLiteral(" 合计共 3 条记录"));
    EXPECT_EQ(table.mergedRange(totalsRow, kFirst + 4)->columns, 5);
    EXPECT_EQ(table.rowHeight(totalsRow), 64);
}

TEST(ReportBuilder, AFormulaColumnOverTwoAmountColumns) {
    ReportRequest r = request();
    r.formulaColumns = {{QStringLiteral("结余"), QStringLiteral("[收入]-[支出]")},
                        {QStringLiteral("双倍"), QStringLiteral("[收入]*2")}};
    const ReportTable table = buildReportTable(recordList(), r);
    // Formula columns follow the five source columns, in the order they were requested.
    const int balance = kFirst + 5;
    EXPECT_EQ(table.text(4, balance), QStringLiteral("结余"));
    EXPECT_EQ(table.text(5, balance), QStringLiteral("12.5"));
    // 3.7 - 20.25 = -16.55, so formulas keep the fractions that the totals drop. In the next row
    // "abc" counts as 0, which gives 0 - 6 = -6.
    EXPECT_EQ(table.text(6, balance), QStringLiteral("-16.55"));
    EXPECT_EQ(table.text(7, balance), QStringLiteral("-6"));
    EXPECT_EQ(table.text(6, balance + 1), QStringLiteral("7.4"));
    EXPECT_EQ(table.format(6, balance).alignment, ReportTable::MiddleCentre);
    EXPECT_EQ(table.columnWidth(balance), ReportTable::kDefaultColumnWidth);
    EXPECT_EQ(table.mergedRange(1, 2)->columns, table.columnCount() - 1);  // the title grew
}

TEST(ReportBuilder, ColourSchemes) {
    const ReportTable::Rgb title = ReportTable::rgb(222, 223, 206);
    const ReportTable::Rgb rows = ReportTable::rgb(239, 239, 222);
    const ReportTable::Rgb red = ReportTable::rgb(255, 0, 0);
    const ReportTable::Rgb blue = ReportTable::rgb(0, 0, 255);
    const struct {
        Colours scheme;
        // Index 0 colours the column titles and the totals row; 1 and 2 alternate over the
        // records. Values are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue. The built-in
        // scheme uses index 1 for both records checked, and its 0 at index 2 must not turn the
        // second one black.
        int colours[3];
        ReportTable::Rgb header, row1col1, row1col2, row2col1;
    } cases[] = {
        {Colours::BuiltIn,
         {ReportRequest::kBuiltInTitle, ReportRequest::kBuiltInRows, 0},
         title,
         rows,
         rows,
         rows},
        {Colours::ByRows,
         {ReportRequest::kBuiltInTitle, 0x0000FF, 0xFF0000},
         title,
         red,
         red,
         blue},
        {Colours::ByColumns,
         {ReportRequest::kBuiltInTitle, 0x0000FF, 0xFF0000},
         title,
         red,
         blue,
         red},
    };
    for (const auto& c : cases) {
        ReportRequest r = request();
        // Adds a totals row at row 8, so that its colour can be compared with that of the column
        // titles.
        r.totals = Totals::Count;
        r.colourScheme = c.scheme;
        std::copy(std::begin(c.colours), std::end(c.colours), r.colours);
        const ReportTable table = buildReportTable(recordList(), r);
        SCOPED_TRACE(static_cast<int>(c.scheme));
        EXPECT_EQ(table.format(4, kFirst).backColour, c.header);
        EXPECT_EQ(table.format(5, kFirst).backColour, c.row1col1);
        EXPECT_EQ(table.format(5, kFirst + 1).backColour, c.row1col2);
        EXPECT_EQ(table.format(6, kFirst).backColour, c.row2col1);
        EXPECT_EQ(table.format(8, kFirst).backColour, c.header);  // the totals row
    }
    // Without a scheme the cell has no background at all, which differs from a background of 0,
    // black.
    EXPECT_FALSE(buildReportTable(recordList(), request()).format(5, kFirst).backColour);
}

TEST(ReportBuilder, RemarkRowsPerPageAndLineStyles) {
    ReportRequest r = request();
    r.remark = QStringLiteral("备注：五月的账");
    r.rowsPerPage = 2;
    r.lineStyle = 2;
    r.landscape = true;
    r.paper = 3;
    r.pageNumberPosition = 5;
    const ReportTable table = buildReportTable(recordList(), r);
    // The remark takes the last three of the 11 rows, so it starts at row 9. Its text is in column
    // 1, not at kFirst like the title.
    const int remarkRow = table.rowCount() - 2;
    EXPECT_EQ(table.text(remarkRow, 1), QStringLiteral("备注：五月的账"));
    EXPECT_EQ(table.rowHeight(table.rowCount()), 150);
    EXPECT_EQ(table.format(remarkRow, 1).alignment, ReportTable::TopLeft);
    EXPECT_FALSE(table.verticalLine(5, kFirst + 2));  // style 2: no lines between columns
    EXPECT_EQ(table.printSettings().orientation, 1);
    EXPECT_EQ(table.printSettings().paper, 3);
    EXPECT_EQ(table.printSettings().pageNumberPosition, 5);
    // Seven body rows, two a page: the records, the rule under them and the remark's three.
    EXPECT_EQ(ReportPagination::paginate(table).pages.size(), 4u);
}
