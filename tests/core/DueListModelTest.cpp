/*
 * Compares the texts shown for schedules, the wait until the next midnight, and the list of due
 * entries in which the user ticks what to record. The list takes its entries through
 * setOccurrences and changes through setData, and hands the ticked ones back with their edited
 * amounts. Amount and tick are linked: accepting an amount also ticks its row.
 */
#include <gtest/gtest.h>

#include "core/schedule/DueListModel.h"
#include "core/schedule/ScheduleTexts.h"

// gtest finds PrintTo through the namespace of the argument's type, which is the global one for
// QString, so it stands outside the unnamed namespace below. With it a failed comparison prints
// readable text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Unit = Recurrence::Unit;

Recurrence series(Unit unit, int every, QDate start) {
    return Recurrence::from(unit, every, start);
}

DueOccurrence due(const char* category, QString income, QString expense, bool confirm) {
    return {1, QDate(2027, 1, 1),
            EntryRow{QString::fromUtf8(category), income, expense, QStringLiteral("银行卡")},
            confirm};
}

}  // namespace

TEST(ScheduleTexts, RepetitionAmountStateAndHeading) {
    const struct {
        Recurrence recurrence;
        const char* text;
    } cases[] = {
        {series(Unit::Days, 1, QDate(2027, 1, 1)), "每天"},
        {series(Unit::Days, 3, QDate(2027, 1, 1)), "每3天"},
        {series(Unit::Weeks, 1, QDate(2027, 1, 1)), "每周（星期五）"},
        {series(Unit::Weeks, 2, QDate(2027, 1, 4)), "每2周（星期一）"},
        {series(Unit::Months, 1, QDate(2027, 1, 31)), "每月31日"},
        {series(Unit::Months, 3, QDate(2027, 1, 31)), "每3个月（31日）"},
        {series(Unit::Years, 1, QDate(2024, 2, 29)), "每年2月29日"},
        {series(Unit::Years, 2, QDate(2027, 12, 25)), "每2年（12月25日）"},
    };
    // Weekday and day of the month come from the start date: 2027-01-01 is a Friday, 2027-01-04 a
    // Monday.
    for (const auto& c : cases) {
        EXPECT_EQ(ScheduleTexts::repetition(c.recurrence), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(ScheduleTexts::amount({{}, QStringLiteral("8000")}), QStringLiteral("收入 8000"));
    EXPECT_EQ(ScheduleTexts::amount({{}, {}, QStringLiteral("25")}), QStringLiteral("支出 25"));
    Schedule s;
    EXPECT_EQ(ScheduleTexts::state(s, QDate(2027, 1, 1)), QStringLiteral("进行中"));
    // An invalid date in place of the next one means that the schedule has ended; paused, set
    // below, outranks a valid date.
    EXPECT_EQ(ScheduleTexts::state(s, QDate()), QStringLiteral("已结束"));
    s.paused = true;
    EXPECT_EQ(ScheduleTexts::state(s, QDate(2027, 1, 1)), QStringLiteral("已暂停"));
    EXPECT_EQ(ScheduleTexts::dueHeading(3), QStringLiteral("有 3 笔周期记账到期"));
}

TEST(ScheduleTexts, TimeToTheNextMidnight) {
    const QDateTime evening(QDate(2027, 1, 4), QTime(23, 59, 59, 500));
    EXPECT_EQ(ScheduleTexts::msecsToNextMidnight(evening), 500);
    const QDateTime midnight(QDate(2027, 1, 4), QTime(0, 0));
    // Midnight itself counts toward the following one: 24 * 3600 * 1000 = 86400000 ms, not 0.
    EXPECT_EQ(ScheduleTexts::msecsToNextMidnight(midnight), 24LL * 3600 * 1000);
}

TEST(DueListModel, VariableAmountsStartUntickedAndAConfirmedAmountTicksTheRow) {
    DueListModel model;
    model.setOccurrences({due("房租", {}, QStringLiteral("3000"), false),
                          due("水电费", {}, QStringLiteral("180"), true),
                          due("工资", QStringLiteral("8000"), {}, false)});
    EXPECT_EQ(model.tickedCount(), 2);
    EXPECT_FALSE(model.isTicked(1));
    const QModelIndex utilities = model.index(1, DueListModel::ExpenseColumn);
    // Only the column the schedule uses is editable.
    EXPECT_TRUE(model.flags(utilities) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, DueListModel::IncomeColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(2, DueListModel::ExpenseColumn)) & Qt::ItemIsEditable);

    // Empty, not a number, and a division by zero: a refused edit must leave amount, confirmation
    // mark and tick as they were.
    for (const char* refused : {"", "两百", "1/0"}) {
        EXPECT_FALSE(model.setData(utilities, QString::fromUtf8(refused))) << refused;
    }
    EXPECT_EQ(model.data(utilities).toString(), QStringLiteral("180（请确认）"));
    EXPECT_EQ(model.data(utilities, Qt::EditRole).toString(), QStringLiteral("180"));
    EXPECT_FALSE(model.isTicked(1));

    // The input is calculated, 120 + 116.5 = 236.5, and the accepted amount loses the mark that
    // asks for confirmation.
    EXPECT_TRUE(model.setData(utilities, QStringLiteral("120+116.5")));
    EXPECT_EQ(model.data(utilities).toString(), QStringLiteral("236.5"));
    EXPECT_TRUE(model.isTicked(1));
    ASSERT_TRUE(
        model.setData(model.index(0, DueListModel::DateColumn), Qt::Unchecked, Qt::CheckStateRole));
    // Row 0 was just unticked, so rows 1 and 2 come back in list order, the first with its edited
    // amount.
    const QList<DueOccurrence> ticked = model.tickedOccurrences();
    ASSERT_EQ(ticked.size(), 2);
    EXPECT_EQ(ticked.at(0).record.expense, QStringLiteral("236.5"));
    EXPECT_EQ(ticked.at(1).record.income, QStringLiteral("8000"));
}
