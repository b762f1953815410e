#pragma once

#include <chrono>
#include <cstdint>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/events/event_position.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::stream {

// How long to rest after a measurement that took `elapsedMs`: up to the minimum
// time between two starts when the idle time would not reach it, else the idle time.
std::int64_t pauseBeforeNext(std::int64_t elapsedMs, std::uint32_t minTimeBetweenStarts, std::uint32_t idleTime);

// Rests that long below `parent`, keeping `countdown` at the milliseconds left and
// publishing `update` at the start and every period; the reason the rest ended with.
utils::event_loop::Task<utils::event_loop::ResumeReason>
waitBeforeNext(utils::event_loop::AsyncContext& parent, events::EventBus& bus, std::int64_t elapsedMs,
               std::uint32_t minTimeBetweenStarts, std::uint32_t idleTime, std::uint32_t& countdown,
               events::EventPosition update, std::chrono::milliseconds period);

}  // namespace korvi::stream
