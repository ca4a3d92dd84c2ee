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

    // Starts loading the entries of the filter; returns the request number of this search.
    quint64 start(const LogFilter& filter);
    bool isLoading() const { return m_run.isRunning(); }
    quint64 currentRequest() const { return m_request; }

signals:
    // The newest search has ended with these entries (newest first).
    void loaded(quint64 request, const QList<LogEntry>& entries);

private:
    AppContext& m_context;
    LatestRun m_run;
    quint64 m_request = 0;
};
