#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

#include "core/export/EncodedTable.h"
#include "core/export/TableExport.h"

class QAbstractItemModel;

// Takes the snapshot of a long list (TableExport::snapshot) in slices on the window thread: a
// slice reads a few thousand rows, or stops early when it has taken its time, and the next one
// runs after the events that came in meanwhile, so the window keeps answering while a million
// rows are read.
//
// The list must not change while it is read (the exporting window holds it); should it change
// all the same (rows added, removed or reordered, texts or titles changed, the model reset), the
// reading starts over at the next slice, so the table never mixes two states of the list.
class SnapshotReader : public QObject {
    Q_OBJECT
public:
    // The most rows one slice reads, and the time after which it stops early: a slice never
    // holds the window thread much longer than that, however slow the rows are to make.
    static constexpr int kSliceRows = 2048;
    static constexpr int kSliceMs = 8;
    // How many rows are read between two looks at the clock.
    static constexpr int kRowsPerClockRead = 128;

    // Reads columns firstColumn..last of the model into a table of the given format.
    SnapshotReader(const QAbstractItemModel& model, int firstColumn, TableExport::Format format,
                   QObject* parent = nullptr);

    // Starts reading (again) from the first row; the first slice runs from the event loop.
    void start();
    // Stops reading; nothing more is reported.
    void cancel();

    bool isReading() const { return m_timer.isActive(); }
    // The rows read so far and the rows of the list being read.
    int rowsRead() const { return m_row; }
    int rowCount() const { return m_rows; }
    // The finished table (after finished(true)); the reader holds nothing afterwards.
    EncodedTable takeTable();

signals:
    // After each slice.
    void progressed(int rowsRead, int rowCount);
    // Every row has been read (complete), or the model is gone (not complete).
    void finished(bool complete);

private:
    void begin();
    void readSlice();
    void listChanged();

    QPointer<const QAbstractItemModel> m_model;
    int m_firstColumn;
    TableExport::Format m_format;
    std::optional<EncodedTable> m_table;
    int m_row = 0;
    int m_rows = 0;
    bool m_changed = false;
    QTimer m_timer;  // the next slice
};
