/*
 * Stores budget amounts as rows keyed by account, kind, category and month, and resolves them into
 * the amounts that apply to one month. Reads go through monthPlan(), where a month's own row
 * overrides the monthly one; writes go through writeAmount(), which inserts, replaces or deletes a
 * single row. The public setters open a transaction, make sure the table and its index exist,
 * write, and commit last, so returning early never reaches the commit. Month keys are "yyyy-MM"
 * texts, with the empty text standing for the monthly amount.
 */
#include "core/budget/BudgetStore.h"

#include <QDate>
#include <QVariantList>

#include <cmath>

#include "core/records/AmountExpression.h"
#include "core/store/Database.h"
#include "core/text/TextFormats.h"

namespace BudgetStore {

namespace {

// One row per account, kind, category and month; the index serves every read (the rows of one
// account) and keeps an amount from being stored twice.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS budget_brov (id INTEGER PRIMARY KEY, userid INT, kind INT, "
    "lb VARCHAR(30), month VARCHAR(7), cents INTEGER)");
// The upsert in writeAmount() names these same four columns as its conflict target, and SQLite
// rejects such a statement without a matching unique index. Change the two together.
const QString kCreateIndex = QStringLiteral(
    "CREATE UNIQUE INDEX IF NOT EXISTS budget_key ON budget_brov (userid, kind, lb, month)");

// Below this limit an amount stays under 10^15 cents, which a double still holds as an exact whole
// number and which fits a qint64 with room to spare.
constexpr double kMaxYuan = 1e13;

bool ensureTable(Database& db) {
    return db.execute(kCreateTable) && db.execute(kCreateIndex);
}

// Needs the table and its index, and leaves the transaction to the caller. A missing amount
// deletes the row, while 0 is stored as a real budget of nothing. The category is dropped for the
// total and the income target, which have one row per month key.
bool writeAmount(Database& db, int userId, Kind kind, const QString& category, const QString& month,
                 std::optional<qint64> cents) {
    const QString lb = kind == Kind::Category ? category : QString();
    if (!cents) {
        return db.execute(QStringLiteral("DELETE FROM budget_brov WHERE userid = ? AND kind = ? "
                                         "AND lb = ? AND month = ?"),
                          {userId, static_cast<int>(kind), lb, month});
    }
    return db.execute(QStringLiteral("INSERT INTO budget_brov (userid, kind, lb, month, cents) "
                                     "VALUES (?, ?, ?, ?, ?) ON CONFLICT (userid, kind, lb, month) "
                                     "DO UPDATE SET cents = excluded.cents"),
                      {userId, static_cast<int>(kind), lb, month, *cents});
}

}  // namespace

bool exists(Database& db) {
    RecordSet rs =
        db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                 {QStringLiteral("budget_brov")});
    return rs.next();
}

std::optional<MonthPlan> monthPlan(Database& db, int userId, const QString& month) {
    MonthPlan plan;
    // Asked first because selecting from a missing table would fail, and a ledger without budgets
    // is a normal, empty result.
    if (!exists(db)) {
        return plan;
    }
    // The monthly rows first, then the month's own, which replace them.
    RecordSet rs = db.query(QStringLiteral("SELECT kind, lb, month, cents FROM budget_brov "
                                           "WHERE userid = ? AND (month = '' OR month = ?) "
                                           "ORDER BY month <> '' , id"),
                            {userId, month});
    while (rs.next()) {
        const int kind = rs.integer(QStringLiteral("kind"));
        const QString lb = rs.textAt(1);
        const bool own = !rs.textAt(2).isEmpty();
        const qint64 cents = rs.integer64(QStringLiteral("cents"));
        if (kind == static_cast<int>(Kind::Category)) {
            // insert() replaces the value already held, so the row read later wins: a monthly
            // 300000 followed by the month's own 250000 leaves 250000 and puts the category into
            // monthOwn.
            plan.categories.insert(lb, cents);
            if (own) {
                plan.monthOwn.append(lb);
            }
        } else if (kind == static_cast<int>(Kind::Total)) {
            plan.total = cents;
        } else if (kind == static_cast<int>(Kind::IncomeTarget)) {
            plan.incomeTarget = cents;
        }
    }
    // The loop ends the same way at the last row and on an error, so a partly filled plan must be
    // ruled out here.
    if (rs.failed()) {
        return std::nullopt;
    }
    return plan;
}

bool setAmount(Database& db, int userId, Kind kind, const QString& category, const QString& month,
               std::optional<qint64> cents) {
    if (!cents && !exists(db)) {
        return true;  // nothing to remove: a ledger without budgets keeps its five tables
    }
    // Creating the table and writing the first amount share one transaction, so they are committed
    // together.
    Transaction transaction(db);
    if (!transaction.isActive() || !ensureTable(db) ||
        !writeAmount(db, userId, kind, category, month, cents)) {
        return false;
    }
    return transaction.commit();
}

bool setForMonth(Database& db, int userId, Kind kind, const QString& category, const QString& month,
                 std::optional<qint64> cents, bool onlyThisMonth) {
    Transaction transaction(db);
    // The table has to exist before the query below, which reads it directly.
    if (!transaction.isActive() || !ensureTable(db)) {
        return false;
    }
    const QString lb = kind == Kind::Category ? category : QString();
    bool hasOwn = false;
    {
        RecordSet own = db.query(QStringLiteral("SELECT 1 FROM budget_brov WHERE userid = ? AND "
                                                "kind = ? AND lb = ? AND month = ?"),
                                 {userId, static_cast<int>(kind), lb, month});
        hasOwn = own.next();
        if (own.failed()) {
            return false;
        }
    }  // the read is finished before the write
    // An amount the month already has of its own would hide a change to the monthly one. So with
    // an own row for "2024-05" the edit goes to "2024-05" even when onlyThisMonth is false;
    // without one it goes to the empty month and applies to the other months as well.
    const QString target = onlyThisMonth || hasOwn ? month : QString();
    if (!writeAmount(db, userId, kind, category, target, cents)) {
        return false;
    }
    return transaction.commit();
}

bool copyPreviousMonth(Database& db, int userId, const QString& month, int* copied) {
    if (copied != nullptr) {
        *copied = 0;
    }
    Transaction transaction(db);
    if (!transaction.isActive()) {
        return false;
    }
    // This is the resolved plan, so amounts the previous month merely took from the monthly rows
    // are copied too. They become fixed for the new month: a monthly 300000 is written as its own
    // 300000 and no longer follows later changes to the monthly amount. Reading inside the
    // transaction keeps the read and the writes together.
    const std::optional<MonthPlan> previous = monthPlan(db, userId, previousMonth(month));
    if (!previous) {
        return false;
    }
    if (previous->isEmpty()) {
        return true;  // nothing to copy, and a ledger without budgets stays without the table
    }
    if (!ensureTable(db)) {
        return false;
    }
    int count = 0;
    for (auto it = previous->categories.cbegin(); it != previous->categories.cend(); ++it) {
        if (!writeAmount(db, userId, Kind::Category, it.key(), month, it.value())) {
            return false;
        }
        ++count;
    }
    // The two single amounts have no category and are copied just when set. Two categories and a
    // total make a count of 3.
    const std::pair<Kind, std::optional<qint64>> others[] = {
        {Kind::Total, previous->total}, {Kind::IncomeTarget, previous->incomeTarget}};
    for (const auto& [kind, cents] : others) {
        if (cents) {
            if (!writeAmount(db, userId, kind, QString(), month, cents)) {
                return false;
            }
            ++count;
        }
    }
    if (!transaction.commit()) {
        return false;
    }
    // Reported after the commit, so a failure at an earlier step leaves the 0 set at the start.
    if (copied != nullptr) {
        *copied = count;
    }
    return true;
}

std::optional<qint64> centsFromText(const QString& text, bool* blank) {
    if (blank != nullptr) {
        *blank = false;
    }
    const std::optional<QString> evaluated = evaluateAmountExpression(text);
    if (!evaluated) {
        return std::nullopt;
    }
    // Blank input and invalid input both return nullopt; the flag is what lets a caller treat the
    // first as removing the amount and the second as an error.
    if (evaluated->trimmed().isEmpty()) {
        if (blank != nullptr) {
            *blank = true;
        }
        return std::nullopt;
    }
    bool ok = false;
    const double yuan = evaluated->toDouble(&ok);
    // The finite check is needed besides the range, since NaN compares false with both limits and
    // would pass them.
    if (!ok || !std::isfinite(yuan) || yuan < 0 || yuan >= kMaxYuan) {
        return std::nullopt;
    }
    // Rounding rather than truncating keeps a product that lands just under a whole cent from
    // losing it; 12.5 yuan becomes 1250.
    return static_cast<qint64>(std::llround(yuan * 100));
}

QString monthOf(const QString& dateTimeText) {
    return dateTimeText.left(7);
}

// Counting from the first day lets QDate carry the year: "2024-01" gives "2023-12". A text that
// makes no valid date gives a null string.
QString previousMonth(const QString& month) {
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    return first.isValid() ? first.addMonths(-1).toString(QStringLiteral("yyyy-MM")) : QString();
}

QString nextMonth(const QString& month) {
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate);
    return first.isValid() ? first.addMonths(1).toString(QStringLiteral("yyyy-MM")) : QString();
}

}  // namespace BudgetStore
