#pragma once

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/event_loop/queued_task.h"
#include "runtime/event_loop/tests/forwarding_delegate.h"
#include "runtime/event_loop/timer.h"

namespace korvi::test {

// Stands in front of the calling thread's loop and holds back every timer of one
// interval until the test releases them, so that a deadline passes after what the
// test waited for, however busy the machine. Watches, postings and other timers go
// to the loop unchanged. Meant for single-shot deadlines: a released timer fires
// once. Loop thread only; destroy it after every timer it holds.
class HeldTimers final : public ForwardingDelegate {
public:
    HeldTimers(EventLoopDelegate& inner, std::chrono::milliseconds interval)
        : ForwardingDelegate(inner), m_interval(interval) {}

    std::unique_ptr<TaskHandle> createTimer(Timer* timer) override {
        if (timer->interval() != m_interval)
            return ForwardingDelegate::createTimer(timer);
        auto held = std::make_unique<Held>(*this, timer);
        ++m_armed;
        if (m_released)
            held->fireSoon();
        else
            m_held.push_back(held.get());
        return held;
    }

    // Timers of the interval armed so far, released or not.
    int armed() const { return m_armed; }
    // Fires the timers held now on the loop's next pass, and those armed later as soon as they are.
    void release() {
        m_released = true;
        for (Held* held : std::exchange(m_held, {}))
            held->fireSoon();
    }

private:
    class Held final : public TaskHandle {
    public:
        Held(HeldTimers& owner, Timer* timer) : m_owner(owner), m_timer(timer) {}

        void fireSoon() {
            m_firing = QueuedTask::post(m_owner.inner(), [timer = m_timer] { timer->timeout(); });
        }
        void cancel() override {
            std::erase(m_owner.m_held, this);
            if (!m_firing)
                return;
            m_firing->cancel();
            // A single-shot timer cancels its handle from inside the firing: that task stays alive to the end.
            m_owner.m_spent.push_back(std::move(m_firing));
        }

    private:
        HeldTimers& m_owner;
        Timer* m_timer;
        std::shared_ptr<QueuedTask> m_firing;
    };

    std::chrono::milliseconds const m_interval;
    std::vector<Held*> m_held;
    std::vector<std::shared_ptr<QueuedTask>> m_spent;
    int m_armed = 0;
    bool m_released = false;
};

}  // namespace korvi::test
