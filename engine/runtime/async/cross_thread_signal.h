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

namespace korvi::async {

// A one-shot value that any thread may complete and that the thread which built
// it awaits: `auto value = co_await signal;` gives the value, or the reason the
// wait was resumed with instead (a cancel or time-out, even one that came before
// the await). Only the first completion counts; one from another thread is
// posted to the owner's loop and lands when that loop runs it. Destroy it on the
// owner's thread, after every thread that may complete it is done with it.
template <typename T>
class CrossThreadSignal final : public AwaitableContext {
public:
    CrossThreadSignal(AsyncContext* parent, EventLoopDelegate& owner)
        : AwaitableContext(parent), m_owner(owner), m_ownerThread(std::this_thread::get_id()) {}

    ~CrossThreadSignal() override {
        std::shared_ptr<QueuedTask> delivery;
        {
            std::lock_guard lock(m_mutex);
            delivery = std::move(m_delivery);
        }
        // Releasing the handle cancels a delivery that has not run.
        delivery.reset();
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
        // Held while posting, so the destructor cannot run between the posting and
        // the keeping of its handle, and a delivery never outlives the signal.
        std::lock_guard lock(m_mutex);
        m_delivery =
            QueuedTask::post(m_owner, [this, value = std::move(value)]() mutable { deliver(std::move(value)); });
    }

    // Whether no completion has been made yet, from any thread.
    bool isArmed() const { return m_armed.load(); }
    // Owner's thread only.
    bool isDelivered() const { return m_value.has_value(); }
    std::optional<T> const& value() const { return m_value; }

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

    EventLoopDelegate& m_owner;
    std::thread::id const m_ownerThread;
    std::atomic<bool> m_armed{true};
    std::optional<T> m_value;
    std::mutex m_mutex;
    std::shared_ptr<QueuedTask> m_delivery;
};

}  // namespace korvi::async
