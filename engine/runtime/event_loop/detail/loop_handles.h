#pragma once

#include <atomic>
#include <cstdint>

#include <uv.h>

#include "runtime/event_loop/detail/uv_poll.h"
#include "runtime/event_loop/task_handle.h"

namespace korvi {
class QueuedTask;
class SocketWatcher;
class Timer;
}  // namespace korvi

namespace korvi::event_loop {

class DefaultEventLoopDelegate;

// One socket watch on the default loop.
class PollHandle final : public TaskHandle {
public:
    PollHandle(uv_loop_t* loop, SocketWatcher* watcher);
    void cancel() override;

private:
    static void onPoll(void* self, int status, int events);

    SocketWatcher* m_watcher;
    UvPoll m_poll;
};

// One arming of a timer on the default loop.
class TimerHandle final : public TaskHandle {
public:
    TimerHandle(uv_loop_t* loop, Timer* timer);
    ~TimerHandle() override;
    void cancel() override;

private:
    static void onTimer(uv_timer_t* timer);

    uv_timer_t* m_timer = nullptr;
};

// One posting on the default loop: a node of its pending list.
class QueuedTaskHandle final : public TaskHandle {
public:
    QueuedTaskHandle(DefaultEventLoopDelegate& delegate, QueuedTask* task) : m_delegate(delegate), m_task(task) {}
    ~QueuedTaskHandle() override;
    void cancel() override;

    QueuedTask* task() const { return m_task; }

private:
    friend class DefaultEventLoopDelegate;

    DefaultEventLoopDelegate& m_delegate;
    QueuedTask* m_task;
    QueuedTaskHandle* m_previous = nullptr;
    QueuedTaskHandle* m_next = nullptr;
    std::uint64_t m_sequence = 0;  // its place among the delegate's postings, under its mutex
    // Written under the delegate's mutex; read without it by the destructor, which
    // must not touch a delegate that may be gone once the handle is unlisted.
    std::atomic<bool> m_listed = false;
};

}  // namespace korvi::event_loop
