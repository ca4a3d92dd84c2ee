/*
 * Copies the display texts of a model into plain string lists, skipping column 0 in both the
 * titles and the rows.
 */
#include "core/print/PrintSource.h"

#include <QAbstractItemModel>

#include <algorithm>

PrintSource PrintSource::fromRecordList(const QAbstractItemModel& model) {
    PrintSource source;
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    for (int c = 1; c < columns; ++c) {
        source.titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // A negative count turned into size_t would ask for an enormous reservation, so it is raised
    // to 0 first.
    source.rows.reserve(static_cast<size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        texts.reserve(std::max(columns - 1, 0));
        for (int c = 1; c < columns; ++c) {
            texts << model.data(model.index(r, c), Qt::DisplayRole).toString();
        }
        source.rows.push_back(std::move(texts));
    }
    return source;
}
