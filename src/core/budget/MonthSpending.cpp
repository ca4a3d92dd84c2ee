/*
 * Sums income and expense per category for one account and month with a single grouped query. The
 * month is bound as a range of date-time texts, so it relies on record times being stored in a
 * form that sorts by time.
 */
#include "core/budget/MonthSpending.h"

#include <QVariantList>

#include "core/store/Database.h"

namespace MonthSpending {

QString statementText() {
    // total() rather than sum(): 0.0 for a category whose amounts are all NULL.
    return QStringLiteral(
        "SELECT lb, total(q1), total(q2) FROM main_brov WHERE addtime >= ? AND addtime <= ? "
        "AND userid = ? GROUP BY lb");
}

QString monthStart(const QString& month) {
    return month + QStringLiteral("-01 00:00:00");
}

// Day 31 serves shorter months too, as the bound is compared as text: "2024-03-01" sorts after
// "2024-02-31".
QString monthEnd(const QString& month) {
    // Every day text of the month sorts before "-32".
    return month + QStringLiteral("-31 23:59:59");
}

std::optional<Sums> read(Database& db, int userId, const QString& month) {
    Statement statement(db, statementText(), {monthStart(month), monthEnd(month), userId});
    if (!statement.isValid()) {
        return std::nullopt;
    }
    Sums sums;
    Statement::RowReader reader(statement);
    while (reader.step()) {
        const Statement::Cell lb = reader.cell(0);
        const QString category = QString::fromUtf8(lb.bytes.data(), qsizetype(lb.bytes.size()));
        // Adding instead of assigning keeps both amounts if two groups' names decode to the same
        // QString.
        CategorySums& entry = sums[category];
        entry.income += reader.cell(1).number;
        entry.expense += reader.cell(2).number;
    }
    if (statement.failed()) {
        return std::nullopt;
    }
    return sums;
}

}  // namespace MonthSpending
