#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/recordlist/FilterStatus.h"
#include "core/recordlist/RecordFilter.h"

// The seven quick ranges of the range menu.
enum class QuickRange { AllRecords, Today, Yesterday, Last7Days, Last30Days, ThisMonth, LastMonth };

// The date commands that choose which records the list shows: the quick ranges and the date
// search. Each one changes the filter and returns the status text; the caller then starts the
// load. Pure functions: "now" and the control texts are handed in.
namespace DateRanges {

// Sets mode/bounds/join/dayCount for a quick range computed from now. "所有记录" clears mode and
// keyword and leaves join alone; every other range sets mode "time" and join "".
FilterStatus applyRange(QuickRange range, const QDateTime& now, RecordFilter& filter);

// "加载方式": "a" all, "b" today, "c" yesterday, "d" this month; anything else: no load.
std::optional<QuickRange> rangeForLoadMode(const QString& value);
// "加载方式2": "aa", "bb", "cc", "dd" likewise.
std::optional<QuickRange> rangeForReloadMode(const QString& value);

// The date search. joinText is the join combo box text ("并且" gives "并且", anything else
// "或者"); currentStatus is the present left-hand status text (used when keywordActive).
// Always loads.
FilterStatus searchByDate(RecordFilter& filter, const QString& joinText, const QDateTime& from,
                          const QDateTime& to, const QString& currentStatus);

// Days from one box to the other, fractions included, plus one, truncated towards zero.
int dayCountBetween(const QDateTime& from, const QDateTime& to);

}  // namespace DateRanges
