/*
 * Hands LogQuery::load to AsyncTask and drops a superseded result by comparing its request number
 * with the latest one.
 */
#include "core/oplog/LogLoader.h"

#include "core/common/AsyncTask.h"
#include "core/startup/AppContext.h"

LogLoader::LogLoader(AppContext& context, QObject* parent) : QObject(parent), m_context(context) {}

quint64 LogLoader::start(const LogFilter& filter) {
    const quint64 request = ++m_request;
    AppContext* context = &m_context;
    AsyncTask::run(
        m_context.threadPool(), this,
        [context, filter] { return LogQuery::load(*context, filter); },
        [this, request](const QList<LogEntry>& entries) {
            if (request != m_request) {
                return;  // a newer search has taken over
            }
            // Recorded before the signal, so a directly connected slot already sees isLoading() as
            // false.
            m_finished = request;
            emit loaded(request, entries);
        });
    return request;
}
