/*
 * Works out which budgets a save pushed over a warning line, after the save is already stored. The
 * of...() functions describe a save as records added and removed; crossedLines() nets them per
 * month and category, reads the month's present sums and subtracts the net change to get the sums
 * before. Both states go to BudgetCrossing as BudgetMonth objects with the same plan, so just the
 * spending differs between them. afterSave() and afterImport() are the entry points that respect
 * the setting, and they must run once the records are in the ledger.
 */
#include "core/budget/BudgetWarnings.h"

#include <QMap>
#include <QVariantList>

#include "core/budget/BudgetCrossing.h"
#include "core/budget/BudgetMonth.h"
#include "core/budget/BudgetStore.h"
#include "core/budget/MonthSpending.h"
#include "core/records/RecordBatch.h"
#include "core/records/RecordEdit.h"
#include "core/startup/AppContext.h"
#include "core/store/Database.h"
#include "core/store/SettingsStore.h"
#include "core/text/TextFormats.h"

namespace BudgetWarnings {

namespace {

const QString kSettingKey = QStringLiteral("预算提醒");

void addTo(MonthSpending::Sums& sums, const RecordAmounts& record, double sign) {
    MonthSpending::CategorySums& entry = sums[record.category];
    entry.income += sign * record.income;
    entry.expense += sign * record.expense;
}

}  // namespace

// The rows of a batch share one record time, so they all fall in the same month.
SaveChange ofBatch(const QString& recordTime, const QList<EntryRow>& rows) {
    SaveChange change;
    for (const EntryRow& row : rows) {
        if (RecordBatch::isFilled(row)) {
            change.added.append(
                {recordTime, row.category, amountValue(row.income), amountValue(row.expense)});
        }
    }
    return change;
}

// An edit is the old record taken out and the new one put in. Raising an expense from 100 to 150
// nets to +50 in its category; changing the category or the month leaves -100 in the old place and
// +150 in the new.
SaveChange ofEdit(const QString& time, const QString& category, const QString& income,
                  const QString& expense, const RecordChange& after) {
    SaveChange change;
    change.removed.append({time, category, amountValue(income), amountValue(expense)});
    change.added.append(
        {after.recordTime, after.category, amountValue(after.income), amountValue(after.expense)});
    return change;
}

// The join drops records deleted since the import. For an account without imports max() is NULL,
// the comparison matches no row, and the result is an empty change rather than nullopt.
std::optional<SaveChange> ofLatestImport(Database& db, int userId) {
    RecordSet rs =
        db.query(QStringLiteral("SELECT m.addtime, m.lb, total(m.q1) AS income, total(m.q2) AS "
                                "expense FROM import_brov i "
                                "JOIN main_brov m ON m.id = i.recordid AND m.userid = i.userid "
                                "WHERE i.userid = ? AND i.importid = (SELECT max(importid) FROM "
                                "import_brov WHERE userid = ?) GROUP BY m.id"),
                 {userId, userId});
    SaveChange change;
    while (rs.next()) {
        change.added.append({rs.textAt(0), rs.textAt(1), rs.real(QStringLiteral("income")),
                             rs.real(QStringLiteral("expense"))});
    }
    if (rs.failed()) {
        return std::nullopt;
    }
    return change;
}

QStringList crossedLines(Database& db, int userId, const QString& currentMonth,
                         const SaveChange& change) {
    // What the change did per month, category by category.
    QMap<QString, MonthSpending::Sums> deltas;
    for (const RecordAmounts& record : change.added) {
        addTo(deltas[BudgetStore::monthOf(record.time)], record, 1);
    }
    for (const RecordAmounts& record : change.removed) {
        addTo(deltas[BudgetStore::monthOf(record.time)], record, -1);
    }
    QStringList lines;
    if (!BudgetStore::exists(db)) {
        return lines;
    }
    // QMap iterates in key order and "yyyy-MM" sorts by time, so the lines come out from the
    // earliest month to the latest.
    for (auto month = deltas.cbegin(); month != deltas.cend(); ++month) {
        const std::optional<BudgetStore::MonthPlan> plan =
            BudgetStore::monthPlan(db, userId, month.key());
        // A month without a plan, or whose plan or sums cannot be read, is skipped and the others
        // are still checked. Testing the plan first saves the aggregate query for months without
        // budgets.
        if (!plan || plan->isEmpty()) {
            continue;
        }
        const std::optional<MonthSpending::Sums> after =
            MonthSpending::read(db, userId, month.key());
        if (!after) {
            continue;
        }
        MonthSpending::Sums before = *after;
        for (auto it = month.value().cbegin(); it != month.value().cend(); ++it) {
            // operator[] adds a zero entry when the category no longer has records. If its one
            // expense of 80 was removed, the net change is -80 and 0 - (-80) restores the 80 from
            // before.
            MonthSpending::CategorySums& entry = before[it.key()];
            entry.income -= it.value().income;
            entry.expense -= it.value().expense;
        }
        lines += BudgetCrossing::crossedLines(BudgetMonth(month.key(), *plan, before, {}),
                                              BudgetMonth(month.key(), *plan, *after, {}),
                                              month.key() == currentMonth);
    }
    return lines;
}

QString messageText(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

QStringList afterSave(AppContext& context, const SaveChange& change) {
    if (!enabled(context)) {
        return {};
    }
    return crossedLines(context.ledgerDb(), context.loggedInId(),
                        context.now().toString(QStringLiteral("yyyy-MM")), change);
}

QStringList afterImport(AppContext& context) {
    // The table check comes before the import query, so ledgers without budgets don't pay for the
    // join.
    if (!enabled(context) || !BudgetStore::exists(context.ledgerDb())) {
        return {};
    }
    const std::optional<SaveChange> change =
        ofLatestImport(context.ledgerDb(), context.loggedInId());
    return change ? afterSave(context, *change) : QStringList();
}

QString settingKey() {
    return kSettingKey;
}

// Any stored value other than "否" leaves warnings on.
bool enabled(AppContext& context) {
    return context.settingsStore().readSetting(kSettingKey, QStringLiteral("是")) !=
           QStringLiteral("否");
}

}  // namespace BudgetWarnings
