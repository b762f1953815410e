#pragma once

#include <functional>

#include "runtime/events/event_bus.h"
#include "runtime/events/event_listener.h"

namespace korvi::step_manager {

// Calls back, for as long as it lives, whenever an event that stops the test
// series is published. A test forwards only its first interruption to its
// steps, so a wait that must end on a stop of the series watches for it
// itself. The callback may destroy the watch. Engine thread only.
class EndOfSeriesWatch final : public events::EventListener {
public:
    EndOfSeriesWatch(events::EventBus& bus, std::function<void()> onSeriesStop);

    void handleEvent(events::Event const& event) override;

private:
    std::function<void()> m_onSeriesStop;
};

}  // namespace korvi::step_manager
