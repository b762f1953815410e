#pragma once

#include <string>
#include <vector>

#include "runtime/events/event_bus.h"
#include "runtime/events/event_listener.h"

namespace korvi::detection::test {

// The names of the events published on a bus, in order.
class EventNames final : public events::EventListener {
public:
    explicit EventNames(events::EventBus& bus) { bus.addListener(*this); }
    void handleEvent(events::Event const& event) override { names.emplace_back(event.snapshot.name()); }

    std::vector<std::string> names;
};

}  // namespace korvi::detection::test
