#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/events/event_position.h"
#include "runtime/util/steady_clock.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::step_manager {

using util::SteadyClock;

// The rest between two starts of a repeated measurement: max(idle, minimum between
// starts - time since the last start) milliseconds, counted down in `counter` with
// `updateEvent` at its start and after every period slept while more than a period
// remains. Gives the reason of the sleep that ended it; the counter keeps its last
// value. Engine thread only; `counter` and `bus` must outlive it. `clock` lets tests
// drive time; the steady clock otherwise.
async::Task<async::ResumeReason> waitBeforeNext(std::int64_t sinceLastStartMs, std::uint32_t minTimeBetweenStartsMs,
                                                std::uint32_t idleTimeMs, std::uint32_t* counter,
                                                events::EventPosition updateEvent, std::chrono::milliseconds period,
                                                events::EventBus* bus, async::AsyncContext* parent,
                                                SteadyClock clock = {});

}  // namespace korvi::step_manager
