#pragma once

#include <QString>

// The keyword condition of the last load made in keyword mode. A date search combined with
// "并且"/"或者" reuses it, so it must stay as it was when that load ran.
struct SavedKeyword {
    QString field;         // column of main_brov: "lb", "fl", "ljr" or "bs"
    bool negated = false;  // "不包含"
    QString keyword;
    bool valid = false;  // false until a load in keyword mode has run
    // The whole field is the keyword (a missing value counts as ''), not a part of it.
    bool exact = false;
};

// Which records the main window's list shows. Written by the range and search commands
// (DateRanges) on the window's thread, read by the load (RecordQuery).
struct RecordFilter {
    // "" = all records; "time" = date condition; "收支类别", "收支账户", "经手人" or "备注" =
    // keyword search on that field. Any other text behaves like "".
    QString mode;
    QString keyword;
    QString dateFrom;  // inclusive bounds, "YYYY-MM-DD HH:MM:SS"
    QString dateTo;
    QString join;                // "", "并且" or "或者"
    bool keywordActive = false;  // set by a successful keyword search, cleared by a refused one
    // The keyword is the field's whole value: set by the records of a chart's slice or bar,
    // cleared by every keyword search of the filter row.
    bool keywordExact = false;
    SavedKeyword savedKeyword;
    int dayCount = 0;  // per-day averages are shown when it is 2 or more
};
