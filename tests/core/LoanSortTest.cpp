#include <gtest/gtest.h>

#include <QStringList>

#include "core/loans/LoanListModel.h"
#include "core/loans/LoanSort.h"

namespace {

// Rows with ids from 1, each given the texts of a few columns; the rest stay empty.
QList<LoanRow> rowsOf(int column, const QStringList& texts) {
    QList<LoanRow> rows;
    qint64 id = 1;
    for (const QString& text : texts) {
        LoanRow row;
        row.id = id;
        row.cells[LoanIdColumn] = QString::number(id);
        row.cells[LoanNumberColumn] = QString::number(id);
        row.cells[static_cast<size_t>(column)] = text;
        rows << row;
        ++id;
    }
    return rows;
}

QList<qint64> order(const LoanListModel& model) {
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids << model.loanId(row);
    }
    return ids;
}

}  // namespace

TEST(LoanSort, AmountsSortByWholeYuanAndEqualKeysKeepTheirOrder) {
    LoanListModel model;
    model.setRows(rowsOf(LoanAmountColumn, {"12.9", "5", "12.1", "13", "-0.9", "0"}));
    LoanSort sort;
    model.sortLoanList(LoanAmountColumn, sort);  // descending first
    // 12.9 and 12.1 both have the key 12; -0.9 and 0 both have the key 0.
    EXPECT_EQ(order(model), (QList<qint64>{4, 1, 3, 2, 5, 6}));
    model.sortLoanList(LoanAmountColumn, sort);  // then ascending
    EXPECT_EQ(order(model), (QList<qint64>{5, 6, 2, 1, 3, 4}));
    // Rows keep every cell, their number included.
    EXPECT_EQ(model.cell(0, LoanNumberColumn), QStringLiteral("5"));
    EXPECT_EQ(model.cell(3, LoanAmountColumn), QStringLiteral("12.9"));
}

TEST(LoanSort, ALongListKeepsTheOrderOfEqualKeys) {
    // Enough rows that a sort which is not stable would reorder equal keys.
    QStringList amounts;
    for (int i = 0; i < 60; ++i) {
        amounts << QString::number(i % 3 + (i % 7) / 10.0);  // keys 0, 1 and 2
    }
    LoanListModel model;
    model.setRows(rowsOf(LoanAmountColumn, amounts));
    LoanSort sort;
    model.sortLoanList(LoanAmountColumn, sort);
    for (int row = 1; row < model.rowCount(); ++row) {
        const double before =
            LoanSort::key(LoanAmountColumn, model.cell(row - 1, LoanAmountColumn));
        const double here = LoanSort::key(LoanAmountColumn, model.cell(row, LoanAmountColumn));
        ASSERT_GE(before, here);
        if (before == here) {
            EXPECT_LT(model.loanId(row - 1), model.loanId(row)) << row;
        }
    }
}

TEST(LoanSort, OneDirectionSwitchForEveryColumn) {
    LoanListModel model;
    QList<LoanRow> rows = rowsOf(LoanNameColumn, {"李四", "张三", "abc", "张四", ""});
    rows[0].cells[LoanAmountColumn] = QStringLiteral("1");
    rows[1].cells[LoanAmountColumn] = QStringLiteral("3");
    rows[2].cells[LoanAmountColumn] = QStringLiteral("2");
    model.setRows(rows);
    LoanSort sort;
    EXPECT_TRUE(sort.nextDescending());
    model.sortLoanList(LoanAmountColumn, sort);  // descending: 3, 2, 1, then the empty ones
    EXPECT_EQ(order(model), (QList<qint64>{2, 3, 1, 4, 5}));
    // Another column continues with the flipped switch: ascending. Names go by their first
    // GB18030 byte only: "张三" and "张四" (both 0xD5) keep their order, "李" is 0xC0.
    model.sortLoanList(LoanNameColumn, sort);
    EXPECT_EQ(order(model), (QList<qint64>{5, 3, 1, 2, 4}));
    model.sortLoanList(LoanNameColumn, sort);
    EXPECT_EQ(order(model), (QList<qint64>{2, 4, 1, 3, 5}));
    EXPECT_FALSE(sort.nextDescending());
}

TEST(LoanSort, KeysOfEachColumn) {
    const struct {
        int column;
        const char* cell;
        double key;
    } cases[] = {
        {LoanNumberColumn, "10", 10},
        {LoanAmountColumn, "12.9", 12},
        {LoanOutstandingColumn, "-3.7", -3},
        {LoanAmountColumn, "1e+14", 1e14},
        {LoanAmountColumn, "", 0},
        {LoanIdColumn, "10", '1'},  // the hidden id by its first byte: "10" before "9"
        {LoanIdColumn, "9", '9'},
        {LoanKindColumn, "借出", 0xBD},
        {LoanRemarkColumn, "", 0},
        {LoanOrderColumn, "A-7", 'A'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoanSort::key(c.column, QString::fromUtf8(c.cell)), c.key) << c.cell;
    }
    // Dates by the second: a later day sorts after the last second of the day before; a text
    // that is no date sorts before every date.
    const double may1 = LoanSort::key(LoanDateColumn, QStringLiteral("2024-05-01"));
    EXPECT_LT(LoanSort::key(LoanDateColumn, QStringLiteral("2024-04-30 23:59:59")), may1);
    EXPECT_EQ(LoanSort::key(LoanDateColumn, QStringLiteral("2024-05-01 00:00:01")), may1 + 1);
    EXPECT_LT(LoanSort::key(LoanDateColumn, QStringLiteral("昨天")),
              LoanSort::key(LoanDateColumn, QStringLiteral("1900-01-01")));
}

TEST(LoanListModel, ARowRewrittenKeepsItsNumber) {
    LoanListModel model;
    model.setRows(rowsOf(LoanOutstandingColumn, {"100", "50"}));
    LoanRow changed;
    changed.id = 2;
    changed.cells[LoanIdColumn] = QStringLiteral("2");
    changed.cells[LoanOutstandingColumn] = QStringLiteral("20");
    EXPECT_TRUE(model.replaceLoan(changed));
    EXPECT_EQ(model.cell(1, LoanOutstandingColumn), QStringLiteral("20"));
    EXPECT_EQ(model.cell(1, LoanNumberColumn), QStringLiteral("2"));
    changed.id = 9;
    EXPECT_FALSE(model.replaceLoan(changed));
}
