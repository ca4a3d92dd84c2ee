#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

// Runs work on the thread pool and hands its result to a callback on the context object's
// thread. When the context object is gone before the work ends, the callback is dropped.
// The work must not touch widgets; the callback may.
namespace AsyncTask {

template <typename Work, typename Done>
void run(QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         if constexpr (std::is_void_v<Result>) {
                             done();
                         } else {
                             done(watcher->result());
                         }
                         watcher->deleteLater();
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// Runs a function on the context object's thread as soon as its event loop gets to it.
// Safe to call from a worker thread.
template <typename Fn>
void postToObject(QObject* context, Fn fn) {
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

}  // namespace AsyncTask
