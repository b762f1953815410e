#pragma once

#include <cstdint>
#include <memory>

#include "runtime/event_loop/detail/uv_poll.h"
#include "runtime/event_loop/queued_task_set.h"
#include "runtime/event_loop/task_handle.h"

namespace korvi {
class DefaultEventLoop;
class EventLoopDelegate;
class QueuedTask;
class SocketWatcher;
}  // namespace korvi

namespace korvi::event_loop {

class DefaultEventLoopDelegate;

// One watch of a socket-less delegate: polled on the worker's loop, reported on
// the host's thread. The poll pauses from a report until its delivery has run,
// so a socket that stays ready yields one queued delivery at a time.
class SocketLessWatchHandle final : public TaskHandle {
public:
    SocketLessWatchHandle(EventLoopDelegate& host, DefaultEventLoop& worker, SocketWatcher* watcher);
    // Cancels every delivery still queued at the host.
    ~SocketLessWatchHandle() override;

    // On the host's thread: returns once the worker polls the socket.
    void start();
    // On the host's thread: returns once the worker has closed the poll.
    void cancel() override;

private:
    static void onPoll(void* self, int status, int events);
    void deliver(std::int32_t events);

    SocketWatcher* m_watcher;  // host's thread; none once cancelled
    std::int32_t const m_descriptor;
    std::int32_t const m_events;
    DefaultEventLoopDelegate& m_worker;
    UvPoll m_poll;  // worker's thread
    std::shared_ptr<QueuedTask> m_resumePoll;
    bool* m_destroyed = nullptr;  // set while a delivery runs the watcher's hook
    QueuedTaskSet m_deliveries;   // deliveries posted to the host and not yet run
};

}  // namespace korvi::event_loop
