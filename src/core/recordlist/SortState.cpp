#include "core/recordlist/SortState.h"

bool SortState::setSortColumn(int clicked) {
    // The same column toggles the direction; any other column starts descending.
    ascending = clicked == column ? !ascending : false;
    column = clicked;
    return clicked > 0;
}
