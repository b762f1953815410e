#include "runtime/async/sleep_context.h"

#include "runtime/event_loop/timer.h"

namespace korvi::async {

SleepContext::SleepContext(std::chrono::milliseconds delay, AsyncContext* parent)
    : AwaitableContext(parent), m_delay(delay) {}

SleepContext::~SleepContext() = default;

void SleepContext::await_suspend(std::coroutine_handle<> waiter) {
    arm(m_delay, waiter);
}

void SleepContext::arm(std::chrono::milliseconds delay, std::coroutine_handle<> waiter) {
    m_timer = Timer::singleShot(delay, [this] { resume(ResumeReason::Finished); });
    attach(waiter);
}

void SleepContext::resume(ResumeReason reason) {
    // May run inside the timer's own function: nothing of the timer is used after this.
    m_timer.reset();
    AwaitableContext::resume(reason);
}

}  // namespace korvi::async
