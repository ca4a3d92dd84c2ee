#include <gtest/gtest.h>

#include <QAbstractTableModel>

#include "core/print/FreePrintLayout.h"
#include "core/print/PrintSource.h"

namespace {

// Four columns, three rows: "序号", "时间", "经手人", "备注".
PrintSource sampleSource() {
    PrintSource source;
    source.titles = QStringList{"序号", "时间", "经手人", "备注"};
    source.rows = {{"1", "2024-05-01", "小王", "午饭"},
                   {"2", "2024-05-02", "小李", "车费"},
                   {"3", "2024-05-03", "小王", ""}};
    return source;
}

FreePrintRequest request(QList<int> columns, int lineStyle = 1) {
    FreePrintRequest r;
    r.columns = std::move(columns);
    r.title = QStringLiteral(" Orlwen记账本 ");
    r.titleFont = QStringLiteral("楷体,30");
    r.paper = 2;
    r.orientation = 1;
    r.rowsPerPage = QStringLiteral("20");
    r.rowHeight = QStringLiteral("80");
    r.lineStyle = lineStyle;
    return r;
}

// A source of `n` columns titled "列1"… with no rows.
PrintSource columnsOnly(int n) {
    PrintSource source;
    for (int i = 1; i <= n; ++i) {
        source.titles << QStringLiteral("列%1").arg(i);
    }
    return source;
}

}  // namespace

TEST(FreePrintLayout, LaysOutTheTickedColumnsUnderTheTitle) {
    const FreePrintTable built = buildFreePrintTable(sampleSource(), request({2, 0, 3}));
    ASSERT_EQ(built.error, FreePrintTable::Error::None);
    const ReportTable& t = *built.table;

    // The spacer, then the ticked columns in the order given: 经手人 15 mm, 序号 12 mm, 26.5 mm.
    ASSERT_EQ(t.columnCount(), 4);
    EXPECT_EQ(t.columnWidth(1), 1);
    EXPECT_EQ(t.columnWidth(2), 150);
    EXPECT_EQ(t.columnWidth(3), 120);
    EXPECT_EQ(t.columnWidth(4), 265);

    // The title, trimmed, merged over the printed columns of row 3, bold and centred in the
    // title font at 5 tenths of a millimetre per point.
    EXPECT_EQ(t.mergedRange(3, 4), (ReportTable::Range{3, 2, 1, 3}));
    EXPECT_EQ(t.text(3, 2), QStringLiteral("Orlwen记账本"));
    EXPECT_EQ(t.documentTitle(), QStringLiteral("Orlwen记账本"));  // a PDF's Title
    const ReportTable::CellFormat title = t.format(3, 2);
    EXPECT_EQ(title.face, QStringLiteral("楷体"));
    EXPECT_EQ(title.size, 150);
    EXPECT_EQ(title.attributes, ReportTable::Bold);
    EXPECT_EQ(title.alignment, ReportTable::MiddleCentre);

    // Column titles in row 5, then one row per source row, centred, in the template's size.
    ASSERT_EQ(t.rowCount(), 8);
    const QStringList expected[] = {{"经手人", "序号", "备注"},
                                    {"小王", "1", "午饭"},
                                    {"小李", "2", "车费"},
                                    {"小王", "3", ""}};
    for (int row = 5; row <= 8; ++row) {
        for (int column = 2; column <= 4; ++column) {
            EXPECT_EQ(t.text(row, column), expected[row - 5].at(column - 2)) << row << column;
            EXPECT_EQ(t.format(row, column).alignment, ReportTable::MiddleCentre);
            EXPECT_EQ(t.fontSize(row, column), 40);
        }
        EXPECT_EQ(t.rowHeight(row), 80);
    }
    EXPECT_EQ(t.text(6, 1), QString());
    EXPECT_EQ(t.rowHeight(3), 153);
    EXPECT_EQ(t.headerRowCount(), 5);

    const PrintSettings& s = t.printSettings();
    EXPECT_EQ(s.paper, 2);
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.marginLeft, 50);
    EXPECT_EQ(s.marginTop, 0);
    EXPECT_EQ(s.marginRight, 50);
    EXPECT_EQ(s.marginBottom, 100);
    EXPECT_EQ(s.pageNumberPosition, 5);
    EXPECT_EQ(s.rowsPerPage, 20);
    EXPECT_EQ(s.scale, 100);
}

TEST(FreePrintLayout, NoTickedColumnBuildsNothing) {
    const FreePrintTable built = buildFreePrintTable(sampleSource(), request({}));
    EXPECT_EQ(built.error, FreePrintTable::Error::NoColumn);
    EXPECT_EQ(built.table, nullptr);
}

// The typed boxes as the table takes them: a font size replaces the template's, out-of-range
// numbers are clamped, and the title font falls back to 黑体 22 where its text says nothing.
TEST(FreePrintLayout, TypedNumbersAndTitleFont) {
    const struct {
        const char* titleFont;
        const char* fontSize;
        const char* rowHeight;
        const char* rowsPerPage;
        const char* face;
        int titleSize;
        int bodySize;
        int height;
        int rows;
    } cases[] = {
        {"", "", "100", "", "黑体", 110, 40, 100, 0},
        {"宋体,12", "60", "0", "-3", "宋体", 60, 60, 20, 0},
        {"楷体", "abc", "abc", "abc", "楷体", 110, 40, 100, 0},
        {",1000", "0", "999999", "99999999", "黑体", 1000, 10, 2000, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.titleFont);
        FreePrintRequest r = request({1});
        r.titleFont = QString::fromUtf8(c.titleFont);
        r.fontSize = QString::fromUtf8(c.fontSize);
        r.rowHeight = QString::fromUtf8(c.rowHeight);
        r.rowsPerPage = QString::fromUtf8(c.rowsPerPage);
        const FreePrintTable built = buildFreePrintTable(sampleSource(), r);
        ASSERT_NE(built.table, nullptr);
        const ReportTable& t = *built.table;
        EXPECT_EQ(t.format(3, 1).face, QString::fromUtf8(c.face));
        EXPECT_EQ(t.fontSize(3, 2), c.titleSize);
        EXPECT_EQ(t.fontSize(5, 2), c.bodySize);
        EXPECT_EQ(t.fontSize(8, 2), c.bodySize);
        EXPECT_EQ(t.rowHeight(8), c.height);
        EXPECT_EQ(t.printSettings().rowsPerPage, c.rows);
    }
}

// Lines of each style over two printed columns (table columns 2 and 3), the titles row 5 and
// the data rows 6 to 8.
TEST(FreePrintLayout, LineStyles) {
    const struct {
        int style;
        bool titleColumnLine;  // between the two columns in the titles row
        bool dataColumnLine;   // between the two columns in a data row
        bool underTitles;      // between the titles and the first data row
        bool betweenData;      // between two data rows
        bool frame;
    } cases[] = {
        {1, true, true, true, true, true},
        {2, false, false, true, false, true},
        {3, false, false, true, true, true},
        {4, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        const FreePrintTable built = buildFreePrintTable(sampleSource(), request({1, 3}, c.style));
        ASSERT_NE(built.table, nullptr);
        const ReportTable& t = *built.table;
        EXPECT_EQ(t.verticalLine(5, 3), c.titleColumnLine);
        EXPECT_EQ(t.verticalLine(7, 3), c.dataColumnLine);
        EXPECT_EQ(t.horizontalLine(6, 2), c.underTitles);
        EXPECT_EQ(t.horizontalLine(6, 3), c.underTitles);
        EXPECT_EQ(t.horizontalLine(7, 2), c.betweenData);
        EXPECT_EQ(t.horizontalLine(8, 3), c.betweenData);
        for (int row : {5, 6, 8}) {
            EXPECT_EQ(t.verticalLine(row, 2), c.frame);
            EXPECT_EQ(t.verticalLine(row, 4), c.frame);
        }
        for (int column : {2, 3}) {
            EXPECT_EQ(t.horizontalLine(5, column), c.frame);
            EXPECT_EQ(t.horizontalLine(9, column), c.frame);
        }
        // Nothing above the column titles or beside the spacer.
        EXPECT_FALSE(t.verticalLine(3, 2));
        EXPECT_FALSE(t.horizontalLine(4, 2));
        EXPECT_FALSE(t.horizontalLine(5, 1));
        EXPECT_FALSE(t.verticalLine(6, 1));
    }
}

// The table is shrunk to the printable width (paper less 5 mm on either side) only when it is
// wider: A4 landscape leaves 287 mm, A4 portrait 200 mm, A3 portrait 287 mm.
TEST(FreePrintLayout, FitsToTheWidthOnlyWhenWider) {
    const struct {
        int columns;
        int paper;
        int orientation;
        int scale;
    } cases[] = {
        {10, 2, 1, 100},                       // 265.1 mm
        {11, 2, 1, PrintSettings::kFitWidth},  // 291.6 mm
        {7, 2, 0, 100},                        // 185.6 mm
        {8, 2, 0, PrintSettings::kFitWidth},   // 212.1 mm
        {10, 1, 0, 100},
        {11, 1, 0, PrintSettings::kFitWidth},
        {3, 8, 0, 100},  // 三十二开: 87 mm for 79.6 mm
        {4, 8, 0, PrintSettings::kFitWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.columns << " columns on paper " << c.paper << "/" << c.orientation);
        FreePrintRequest r = request({});
        for (int i = 0; i < c.columns; ++i) {
            r.columns << i;
        }
        r.paper = c.paper;
        r.orientation = c.orientation;
        const FreePrintTable built = buildFreePrintTable(columnsOnly(c.columns), r);
        ASSERT_NE(built.table, nullptr);
        EXPECT_EQ(built.table->rowCount(), 5);
        EXPECT_EQ(built.table->printSettings().scale, c.scale);
    }
}

// The record list as a print source: every column but the hidden id in column 0.
TEST(PrintSource, RecordListLeavesOutTheIdColumn) {
    class Model : public QAbstractTableModel {
    public:
        int rowCount(const QModelIndex& = {}) const override { return 2; }
        int columnCount(const QModelIndex& = {}) const override { return 3; }
        QVariant data(const QModelIndex& index, int role) const override {
            if (role != Qt::DisplayRole) {
                return {};
            }
            return index.column() == 0
                       ? QVariant(100 + index.row())
                       : QVariant(QStringLiteral("r%1c%2").arg(index.row()).arg(index.column()));
        }
        QVariant headerData(int section, Qt::Orientation, int role) const override {
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("标题%1").arg(section))
                                           : QVariant();
        }
    } model;
    const PrintSource source = PrintSource::fromRecordList(model);
    EXPECT_EQ(source.titles, QStringList({"标题1", "标题2"}));
    ASSERT_EQ(source.rows.size(), 2u);
    EXPECT_EQ(source.rows[0], QStringList({"r0c1", "r0c2"}));
    EXPECT_EQ(source.rows[1], QStringList({"r1c1", "r1c2"}));
}
