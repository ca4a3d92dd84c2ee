/*
 * Builds the Chinese texts shown around the record list: welcome, totals, loading, deleting and
 * editing messages. Most are fixed strings; the totals and the deletion time are computed here and
 * written through formattedAmount. The functions keep no state and can be called in any order, and
 * only the selection totals read from the list model.
 */
#include "core/recordlist/ListStatusTexts.h"

#include "core/recordlist/RecordListModel.h"
#include "core/text/TextFormats.h"

namespace ListStatusTexts {

FilterStatus welcomeStatus() {
    return {QStringLiteral("欢迎使用《Orlwen记账本》"), 200};
}

QString welcomeMessage() {
    return QStringLiteral("Orlwen记账本 · 简易的流水账记录软件 · Tesmor 出品");
}

// Averages appear from two days on, so counts of 0 or below never reach the division. With income
// 100, expense 40 and 4 days the balance is 60 and the daily averages are 25, 10 and 15.
QString totalsText(double income, double expense, int dayCount) {
    const double balance = income - expense;
    if (dayCount < 2) {
        return QStringLiteral("当前记录总收入：") + formattedAmount(income) +
               QStringLiteral(" 元，总支出：") + formattedAmount(expense) +
               QStringLiteral(" 元，结余：") + formattedAmount(balance) + QStringLiteral(" 元");
    }
    const double d = dayCount;
    return QStringLiteral("当前记录总收入：") + formattedAmount(income) +
           QStringLiteral(" 元（平均每天收入：") + formattedAmount(income / d) +
           QStringLiteral("元），总支出：") + formattedAmount(expense) +
           QStringLiteral(" 元（平均每天支出：") + formattedAmount(expense / d) +
           QStringLiteral("元），结余：") + formattedAmount(balance) +
           QStringLiteral(" 元（总平均每天收入：") + formattedAmount(balance / d) +
           QStringLiteral("元）");
}

// With fewer than two rows the result is a prompt to select more, not a total. Each entry of the
// list is added and counted as it comes, so a row listed twice counts twice.
QString selectionTotalsText(const RecordListModel& model, const QList<int>& rows) {
    if (rows.size() < 2) {
        return QStringLiteral("最少要选择两行账目才能统计的");
    }
    double income = 0;
    double expense = 0;
    for (int r : rows) {
        income += model.amountValue(r, RecordListModel::IncomeColumn);
        expense += model.amountValue(r, RecordListModel::ExpenseColumn);
    }
    return QStringLiteral("选择的 ") + QString::number(rows.size()) +
           QStringLiteral(" 行账目中，总收入：") + formattedAmount(income) +
           QStringLiteral("元，总支出：") + formattedAmount(expense) +
           QStringLiteral("元，结余：") + formattedAmount(income - expense) + QStringLiteral("元");
}

QString loadingText() {
    return QStringLiteral("正在加载数据中，请稍等……");
}

QString loadedText() {
    return QStringLiteral("数据载入完成！");
}

QString loadFailedText() {
    return QStringLiteral("数据加载失败，账本数据库可能正忙或已损坏！");
}

QString deleteNothingSelectedText() {
    return QStringLiteral("至少选择一个记录才能删除！");
}

QString deleteQuestionText(int count) {
    return QStringLiteral("您确定要删除选择好的这") + QString::number(count) +
           QStringLiteral("个记录吗？删除后无法恢复的！");
}

QString deletingText() {
    return QStringLiteral("正在删除中，请稍等……");
}

// The elapsed time comes in milliseconds and is shown in seconds; dividing as double keeps the
// fraction, so 1500 is passed on as 1.5.
QString deletedText(int count, qint64 elapsedMs) {
    return QStringLiteral("选择的 ") + QString::number(count) +
           QStringLiteral(" 个记录已删除完毕！共耗时：") +
           formattedAmount(static_cast<double>(elapsedMs) / 1000.0) + QStringLiteral("秒");
}

QString deleteSucceededText() {
    return QStringLiteral("删除成功！");
}

QString deleteFailedText() {
    return QStringLiteral("删除失败！");
}

QString editSucceededText() {
    return QStringLiteral("修改成功");
}

}  // namespace ListStatusTexts
