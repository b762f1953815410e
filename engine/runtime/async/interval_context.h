#pragma once

#include <chrono>
#include <cstdint>

#include "runtime/async/sleep_context.h"

namespace korvi::async {

// The delay of the next period: ticks aim at start + interval × n, and a late
// tick shortens the next period by at most half an interval.
std::chrono::milliseconds nextIntervalDelay(std::chrono::milliseconds interval, std::int64_t ticks,
                                            std::chrono::milliseconds elapsed);

// A periodic clock, awaited once per period.
class IntervalContext : public SleepContext {
public:
    IntervalContext(std::chrono::milliseconds interval, AsyncContext* parent);

    void await_suspend(std::coroutine_handle<> waiter) override;

    std::int64_t ticks() const { return m_ticks; }

private:
    std::int64_t m_ticks = 0;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace korvi::async
