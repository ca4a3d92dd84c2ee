/*
 * Pins the exact wording and rounding of the status and deletion texts of the record list. The
 * texts are built from plain numbers, except the selection total, which is added up from rows of a
 * filled model. Whole strings are compared, so a changed unit, space or number of decimals fails
 * here.
 */
#include <gtest/gtest.h>

#include "core/recordlist/ListStatusTexts.h"
#include "core/recordlist/RecordDeletion.h"
#include "core/recordlist/RecordListModel.h"
#include "support/ModelRows.h"

TEST(ListStatusTexts, TotalsTextsWithAndWithoutAverages) {
    EXPECT_EQ(ListStatusTexts::totalsText(0, 0, 0),
              QStringLiteral("当前记录总收入：0.00 元，总支出：0.00 元，结余：0.00 元"));
    // For a single day an average would only repeat the total, so none is shown.
    EXPECT_EQ(ListStatusTexts::totalsText(112.5, 0, 1),
              QStringLiteral("当前记录总收入：112.50 元，总支出：0.00 元，结余：112.50 元"));
    EXPECT_EQ(
        ListStatusTexts::totalsText(0, 0, 31),
        QStringLiteral("当前记录总收入：0.00 元（平均每天收入：0.00元），总支出：0.00 元（平均每天"
                       "支出：0.00元），结余：0.00 元（总平均每天收入：0.00元）"));
    // Rounding comes last: 1500.5 / 20 = 75.025 is shown as 75.03, and (1000 - 1500.5) / 20 =
    // -25.025 as -25.03.
    EXPECT_EQ(ListStatusTexts::totalsText(1000, 1500.5, 20),
              QStringLiteral("当前记录总收入：1000.00 元（平均每天收入：50.00元），总支出：1500.50 "
                             "元（平均每天支出：75.03元），结余：-500.50 元（总平均每天收入：-25."
                             "03元）"));
    // Negative and zero day counts (a date search with the boxes the wrong way) give no averages.
    EXPECT_FALSE(ListStatusTexts::totalsText(1, 1, -3).contains(QStringLiteral("平均")));
}

TEST(ListStatusTexts, SelectionTotals) {
    RecordListModel model;
    fillModel(model, {{"2024-05-01 08:00:00", 10, 0},
                      {"2024-05-01 08:00:00", 0, 2.5},
                      {"2024-05-01 08:00:00", 99, 0}});
    // The unselected 99 stays out of the sums: 10 - 2.5 = 7.50.
    EXPECT_EQ(ListStatusTexts::selectionTotalsText(model, {0, 1}),
              QStringLiteral("选择的 2 行账目中，总收入：10.00元，总支出：2.50元，结余：7.50元"));
    EXPECT_EQ(ListStatusTexts::selectionTotalsText(model, {2}),
              QStringLiteral("最少要选择两行账目才能统计的"));
    EXPECT_EQ(ListStatusTexts::selectionTotalsText(model, {}),
              QStringLiteral("最少要选择两行账目才能统计的"));
}

TEST(ListStatusTexts, DeleteTexts) {
    EXPECT_EQ(ListStatusTexts::deletedText(3, 1234),
              QStringLiteral("选择的 3 个记录已删除完毕！共耗时：1.23秒"));
    // Milliseconds become seconds with two decimals, so 5 ms reads 0.01.
    EXPECT_EQ(ListStatusTexts::deletedText(1, 5),
              QStringLiteral("选择的 1 个记录已删除完毕！共耗时：0.01秒"));
    EXPECT_EQ(ListStatusTexts::deleteQuestionText(3),
              QStringLiteral("您确定要删除选择好的这3个记录吗？删除后无法恢复的！"));
    EXPECT_EQ(RecordDeletion::logDetails(3), QStringLiteral("共删除了3个记录"));
}
