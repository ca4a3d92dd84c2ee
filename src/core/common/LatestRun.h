#pragma once

#include <QObject>
#include <QThreadPool>

#include <stop_token>
#include <utility>

#include "core/common/AsyncTask.h"

// Runs the newest of a window's requests on a thread pool: starting another one asks the running
// work to stop (its stop token) and drops its result, so only the latest request's result reaches
// the callback. The work runs on a worker and must not touch widgets; the callback runs on the
// receiver's thread and is dropped when the receiver is gone.
class LatestRun {
public:
    LatestRun() = default;
    ~LatestRun() { m_stop.request_stop(); }
    LatestRun(const LatestRun&) = delete;
    LatestRun& operator=(const LatestRun&) = delete;

    // work(std::stop_token) → Result; done(Result).
    template <typename Work, typename Done>
    void start(QThreadPool& pool, QObject* receiver, Work work, Done done) {
        m_stop.request_stop();
        m_stop = std::stop_source();
        const quint64 request = ++m_latest;
        m_running = true;
        AsyncTask::run(
            pool, receiver,
            [work = std::move(work), token = m_stop.get_token()]() mutable { return work(token); },
            [this, request, done = std::move(done)](auto result) mutable {
                if (request != m_latest) {
                    return;  // a newer request superseded this one
                }
                m_running = false;
                done(std::move(result));
            });
    }

    // Stops the running work; its result is dropped.
    void stop() {
        m_stop.request_stop();
        ++m_latest;
        m_running = false;
    }

    bool isRunning() const { return m_running; }

private:
    std::stop_source m_stop;
    quint64 m_latest = 0;
    bool m_running = false;
};
