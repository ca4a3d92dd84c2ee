/*
 * Reads a model's rows into an encoded table in short turns of the event loop. start() resets the
 * state through begin() and arms a zero-interval timer; the slice it fires appends rows, reports
 * progress, then arms the timer again or announces the end. The model's change signals only raise
 * a flag, which the next slice answers by starting over.
 */
#include "core/export/SnapshotReader.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <utility>

SnapshotReader::SnapshotReader(const QAbstractItemModel& model, int firstColumn,
                               TableExport::Format format, QObject* parent)
    : QObject(parent), m_model(&model), m_firstColumn(firstColumn), m_format(format) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SnapshotReader::readSlice);

    // Whatever changes the rows, their order, their texts or the titles.
    const QAbstractItemModel* watched = &model;
    connect(watched, &QAbstractItemModel::modelAboutToBeReset, this, &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::rowsAboutToBeRemoved, this, &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::rowsAboutToBeMoved, this, &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::columnsAboutToBeInserted, this,
            &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::columnsAboutToBeMoved, this,
            &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::headerDataChanged, this, &SnapshotReader::listChanged);
    connect(watched, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // Row colours and other roles leave the texts as they are.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) {
                    listChanged();
                }
            });
}

void SnapshotReader::start() {
    begin();
    m_timer.start();
}

void SnapshotReader::cancel() {
    m_timer.stop();
    m_table.reset();
}

// The reset after the move is needed because a moved-from optional still holds a value. Without a
// table the result is an empty CSV one, whatever format the reader was given.
EncodedTable SnapshotReader::takeTable() {
    EncodedTable table = m_table ? std::move(*m_table) : EncodedTable();
    m_table.reset();
    return table;
}

void SnapshotReader::begin() {
    m_changed = false;
    m_row = 0;
    m_rows = m_model != nullptr ? m_model->rowCount() : 0;
    if (m_model != nullptr) {
        m_table.emplace(m_format, TableExport::titles(*m_model, m_firstColumn));
        m_table->reserve(m_rows);
    }
}

// The "about to" signals arrive before the model has changed, so nothing is read here; several
// changes between two slices cost one restart.
void SnapshotReader::listChanged() {
    m_changed = true;
}

void SnapshotReader::readSlice() {
    if (m_model == nullptr) {
        m_table.reset();
        emit finished(false);
        return;
    }
    if (m_changed) {
        begin();
    }
    QElapsedTimer clock;
    clock.start();
    // With 5000 rows and no early stop, slices end at 2048, 4096 and 5000. The clock is read only
    // after a batch, so even a slow slice moves forward; an empty list skips the loop and finishes
    // with its titles alone.
    const int sliceEnd = std::min(m_rows, m_row + kSliceRows);
    while (m_row < sliceEnd) {
        const int to = std::min(sliceEnd, m_row + kRowsPerClockRead);
        TableExport::appendRows(*m_model, m_firstColumn, m_row, to, *m_table);
        m_row = to;
        if (clock.elapsed() >= kSliceMs) {
            break;
        }
    }
    // A directly connected slot may call cancel() here, which is why the table is tested before
    // the timer is armed again.
    emit progressed(m_row, m_rows);
    if (!m_table) {
        return;  // cancelled meanwhile
    }
    if (m_row < m_rows) {
        m_timer.start();
        return;
    }
    emit finished(true);
}
