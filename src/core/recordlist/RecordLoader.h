#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

#include "core/recordlist/PackedRecordStore.h"
#include "core/recordlist/RecordQuery.h"

class Database;
class QThreadPool;
class RecordListModel;

// The outcome of one load: the income and expense totals of the rows read, the number of
// rows, and whether the query ran at all (a query that cannot run loads no rows and has zero
// totals).
struct LoadResult {
    quint64 request = 0;
    int rows = 0;
    double income = 0;
    double expense = 0;
    bool ok = false;
};

// Loads the record list on a worker thread. start() empties the model at once, sets the column
// titles, and then the rows reach the model in batches (on the model's thread) while the query
// runs; finished() comes after the last batch. A newer start() supersedes a running load: the
// old worker stops at its next batch and none of its rows or its finished() reach the model.
class RecordLoader : public QObject {
    Q_OBJECT
public:
    // Workers run on pool (the application context's in the program; the global pool when
    // none is given).
    RecordLoader(Database& db, RecordListModel& model, QThreadPool* pool = nullptr,
                 QObject* parent = nullptr);
    // Stops a running worker and waits for it.
    ~RecordLoader() override;

    // Starts loading the query; returns the request number of this load.
    quint64 start(const BuiltQuery& query);
    // Stops the running load; nothing more of it reaches the model and finished() is not sent.
    void cancel();
    bool isLoading() const { return m_loading; }
    quint64 currentRequest() const;

    // Rows per batch: at least this many (4,096 unless changed), and a quarter of the rows
    // loaded so far once that is more; the first batch is one chunk of rows, so the list fills
    // early. The rows come in chunks of this size rounded up to a power of two (at most 4,096).
    void setBatchSize(int rows) { m_batchSize = rows > 0 ? rows : 1; }

    // Runs the whole load on the calling thread (the header click may load this way, and the
    // benchmark's floor comparison uses it); returns when the model holds every row.
    LoadResult loadNow(const BuiltQuery& query);

signals:
    // After each batch appended to the model; rows = rows in the model so far.
    void rowsLoaded(quint64 request, int rows);
    // The load has ended; every row is in the model.
    void finished(const LoadResult& result);

private:
    struct Shared;
    void waitForWorker();

    Database& m_db;
    QThreadPool* m_pool;
    QPointer<RecordListModel> m_model;
    std::shared_ptr<Shared> m_shared;
    QList<QFuture<void>> m_workers;
    bool m_loading = false;
    size_t chunkRows() const;

    int m_batchSize = static_cast<int>(PackedRecordStore::kDefaultChunkRows);
};
