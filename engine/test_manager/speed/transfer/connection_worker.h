#pragma once

#include <memory>
#include <mutex>

#include "test_manager/speed/transfer/byte_counters.h"
#include "test_manager/speed/transfer/connection_task.h"

namespace korvi::speed::transfer {

class ConnectionListener;

// One connection of a transfer test: built on the engine thread, run on a
// thread of its own (threadMain), interrupted from the engine thread. The lock
// orders the thread's building and dropping of its task against interrupt.
class ConnectionWorker {
public:
    ConnectionWorker() = default;
    ConnectionWorker(ConnectionWorker const&) = delete;
    ConnectionWorker& operator=(ConnectionWorker const&) = delete;
    virtual ~ConnectionWorker();

    // The connection thread's body: builds the task, runs its loop until the
    // task's body ended, drops the task. Never throws.
    void threadMain(ConnectionListener& listener);

    // Engine thread: marks the connection stopped and cancels its task when it
    // has one. A task built later is cancelled at birth, and a task between two
    // requests sees the mark before the next.
    void interrupt();
    bool isStopRequested() const;

    ByteCounters& counters() { return m_counters; }
    ByteCounters const& counters() const { return m_counters; }

protected:
    // Called on the connection's thread under the lock.
    virtual std::unique_ptr<ConnectionTask> makeTask(ConnectionListener& listener) = 0;

private:
    static void runTask(ConnectionTask& task);

    mutable std::mutex m_mutex;
    std::unique_ptr<ConnectionTask> m_task;
    bool m_stopRequested = false;
    ByteCounters m_counters;
};

}  // namespace korvi::speed::transfer
