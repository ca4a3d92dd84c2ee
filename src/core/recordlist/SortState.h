#pragma once

// The record list's sort: column 0 = none (default order addtime descending), 1..8 = a list
// column. Starts at 0, descending.
struct SortState {
    int column = 0;
    bool ascending = false;

    // The column-header click. The same column again toggles the direction; another column
    // starts descending. Returns true when the list must be loaded now (column > 0); a click on
    // column 0 only records the state.
    bool setSortColumn(int clicked);
};
