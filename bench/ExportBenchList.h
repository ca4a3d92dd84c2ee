#pragma once

// The record list the export benchmarks save, as the window shows it: serial number, time in
// mode "b", category, income, expense, account, handler, remark (three rows in four have one),
// and the "结余" column.

#include <QString>

#include "core/recordlist/RecordListModel.h"

namespace ExportBenchList {

inline void fill(RecordListModel& model, int rows) {
    static const char* const categories[] = {"餐饮", "交通", "工资", "购物",
                                             "房租", "医疗", "红包"};
    static const char* const accounts[] = {"现金", "银行卡", "支付宝", "微信"};
    static const char* const handlers[] = {"小王", "小李", "妈妈"};
    model.setColumnTitles(
        {"id", "序号", "时间", "类别", "收入 ↓", "支出", "账户", "经手人", "备注"});
    model.setTimeMode(QStringLiteral("b"));
    model.setBalanceColumnShown(true);
    for (int i = 0; i < rows; ++i) {
        const double income = i % 3 == 0 ? (i % 1000) * 1.25 : 0;
        const double expense = i % 3 == 0 ? 0 : (i % 500) * 0.5 + 3;
        QString remark;
        if (i % 4 != 0) {
            remark = QStringLiteral("第%1笔，").arg(i) +
                     QString::fromUtf8(i % 2 == 0 ? "和朋友吃饭" : "买菜 supermarket");
        }
        model.appendRecord(i + 1,
                           QStringLiteral("2024-%1-%2 08:30:00")
                               .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                               .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                           QString::fromUtf8(categories[i % 7]), income, expense,
                           QString::fromUtf8(accounts[i % 4]), QString::fromUtf8(handlers[i % 3]),
                           remark);
    }
}

}  // namespace ExportBenchList
