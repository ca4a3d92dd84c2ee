#pragma once

#include <QList>
#include <QString>

#include "core/recordlist/FilterStatus.h"

class RecordListModel;

// The texts the main window's status bar shows for the record list: part 0 describes the
// filter (see DateRanges and KeywordSearch) or a deletion, part 1 the totals and what the list
// is doing.
namespace ListStatusTexts {

// Before the first load.
FilterStatus welcomeStatus();  // "欢迎使用《Orlwen记账本》", width 200
QString welcomeMessage();  // "Orlwen记账本 · 简易的流水账记录软件 · Tesmor 出品"

// Status part 1 after a load: "当前记录总收入：… 元，总支出：… 元，结余：… 元", with the per-day
// averages when dayCount is 2 or more.
QString totalsText(double income, double expense, int dayCount);

// "统计已选": "选择的 n 行账目中，总收入：…元，总支出：…元，结余：…元", or
// "最少要选择两行账目才能统计的" when fewer than two rows are given.
QString selectionTotalsText(const RecordListModel& model, const QList<int>& rows);

// Texts of a load.
QString loadingText();     // "正在加载数据中，请稍等……"
QString loadedText();      // "数据载入完成！"
QString loadFailedText();  // "数据加载失败，账本数据库可能正忙或已损坏！"

// Texts of the deletion.
QString deleteNothingSelectedText();  // "至少选择一个记录才能删除！"
QString deleteQuestionText(int count);  // "您确定要删除选择好的这n个记录吗？删除后无法恢复的！"
QString deletingText();                            // "正在删除中，请稍等……"
QString deletedText(int count, qint64 elapsedMs);  // "选择的 n 个记录已删除完毕！共耗时：s秒"
QString deleteSucceededText();                     // "删除成功！"
QString deleteFailedText();                        // "删除失败！"

// Status part 1 after the edit window stored a record: "修改成功".
QString editSucceededText();

}  // namespace ListStatusTexts
