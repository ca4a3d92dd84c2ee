#pragma once

#include <QList>
#include <QString>
#include <QVector>

class Database;
class RecordListModel;

// The record list's work after a load and on a selection: which rows the colouring mode
// highlights, the totals texts, and deleting records.
namespace RecordListOps {

// The rows (0-based) that colouring mode 1..4 highlights: 1 every other row from row 0;
// 2 every other run of equal dates (text of column 2 before its first blank), the second run
// first; 3 rows whose expense is not zero; 4 rows whose income is not zero. Other modes: none.
QVector<int> rowsToHighlight(int mode, const RecordListModel& model);

// The "结余" of a row: amount text of column 4 minus column 5, each read back as a number.
QString balanceText(const RecordListModel& model, int row);

// The right-hand status text after a load: "当前记录总收入：… 元，总支出：… 元，结余：… 元", with
// the per-day averages when dayCount is 2 or more.
QString totalsText(double income, double expense, int dayCount);

// "统计已选": "选择的 n 行账目中，总收入：…元，总支出：…元，结余：…元", or
// "最少要选择两行账目才能统计的" when fewer than two rows are given.
QString selectionTotalsText(const RecordListModel& model, const QList<int>& rows);

// Deletes the records of the logged-in ledger in one transaction: all of them or, on any
// failure, none. Records of another ledger are never touched. Returns false when nothing was
// deleted because of a failure.
bool deleteRecords(Database& db, int userId, const QList<qint64>& ids);

// Texts of the deletion.
QString deleteNothingSelectedText();  // "至少选择一个记录才能删除！"
QString deleteQuestionText(int count);  // "您确定要删除选择好的这n个记录吗？删除后无法恢复的！"
QString deletingText();                            // "正在删除中，请稍等……"
QString deletedText(int count, qint64 elapsedMs);  // "选择的 n 个记录已删除完毕！共耗时：s秒"
QString deleteSucceededText();                     // "删除成功！"
QString deleteLogDetails(int count);               // "共删除了n个记录"

// Texts of a load.
QString loadingText();  // "正在加载数据中，请稍等……"
QString loadedText();   // "数据载入完成！"

}  // namespace RecordListOps
