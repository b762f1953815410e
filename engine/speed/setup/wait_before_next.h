#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/events/event_bus.h"
#include "runtime/events/event_position.h"

namespace korvi::speed {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// The pause between two runs of a repeated measurement: at least `idleTimeMs` from
// now and at least `minTimeBetweenStartsMs` after the previous start. Writes the
// time left into `*remainingMs` and publishes `updateEvent` at once and after each
// full `periodMs`; ends with the reason of its last sleep, or of `context` when it
// is resumed first. Engine thread only; `remainingMs` and `bus` must outlive it.
// `now` lets tests drive time; the steady clock otherwise.
utils::event_loop::Task<utils::event_loop::ResumeReason>
waitBeforeNext(std::uint64_t sinceLastStartMs, std::uint32_t minTimeBetweenStartsMs, std::uint32_t idleTimeMs,
               std::uint32_t* remainingMs, events::EventPosition updateEvent, std::int64_t periodMs,
               events::EventBus* bus, utils::event_loop::AsyncContext* context, SteadyClock now = {});

}  // namespace korvi::speed
