/*
 * Copies what a table view holds into a ReportSource that no longer needs the view: titles, widths
 * and alignments by column, then the display text of the cells row by row. It reads through the
 * view's own model, so a sorting or filtering proxy set there decides which rows come and in what
 * order.
 */
#include "ui/print/ReportSourceReader.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace {

// The column's alignment as the model gives it for its cells (for its header when it has no
// rows); only the horizontal part counts.
ReportSource::Align alignmentOf(const QAbstractItemModel& model, int column) {
    // The first row speaks for the whole column.
    const QVariant value = model.rowCount() > 0
                               ? model.data(model.index(0, column), Qt::TextAlignmentRole)
                               : model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    // Models may return the flags as Qt::Alignment or as a plain number. No value at all becomes 0
    // and so ends as Left; 0x84, centred both ways, gives Centre.
    const Qt::Alignment align = value.metaType() == QMetaType::fromType<Qt::Alignment>()
                                    ? value.value<Qt::Alignment>()
                                    : Qt::Alignment(value.toInt());
    if (align & Qt::AlignRight) {
        return ReportSource::Align::Right;
    }
    if (align & Qt::AlignHCenter) {
        return ReportSource::Align::Centre;
    }
    return ReportSource::Align::Left;
}

}  // namespace

ReportSource ReportSourceReader::read(const QTableView& view) {
    ReportSource source;
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) {
        return source;
    }
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    const QStringList titles = columnTitles(view);
    source.columns.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        // Columns come in model order, even if the user has moved them in the header. A hidden
        // column is included with width 0.
        source.columns.append({titles.value(c), view.columnWidth(c), alignmentOf(*model, c)});
    }
    source.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        texts.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            texts.append(model->data(model->index(r, c), Qt::DisplayRole).toString());
        }
        source.rows.push_back(std::move(texts));
    }
    return source;
}

QStringList ReportSourceReader::columnTitles(const QTableView& view) {
    QStringList titles;
    if (const QAbstractItemModel* model = view.model()) {
        for (int c = 0; c < model->columnCount(); ++c) {
            titles.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        }
    }
    return titles;
}
