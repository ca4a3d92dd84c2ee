#pragma once

#include <QList>
#include <QString>

#include <stop_token>

#include "core/charts/ChartPages.h"

class Database;

// The slices of the item chart: how the income, or the expense, of one ledger within a range of
// date-time texts divides among categories, money accounts or handlers (the family members).
namespace ItemSlices {

enum class Grouping { Category, Account, Handler };  // lb, fl, ljr
enum class Amount { Income, Expense };               // q1, q2

// The name of the slice of records whose category, account or handler is empty.
inline const QString kUnknownName = QStringLiteral("Orlwen未知");

struct Request {
    int userId = 0;
    QString from;  // date-time texts, both ends included
    QString to;
    Grouping grouping = Grouping::Category;
    Amount amount = Amount::Income;
};

// One slice per name in the order of the names as the database sorts them (byte order, missing
// names first), with the sum of the amounts of its records; a slice whose sum is 0 stays. An
// empty or missing name is shown as kUnknownName, and neighbouring slices of the same shown name
// are one slice. A range whose start lies after its end, a failed query or a stop requested
// before the end give no slices. Runs on a worker.
QList<ChartPages::Slice> sum(Database& db, const Request& request, std::stop_token stop = {});

}  // namespace ItemSlices
