#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "runtime/async/awaitable_context.h"
#include "runtime/event_loop/event_loop_delegate.h"
#include "runtime/event_loop/queued_task.h"

namespace korvi::speed::transfer {

using utils::event_loop::AsyncContext;
using utils::event_loop::ResumeReason;

// A one-shot value that any thread may complete and that the thread which
// built it awaits: `auto value = co_await signal;` gives the value, or the
// reason the wait was resumed with instead. Only the first completion counts;
// it always lands on the owner thread. The owner keeps the signal alive until
// every thread that may complete it has done so or was joined.
template <typename T>
class CrossThreadSignal : public utils::event_loop::AwaitableContext {
public:
    CrossThreadSignal(AsyncContext* parent, EventLoopDelegate& owner)
        : AwaitableContext(parent), m_owner(owner), m_ownerThread(std::this_thread::get_id()) {}

    ~CrossThreadSignal() override {
        std::lock_guard lock(m_mutex);
        m_delivery.reset();
    }

    void complete(T value) {
        if (!m_armed.exchange(false))
            return;
        if (std::this_thread::get_id() == m_ownerThread) {
            deliver(std::move(value));
            return;
        }
        // Held while posting, so the destructor cannot run between the posting and
        // the keeping of its handle, and a delivery never outlives the signal.
        std::lock_guard lock(m_mutex);
        m_delivery =
            QueuedTask::post(m_owner, [this, value = std::move(value)]() mutable { deliver(std::move(value)); });
    }

    bool isArmed() const { return m_armed.load(); }

    std::expected<T, ResumeReason> await_resume() {
        std::optional<ResumeReason> reason = takeResumeReason();
        if (m_value)
            return *m_value;
        return std::unexpected(reason.value_or(ResumeReason::OtherReason));
    }

private:
    void deliver(T value) {
        m_value = std::move(value);
        resume(ResumeReason::Finished);
    }

    std::atomic<bool> m_armed{true};
    EventLoopDelegate& m_owner;
    std::thread::id const m_ownerThread;
    std::optional<T> m_value;  // owner thread only
    std::mutex m_mutex;
    std::shared_ptr<QueuedTask> m_delivery;
};

}  // namespace korvi::speed::transfer
