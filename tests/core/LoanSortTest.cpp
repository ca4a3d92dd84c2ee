#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/loans/LoanListModel.h"
#include "core/loans/LoanSort.h"

namespace {

// A loan as the ledger holds it, for rows made without a ledger.
struct Loan {
    std::string name;
    std::string time;
    double amount = 0;
    double outstanding = 0;
    std::string order;
    std::string kind;
    std::string account;
    std::string remark;
};

// The loans as list rows with ids and numbers 1, 2, 3 … in the given order.
LoanRows rowsOf(const std::vector<Loan>& loans) {
    LoanRows rows;
    int id = 0;
    for (const Loan& loan : loans) {
        ++id;
        rows.append(LoanFields{id, loan.name, loan.time, loan.order, loan.kind, loan.amount,
                               loan.outstanding, loan.account, loan.remark},
                    id);
    }
    return rows;
}

// Rows whose amounts are the given numbers.
LoanRows withAmounts(const std::vector<double>& amounts) {
    std::vector<Loan> loans;
    for (const double amount : amounts) {
        Loan loan;
        loan.amount = amount;
        loans.push_back(loan);
    }
    return rowsOf(loans);
}

QList<qint64> order(const LoanListModel& model) {
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids << model.loanId(row);
    }
    return ids;
}

QStringList cellsOf(const LoanListModel& model, int row) {
    QStringList cells;
    for (int column = 0; column < LoanColumnCount; ++column) {
        cells << model.cell(row, column);
    }
    return cells;
}

// Loans whose cells lie on the edges of every column's key: amounts whose text rounds to the
// next whole number, amounts too large for fixed digits, dates that are no plain date, texts
// that start with no GB18030 character of two bytes, empty texts and equal keys.
std::vector<Loan> edgeLoans() {
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"张三", "2024-05-17 08:00:00", 12.9, 12.9, "D-1", "借出", "现金", "饭钱"},
        {"张四", "2024-05-17 23:59:59", 12.1, -0.9, "d-2", "借入", "支付宝", ""},
        {"", "2024-05-17", 2.9999999999999996, 3, "", "借出", "", "😀 表情开头"},
        {"李四", "2024-02-30 10:00:00", -2.9999999999999996, 0.99999999999999989, "订单7", "借入",
         "工商银行卡", "Émile 借的"},
        {"abc", "0999-01-01 00:00:00", 123456789012.99999, -7.5, "A-7", "", "微信钱包", "房租"},
        {"😀笑", " 2024-05-17 08:00:00", 1e14 + 0.5, 1e-20, "😀", "借出", "😀", "😀"},
        {"Émile", "昨天", 0, -0.0, "É", "借入", "现金", "饭钱"},
        {"王五", "", 99999999999999.98, inf, "", "借出", "现金", "还了"},
        {"王六", "2024-5-7", -inf, 100, "D-1", "借出", "余额宝", "还了一半"},
        {"王七", "2024-05-17T08:00:00", 5, 5, "D-10", "借入", "", " 空格开头"},
        {"zhang", "20240517", 5.000000000001, 4.999999999999, "D-9", "借出", "现金", "借车"},
        {"\xE5\xBC", "2024-05-17 08:00:00", 1000, 1000, "\xFF", "借入", "\xC0\x80", "\xED\xA0\x80"},
    };
}

}  // namespace

TEST(LoanSort, AmountsSortByWholeYuanAndEqualKeysKeepTheirOrder) {
    LoanListModel model;
    model.setRows(withAmounts({12.9, 5, 12.1, 13, -0.9, 0}));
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
    std::vector<double> amounts;
    for (int i = 0; i < 60; ++i) {
        amounts.push_back(i % 3 + (i % 7) / 10.0);  // keys 0, 1 and 2
    }
    LoanListModel model;
    model.setRows(withAmounts(amounts));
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
    std::vector<Loan> loans = {{"李四"}, {"张三"}, {"abc"}, {"张四"}, {""}};
    loans[0].amount = 1;
    loans[1].amount = 3;
    loans[2].amount = 2;
    LoanListModel model;
    model.setRows(rowsOf(loans));
    LoanSort sort;
    EXPECT_TRUE(sort.nextDescending());
    model.sortLoanList(LoanAmountColumn, sort);  // descending: 3, 2, 1, then the zero ones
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

TEST(LoanSort, KeysFromTheStoredNumbersAreTheKeysOfTheShownCells) {
    const LoanRows rows = rowsOf(edgeLoans());
    for (int column = 0; column < LoanColumnCount; ++column) {
        const std::vector<double> keys = rows.sortKeys(column);
        ASSERT_EQ(keys.size(), static_cast<size_t>(rows.size()));
        for (int row = 0; row < rows.size(); ++row) {
            EXPECT_EQ(keys[static_cast<size_t>(row)], LoanSort::key(column, rows.cell(row, column)))
                << "column " << column << ", row " << row << ": "
                << rows.cell(row, column).toStdString();
        }
    }
}

TEST(LoanSort, EveryColumnBothWaysSortsAsTheCellsDo) {
    const std::vector<Loan> loans = edgeLoans();
    LoanSort sort;
    for (int column = 0; column < LoanColumnCount; ++column) {
        for (int click = 0; click < 2; ++click) {
            LoanListModel model;
            model.setRows(rowsOf(loans));
            // What the list showed before, sorted by the keys of the cells' texts, equal keys in
            // their shown order.
            std::vector<int> expected;
            for (int row = 0; row < model.rowCount(); ++row) {
                expected.push_back(row);
            }
            const bool descending = sort.nextDescending();
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const double keyA = LoanSort::key(column, model.cell(a, column));
                const double keyB = LoanSort::key(column, model.cell(b, column));
                return descending ? keyA > keyB : keyA < keyB;
            });
            std::vector<QStringList> expectedRows;
            for (const int row : expected) {
                expectedRows.push_back(cellsOf(model, row));
            }

            model.sortLoanList(column, sort);
            for (int row = 0; row < model.rowCount(); ++row) {
                EXPECT_EQ(cellsOf(model, row), expectedRows[static_cast<size_t>(row)])
                    << "column " << column << (descending ? " descending" : " ascending")
                    << ", row " << row;
            }
        }
    }
}

TEST(LoanRows, DateCellsAreTheDatesOfTheStoredTimes) {
    const char* const times[] = {"2024-05-17 08:00:00",
                                 "2024-05-17",
                                 "2024-02-29 23:59:59",
                                 "2023-02-29 10:00:00",
                                 "0999-01-01 00:00:00",
                                 " 2024-05-17 08:00:00",
                                 "2024-5-7",
                                 "昨天",
                                 "",
                                 "2024-05-17T08:00:00",
                                 "20240517",
                                 "2024-13-01",
                                 "9999-12-31 23:59:59"};
    std::vector<Loan> loans;
    for (const char* time : times) {
        Loan loan;
        loan.time = time;
        loans.push_back(loan);
    }
    const LoanRows rows = rowsOf(loans);
    for (int row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows.cell(row, LoanDateColumn),
                  LoanQuery::dateCell(QString::fromUtf8(times[row])))
            << times[row];
    }
    EXPECT_EQ(rows.cell(0, LoanDateColumn), QStringLiteral("2024-05-17"));
    EXPECT_EQ(rows.cell(7, LoanDateColumn), QStringLiteral("昨天"));
}

TEST(LoanListModel, ARowRewrittenKeepsItsNumber) {
    LoanListModel model;
    std::vector<Loan> loans(2);
    loans[0].outstanding = 100;
    loans[1].outstanding = 50;
    model.setRows(rowsOf(loans));
    const QStringList untouched = cellsOf(model, 0);
    LoanRows changed;
    changed.append(
        LoanFields{2, "张三", "2024-05-17 08:00:00", "D-1", "借出", 80, 20, "现金", "还了一部分"},
        0);
    EXPECT_TRUE(model.replaceLoan(changed));
    EXPECT_EQ(cellsOf(model, 1), (QStringList{"2", "2", "张三", "2024-05-17", "D-1", "借出", "80",
                                              "20", "现金", "还了一部分"}));
    EXPECT_EQ(cellsOf(model, 0), untouched);
    LoanRows other;
    other.append(LoanFields{9, "李四"}, 0);
    EXPECT_FALSE(model.replaceLoan(other));
    EXPECT_FALSE(model.replaceLoan(LoanRows()));
}
