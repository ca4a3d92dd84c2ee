/*
 * Works out which rows a colouring mode marks, builds the texts shown for totals, loading and
 * deletion, and deletes records by id. The functions share no state: the row and sum functions
 * read the model they are given, the deletion works on the database alone, and the other texts are
 * built from their arguments. deleteRecords does not touch the model, so bringing the list up to
 * date is left to the caller.
 */
#include "core/recordlist/RecordListOps.h"

#include <QDate>

#include "core/recordlist/RecordListModel.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace {

// Ids per DELETE statement; well below SQLite's limit of bound values.
constexpr int kIdsPerStatement = 500;

}  // namespace

namespace RecordListOps {

QVector<int> rowsToHighlight(int mode, const RecordListModel& model) {
    QVector<int> rows;
    const int count = model.rowCount();
    switch (mode) {
        case 1:
            for (int r = 0; r < count; r += 2) {
                rows.append(r);
            }
            break;
        case 2: {
            // Runs of equal dates alternate: the first run plain, the second highlighted.
            QDate last;
            // An invalid QDate equals the default-constructed last, so without this flag a first
            // row with no valid date would open no run, leave runs at 0 and be highlighted as an
            // even run.
            bool haveLast = false;
            int runs = 0;
            for (int r = 0; r < count; ++r) {
                const QDate date = model.shownDate(r);
                if (!haveLast || date != last) {
                    ++runs;
                    last = date;
                    haveLast = true;
                }
                // Runs count from 1, so even ones are marked: dates A, A, B, C, C give run numbers
                // 1, 1, 2, 3, 3 and only row 2 is returned.
                if (runs % 2 == 0) {
                    rows.append(r);
                }
            }
            break;
        }
        case 3:
        case 4: {
            // Both modes use one loop and differ only in the column tested; a row with both
            // amounts non-zero is marked in either mode.
            const int column =
                mode == 3 ? RecordListModel::ExpenseColumn : RecordListModel::IncomeColumn;
            for (int r = 0; r < count; ++r) {
                if (!model.amountIsZero(r, column)) {
                    rows.append(r);
                }
            }
            break;
        }
        default:
            break;
    }
    return rows;
}

QString balanceText(const RecordListModel& model, int row) {
    return amountText(model.amountValue(row, RecordListModel::IncomeColumn) -
                      model.amountValue(row, RecordListModel::ExpenseColumn));
}

QString totalsText(double income, double expense, int dayCount) {
    const double balance = income - expense;
    // Below two days an average would repeat the total, and a count of 0 would divide by zero, so
    // this branch must stay ahead of the divisions.
    if (dayCount < 2) {
        return QStringLiteral("当前记录总收入：") + formattedAmount(income) +
               QStringLiteral(" 元，总支出：") + formattedAmount(expense) +
               QStringLiteral(" 元，结余：") + formattedAmount(balance) + QStringLiteral(" 元");
    }
    // Income 300 and expense 100 over 4 days give averages of 75 and 25, and 50 for the balance;
    // the balance and its average are negative when expenses are larger.
    const double d = dayCount;
    return QStringLiteral("当前记录总收入：") + formattedAmount(income) +
           QStringLiteral(" 元（平均每天收入：") + formattedAmount(income / d) +
           QStringLiteral("元），总支出：") + formattedAmount(expense) +
           QStringLiteral(" 元（平均每天支出：") + formattedAmount(expense / d) +
           QStringLiteral("元），结余：") + formattedAmount(balance) +
           QStringLiteral(" 元（总平均每天收入：") + formattedAmount(balance / d) +
           QStringLiteral("元）");
}

QString selectionTotalsText(const RecordListModel& model, const QList<int>& rows) {
    if (rows.size() < 2) {
        return QStringLiteral("最少要选择两行账目才能统计的");
    }
    double income = 0;
    double expense = 0;
    // Rows are taken as given: one listed twice is added twice and also counts twice in the number
    // shown.
    for (int r : rows) {
        income += model.amountValue(r, RecordListModel::IncomeColumn);
        expense += model.amountValue(r, RecordListModel::ExpenseColumn);
    }
    return QStringLiteral("选择的 ") + QString::number(rows.size()) +
           QStringLiteral(" 行账目中，总收入：") + formattedAmount(income) +
           QStringLiteral("元，总支出：") + formattedAmount(expense) +
           QStringLiteral("元，结余：") + formattedAmount(income - expense) + QStringLiteral("元");
}

bool deleteRecords(Database& db, int userId, const QList<qint64>& ids) {
    Transaction tx(db);
    if (!tx.isActive()) {
        return false;
    }
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerStatement) {
        // 1,200 ids go out as statements of 500, 500 and 200. The template argument is needed
        // because the two values differ in type.
        const qsizetype count = std::min<qsizetype>(kIdsPerStatement, ids.size() - start);
        QString sql = QStringLiteral("DELETE FROM main_brov WHERE userid = ? AND id IN (");
        // The user id comes first because its placeholder precedes the id list. An id belonging to
        // another user matches no row and is not reported as a failure.
        QVariantList params{userId};
        for (qsizetype i = 0; i < count; ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            params << ids.at(start + i);
        }
        sql += QLatin1Char(')');
        if (!db.execute(sql, params)) {
            return false;  // the transaction rolls back: nothing of the batch is deleted
        }
    }
    // An empty id list runs no statement and returns the result of the commit.
    return tx.commit();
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

QString deletedText(int count, qint64 elapsedMs) {
    // The cast comes before the division so that fractions survive: 1500 ms becomes 1.5 seconds.
    return QStringLiteral("选择的 ") + QString::number(count) +
           QStringLiteral(" 个记录已删除完毕！共耗时：") +
           formattedAmount(static_cast<double>(elapsedMs) / 1000.0) + QStringLiteral("秒");
}

QString deleteSucceededText() {
    return QStringLiteral("删除成功！");
}

QString deleteLogDetails(int count) {
    return QStringLiteral("共删除了") + QString::number(count) + QStringLiteral("个记录");
}

QString loadingText() {
    return QStringLiteral("正在加载数据中，请稍等……");
}

QString loadedText() {
    return QStringLiteral("数据载入完成！");
}

}  // namespace RecordListOps
