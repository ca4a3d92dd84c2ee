#include "core/oplog/LogLoader.h"

#include "core/startup/AppContext.h"

LogLoader::LogLoader(AppContext& context, QObject* parent) : QObject(parent), m_context(context) {}

void LogLoader::start(const LogFilter& filter) {
    AppContext* context = &m_context;
    // LatestRun drops the result of a search a newer one has taken over.
    m_run.start(
        m_context.threadPool(), this,
        [context, filter](std::stop_token) { return LogQuery::load(*context, filter); },
        [this](const QList<LogEntry>& entries) { emit loaded(entries); });
}
