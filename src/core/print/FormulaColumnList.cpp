#include "core/print/FormulaColumnList.h"

#include <algorithm>

void FormulaColumnList::removeAt(QList<int> places) {
    // From the last place to the first, so earlier removals do not move later places.
    std::sort(places.begin(), places.end(), std::greater<>());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (const int place : places) {
        if (place >= 0 && place < m_columns.size()) {
            m_columns.removeAt(place);
        }
    }
}

QStringList FormulaColumnList::names() const {
    QStringList result;
    for (const FormulaColumn& column : m_columns) {
        result.append(column.name);
    }
    return result;
}
