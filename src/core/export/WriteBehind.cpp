/*
 * Passes blocks from the calling thread to a writing thread through one job slot, guarded by
 * m_mutex. A non-null m_job means a write is pending or running: post() fills the slot once it is
 * empty, and run() clears it after the device has answered. Both directions share one condition
 * variable, so each wait rechecks its own condition.
 */
#include "core/export/WriteBehind.h"

#include <QIODevice>

WriteBehind::WriteBehind(QIODevice& device, qsizetype capacity)
    : m_device(device), m_thread([this] { run(); }) {
    // The thread is already running here, but it touches no buffer until a job is posted.
    for (std::vector<char>& buffer : m_buffers) {
        buffer.resize(static_cast<size_t>(capacity));
    }
}

WriteBehind::~WriteBehind() {
    {
        std::unique_lock lock(m_mutex);
        waitIdle(lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WriteBehind::submit(qsizetype used, qsizetype minCapacity) {
    post(m_buffers[m_filling].data(), used);
    // post() waited for the other buffer's write, so it may be filled (and grown) now.
    m_filling = 1 - m_filling;
    std::vector<char>& next = m_buffers[m_filling];
    if (static_cast<qsizetype>(next.size()) < minCapacity) {
        next.resize(static_cast<size_t>(minCapacity));
    }
}

void WriteBehind::submitExternal(const char* bytes, qsizetype n) {
    post(bytes, n);
}

bool WriteBehind::finish() {
    std::unique_lock lock(m_mutex);
    waitIdle(lock);
    return !m_failed;
}

bool WriteBehind::failed() {
    std::lock_guard lock(m_mutex);
    return m_failed;
}

void WriteBehind::post(const char* bytes, qsizetype n) {
    if (n <= 0) {
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        waitIdle(lock);
        if (m_failed) {
            return;
        }
        m_job = bytes;
        m_jobSize = n;
    }
    m_changed.notify_all();
}

void WriteBehind::waitIdle(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return m_job == nullptr; });
}

void WriteBehind::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_job != nullptr || m_stopping; });
        if (m_job == nullptr) {
            return;
        }
        const char* bytes = m_job;
        const qsizetype n = m_jobSize;
        // Unlocked so that failed() need not wait for the device; m_job stays set meanwhile, which
        // keeps post() from replacing the block.
        lock.unlock();
        const bool written = m_device.write(bytes, n) == n;
        lock.lock();
        m_failed = m_failed || !written;
        m_job = nullptr;
        m_changed.notify_all();
    }
}
