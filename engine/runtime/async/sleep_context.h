#pragma once

#include <chrono>
#include <memory>

#include "runtime/async/awaitable_context.h"

namespace korvi {
class Timer;
}  // namespace korvi

namespace korvi::async {

// A wait that ends with finished after a delay, on a timer of the current loop,
// or earlier with the reason of whoever resumes it. Without a current loop it
// ends only when resumed.
class SleepContext : public AwaitableContext {
public:
    SleepContext(std::chrono::milliseconds delay, AsyncContext* parent);
    ~SleepContext() override;

    void await_suspend(std::coroutine_handle<> waiter) override;
    void resume(ResumeReason reason) override;

    std::chrono::milliseconds delay() const { return m_delay; }

protected:
    void arm(std::chrono::milliseconds delay, std::coroutine_handle<> waiter);

private:
    std::chrono::milliseconds m_delay;
    std::shared_ptr<Timer> m_timer;
};

}  // namespace korvi::async
