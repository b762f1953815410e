#include "runtime/event_loop/detail/default_event_loop_delegate.h"

#include <cinttypes>
#include <cstdio>

#include "runtime/event_loop/detail/loop_handles.h"
#include "runtime/event_loop/detail/loop_report.h"
#include "runtime/event_loop/queued_task.h"
#include "runtime/util/assert.h"

namespace korvi::event_loop {

DefaultEventLoopDelegate::DefaultEventLoopDelegate() {
    if (int rc = uv_loop_init(&m_loop); rc != 0) {
        reportUvError("uv_loop_init", rc);
        return;
    }
    m_loopReady = true;
    m_usable = true;
    for (auto* async : {&m_wakeUp, &m_stop}) {
        if (int rc = uv_async_init(&m_loop, async, async == &m_wakeUp ? &onWakeUp : &onStop); rc != 0) {
            reportUvError("uv_async_init", rc);
            m_usable = false;
            continue;
        }
        async->data = this;
    }
}

DefaultEventLoopDelegate::~DefaultEventLoopDelegate() {
    KORVI_ASSERT(m_runningThread.load() == 0, "destroying a loop while a thread runs it");
    KORVI_ASSERT(armedHandles() == 0, "destroying a loop with watches or timers still armed");
    // A poster on another thread may still wait for a task this loop will never run.
    while (auto claimed = claimFirstPending())
        claimed.task->cancelClaimed(claimed.posting);
    if (!m_loopReady)
        return;
    uv_walk(
        &m_loop,
        [](uv_handle_t* handle, void*) {
            if (!uv_is_closing(handle))
                uv_close(handle, nullptr);
        },
        nullptr);
    uv_run(&m_loop, UV_RUN_DEFAULT);
    if (int rc = uv_loop_close(&m_loop); rc != 0)
        reportUvError("uv_loop_close", rc);
}

std::unique_ptr<TaskHandle> DefaultEventLoopDelegate::createSocketWatcher(SocketWatcher* watcher) {
    if (!m_usable)
        return nullptr;
    return std::make_unique<PollHandle>(&m_loop, watcher);
}

std::unique_ptr<TaskHandle> DefaultEventLoopDelegate::createTimer(Timer* timer) {
    if (!m_usable)
        return nullptr;
    return std::make_unique<TimerHandle>(&m_loop, timer);
}

std::unique_ptr<TaskHandle> DefaultEventLoopDelegate::postQueuedTask(QueuedTask* task) {
    if (!m_usable)
        return nullptr;
    auto handle = std::make_unique<QueuedTaskHandle>(*this, task);
    {
        std::lock_guard lock(m_mutex);
        handle->m_sequence = ++m_postings;
        handle->m_previous = m_last;
        (m_last ? m_last->m_next : m_first) = handle.get();
        m_last = handle.get();
        handle->m_listed = true;
    }
    if (int rc = uv_async_send(&m_wakeUp); rc != 0)
        reportUvError("uv_async_send", rc);
    return handle;
}

void DefaultEventLoopDelegate::unlink(QueuedTaskHandle& handle) {
    std::lock_guard lock(m_mutex);
    unlinkLocked(handle);
}

void DefaultEventLoopDelegate::unlinkLocked(QueuedTaskHandle& handle) {
    if (!handle.m_listed)
        return;
    (handle.m_previous ? handle.m_previous->m_next : m_first) = handle.m_next;
    (handle.m_next ? handle.m_next->m_previous : m_last) = handle.m_previous;
    handle.m_previous = handle.m_next = nullptr;
    handle.m_listed = false;
}

void DefaultEventLoopDelegate::run() {
    pthread_t expected = 0;
    if (!m_runningThread.compare_exchange_strong(expected, pthread_self())) {
        std::fprintf(stderr, "run() already called on thread %" PRIuMAX "\n", static_cast<std::uintmax_t>(expected));
        return;
    }
    if (m_usable)
        uv_run(&m_loop, UV_RUN_DEFAULT);
    m_runningThread.store(0);
}

void DefaultEventLoopDelegate::runOnce() {
    if (m_usable)
        uv_run(&m_loop, UV_RUN_ONCE);
}

void DefaultEventLoopDelegate::stop() {
    if (!m_usable)
        return;
    if (pthread_equal(m_runningThread.load(), pthread_self())) {
        uv_stop(&m_loop);
        return;
    }
    if (int rc = uv_async_send(&m_stop); rc != 0)
        reportUvError("uv_async_send", rc);
}

void DefaultEventLoopDelegate::onWakeUp(uv_async_t* async) {
    static_cast<DefaultEventLoopDelegate*>(async->data)->drain();
}

void DefaultEventLoopDelegate::onStop(uv_async_t* async) {
    uv_stop(async->loop);
}

// Watches and timers not yet cancelled: every libuv handle but the two wake-ups
// that is not closing.
std::size_t DefaultEventLoopDelegate::armedHandles() {
    if (!m_loopReady)
        return 0;
    struct Count {
        DefaultEventLoopDelegate* self;
        std::size_t armed = 0;
    } count{this};
    uv_walk(
        &m_loop,
        [](uv_handle_t* handle, void* argument) {
            auto* count = static_cast<Count*>(argument);
            auto* wakeUp = reinterpret_cast<uv_handle_t*>(&count->self->m_wakeUp);
            auto* stop = reinterpret_cast<uv_handle_t*>(&count->self->m_stop);
            if (handle != wakeUp && handle != stop && !uv_is_closing(handle))
                ++count->armed;
        },
        &count);
    return count.armed;
}

// Claimed under the mutex, while its posting is listed and so the task alive: a
// thread that cancels and drops it meanwhile then waits for the run to end.
DefaultEventLoopDelegate::Claimed DefaultEventLoopDelegate::claimFirstPending(std::uint64_t upTo) {
    std::lock_guard lock(m_mutex);
    while (m_first && m_first->m_sequence <= upTo) {
        if (auto claimed = QueuedTask::claimListed(m_first->task()))
            return {claimed->task, claimed->posting};
        // Handed on by another delegate and cancelled since: its handle is about to go.
        unlinkLocked(*m_first);
    }
    return {};
}

// The task's run completes it, which unlinks its handle. A drain runs what was
// posted before it began: tasks posted meanwhile woke the loop again and wait
// for its next turn, so that a thread posting without pause cannot hold the loop
// from its timers, sockets and stop for ever.
void DefaultEventLoopDelegate::drain() {
    std::uint64_t const upTo = [this] {
        std::lock_guard lock(m_mutex);
        return m_postings;
    }();
    while (auto claimed = claimFirstPending(upTo))
        runGuarded("QueuedTask::run", [&] { claimed.task->runClaimed(claimed.posting); });
}

}  // namespace korvi::event_loop
