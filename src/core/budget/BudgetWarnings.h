#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
class Database;
struct EntryRow;
struct RecordChange;

// The budget warning after a save of records: what the save changed, and the budgets it pushed
// to 90 % or over 100 % (see BudgetCrossing). The state before the save is the stored state after
// it less what the save changed, so the save itself never waits for a read.
namespace BudgetWarnings {

// A record's values as far as budgets read them.
struct RecordAmounts {
    QString time;  // the stored date-time text (its first 7 characters are the month)
    QString category;
    double income = 0;
    double expense = 0;
};

// What one save changed: records added (or as they are after an edit) and records removed (or as
// they were before an edit).
struct SaveChange {
    QList<RecordAmounts> added;
    QList<RecordAmounts> removed;
};

// A batch of the entry grid stored at recordTime (only filled rows count).
SaveChange ofBatch(const QString& recordTime, const QList<EntryRow>& rows);
// One record edited: its values before as the list showed them (the time with or without the
// clock: its date is enough; the amount texts) and the change saved.
SaveChange ofEdit(const QString& time, const QString& category, const QString& income,
                  const QString& expense, const RecordChange& after);
// The records the account's latest import stored and still in the ledger.
std::optional<SaveChange> ofLatestImport(Database& db, int userId);

// The lines for the budgets the change crossed, month by month (one aggregate for each month
// whose account has a budget). currentMonth ("yyyy-MM") is the month called "本月". Empty when
// nothing crossed or the ledger could not be read.
QStringList crossedLines(Database& db, int userId, const QString& currentMonth,
                         const SaveChange& change);

// The message for the lines: one line each.
QString messageText(const QStringList& lines);

// crossedLines() for the logged-in account after a save, "本月" being the month of the context's
// clock; empty when warnings are off. Runs on a worker right after the save committed.
QStringList afterSave(AppContext& context, const SaveChange& change);
// afterSave() for the records of the account's latest import.
QStringList afterImport(AppContext& context);

// Whether warnings are on (the advanced setting "预算提醒" of set.ini, on unless "否").
bool enabled(AppContext& context);
QString settingKey();  // "预算提醒"

}  // namespace BudgetWarnings
