#include "core/oplog/LogLoader.h"

#include "core/startup/AppContext.h"

LogLoader::LogLoader(AppContext& context, QObject* parent) : QObject(parent), m_context(context) {}

quint64 LogLoader::start(const LogFilter& filter) {
    const quint64 request = ++m_request;
    AppContext* context = &m_context;
    // LatestRun drops the result of a search a newer one has taken over.
    m_run.start(
        m_context.threadPool(), this,
        [context, filter](std::stop_token) { return LogQuery::load(*context, filter); },
        [this, request](const QList<LogEntry>& entries) { emit loaded(request, entries); });
    return request;
}
