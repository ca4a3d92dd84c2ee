#pragma once

#include <QString>

class AppContext;
class SettingsStore;

// How long the change history keeps its entries: the set.ini key "修改历史保留天数" of 高级设置,
// a whole number of days from kFewestDays to kMostDays, kDefaultDays when missing or unreadable.
namespace HistoryRetention {

inline constexpr int kDefaultDays = 180;
inline constexpr int kFewestDays = 1;
inline constexpr int kMostDays = 3650;

QString settingKey();
// The days for the text of the setting; kDefaultDays for any text that is not a number of days
// in range, so a damaged setting never empties the history.
int daysFromText(const QString& text);
// Whether the text is a number of days in range (spaces around it allowed).
bool isDaysText(const QString& text);
// "修改历史保留天数应为1到3650之间的整数，仍保留N天。": a box left empty or out of range.
QString keptDaysText(int days);
int daysFromSettings(const SettingsStore& store);

// Deletes the entries older than the days kept (as set.ini says now, from context.now()). Runs
// on a worker after login; the number of entries deleted, or -1 on a failure.
int pruneOld(AppContext& context);

}  // namespace HistoryRetention
