#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

// Hands large blocks of bytes to a device on a thread of its own, so that the caller fills the
// next block while the device takes the last one: a writer that frames records is then about as
// fast as the device alone. There are two buffers; the caller fills one while the other is being
// written. At most one block is written at a time, in the order the blocks were handed over.
//
// The device must not be used by anyone else until finish() has returned. Not copyable; one
// caller thread.
class WriteBehind {
public:
    // capacity: the size of each buffer.
    WriteBehind(QIODevice& device, qsizetype capacity);
    // Waits for the block being written.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The buffer being filled, capacity() bytes.
    char* data() { return m_buffers[m_filling].data(); }
    qsizetype capacity() const { return static_cast<qsizetype>(m_buffers[m_filling].size()); }

    // Hands the first used bytes of data() to the device and makes the other buffer the one
    // being filled, grown to at least minCapacity bytes. Waits while the other buffer is still
    // being written.
    void submit(qsizetype used, qsizetype minCapacity = 0);
    // Hands n bytes that the caller keeps alive and unchanged until finish() returns (they are
    // written after every block handed over before).
    void submitExternal(const char* bytes, qsizetype n);
    // Waits until every block is written; false when a write failed (the blocks after a failed
    // one are not written).
    bool finish();
    // Whether a write has failed so far (the caller may stop filling early).
    bool failed();

private:
    void post(const char* bytes, qsizetype n);
    void waitIdle(std::unique_lock<std::mutex>& lock);
    void run();

    QIODevice& m_device;
    std::vector<char> m_buffers[2];
    int m_filling = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_job = nullptr;  // the block to write, or null when idle
    qsizetype m_jobSize = 0;
    bool m_failed = false;
    bool m_stopping = false;
    std::thread m_thread;  // last: started when everything above exists
};
