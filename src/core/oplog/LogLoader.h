#pragma once

#include <QList>
#include <QObject>

#include "core/common/LatestRun.h"
#include "core/oplog/LogQuery.h"

class AppContext;

// Runs the log window's searches on the context's thread pool. A search started while another
// is loading takes over: only the newest search's entries are handed on (LatestRun), so the list
// always ends up showing the last search.
class LogLoader : public QObject {
    Q_OBJECT
public:
    explicit LogLoader(AppContext& context, QObject* parent = nullptr);

    // Starts loading the entries of the filter.
    void start(const LogFilter& filter);
    bool isLoading() const { return m_run.isRunning(); }

signals:
    // The newest search has ended with these entries (newest first).
    void loaded(const QList<LogEntry>& entries);

private:
    AppContext& m_context;
    LatestRun m_run;
};
