#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

// Runs work on a thread pool (the application context's, which waits for it before the
// databases close) and hands its result to a callback on the receiver's thread. When the
// receiver is gone before the work ends, the callback is dropped; the work itself still runs to
// its end. The work must not touch widgets; the callback may.
namespace AsyncTask {

template <typename Work, typename Done>
void run(QThreadPool& pool, QObject* receiver, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                     [watcher, done = std::move(done)]() mutable {
                         if constexpr (std::is_void_v<Result>) {
                             done();
                         } else {
                             done(watcher->result());
                         }
                         watcher->deleteLater();
                     });
    watcher->setFuture(QtConcurrent::run(&pool, std::move(work)));
}

}  // namespace AsyncTask
