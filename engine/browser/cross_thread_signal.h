#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "runtime/async/awaitable_context.h"
#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/event_loop/queued_task.h"

namespace korvi::browser {

using utils::event_loop::AsyncContext;
using utils::event_loop::ResumeReason;

// The reason a completion resumes its waiter with: an int is itself a reason code.
inline ResumeReason resumeReasonOf(int code) {
    return static_cast<ResumeReason>(code);
}
inline ResumeReason resumeReasonOf(std::string const&) {
    return ResumeReason::Finished;
}

// A one-shot value handed from any thread to one coroutine on the owner's thread:
// only the first completion counts; one from another thread is posted to the owner's
// loop and delivered when that loop runs it. Awaiting gives the reason; value() the
// value once delivered. Destroy it on the owner's thread, after every thread that
// may complete it is done with it.
template <typename T>
class CrossThreadSignal final : public utils::event_loop::AwaitableContext {
public:
    CrossThreadSignal(AsyncContext* parent, EventLoopDelegate& owner)
        : AwaitableContext(parent), m_owner(owner), m_ownerThread(std::this_thread::get_id()) {}
    ~CrossThreadSignal() override {
        std::shared_ptr<QueuedTask> task;
        {
            std::lock_guard lock(m_taskMutex);
            task = std::move(m_task);
        }
        // Releasing the handle cancels a delivery that has not run.
        task.reset();
    }
    CrossThreadSignal(CrossThreadSignal const&) = delete;
    CrossThreadSignal& operator=(CrossThreadSignal const&) = delete;

    void complete(T value) {
        if (!m_armed.exchange(false))
            return;
        if (std::this_thread::get_id() == m_ownerThread) {
            deliver(std::move(value));
            return;
        }
        auto task =
            QueuedTask::post(m_owner, [this, value = std::move(value)]() mutable { deliver(std::move(value)); });
        std::lock_guard lock(m_taskMutex);
        m_task = std::move(task);
    }

    // Owner's thread only.
    bool isDelivered() const { return m_value.has_value(); }
    std::optional<T> const& value() const { return m_value; }

private:
    void deliver(T value) {
        m_value = std::move(value);
        resume(resumeReasonOf(*m_value));
    }

    EventLoopDelegate& m_owner;
    std::thread::id const m_ownerThread;
    std::atomic<bool> m_armed{true};
    std::optional<T> m_value;
    std::mutex m_taskMutex;
    std::shared_ptr<QueuedTask> m_task;
};

}  // namespace korvi::browser
