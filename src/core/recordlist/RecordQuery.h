#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/recordlist/RecordFilter.h"
#include "core/recordlist/SortState.h"

// The statement that loads the record list, with its values bound.
struct BuiltQuery {
    QString sql;
    QVariantList params;
    // The keyword condition of this load when it is a keyword-mode load (valid), else invalid.
    // The load stores a valid one into RecordFilter::savedKeyword.
    SavedKeyword keywordCondition;
    // Titles of list columns 0..8 ("id", "序号", … "备注"), the sorted one with " ↓" or " ↑".
    QStringList titles;
    // The rows come in the default order (time descending, then id descending).
    bool defaultOrder = false;
    // The SQL orders by the time alone (so SQLite walks the time index without sorting); the
    // loader puts each run of equal times in id-descending order as the rows arrive.
    bool equalTimesByIdInMemory = false;
    // With equalTimesByIdInMemory: the same rows of one time only, in id-descending order, the
    // time bound after params ("addtime IS ?", so NULL too). The loader reads a long run of
    // equal times with it.
    QString equalTimeSql;
};

namespace RecordQuery {

// The fields the list query selects, in this order; the loader reads them by these positions.
enum SelectedField {
    IdField,
    TimeField,
    CategoryField,
    IncomeField,
    ExpenseField,
    AccountField,
    HandlerField,
    RemarkField,
    SelectedFieldCount
};
inline constexpr const char* kSelectedFields[SelectedFieldCount] = {"id", "addtime", "lb",  "q1",
                                                                    "q2", "fl",      "ljr", "bs"};

// "收支类别" → "lb", "收支账户" → "fl", "经手人" → "ljr", "备注" → "bs"; anything else "".
QString fieldForLabel(const QString& label);

// Titles of list columns 0..8 for a sort state.
QStringList columnTitles(const SortState& sort);

// Builds the query: all columns of main_brov for userId, under the filter's condition
// (keyword LIKE '%'||?||'%' or NOT LIKE, a NULL field counting as ''; the date condition;
// or both joined by "并且"/"或者" when join is set and keywordActive), ordered by the sorted
// column, then (and otherwise) by addtime descending and id descending. The userid condition
// applies to the whole condition. In the default order and the time column's orders the SQL
// says only the time's direction and leaves equal times to the loader
// (equalTimesByIdInMemory): the index on the time then gives the order without a sort.
// negated: the contains combo box reads "不包含" at the moment of the load.
BuiltQuery build(const RecordFilter& filter, const SortState& sort, bool negated, int userId);

// build() for a load that is about to start: a keyword-mode load also stores its keyword
// condition as the filter's savedKeyword (a later date search with "并且"/"或者" reuses it).
BuiltQuery prepareLoad(RecordFilter& filter, const SortState& sort, bool negated, int userId);

}  // namespace RecordQuery
