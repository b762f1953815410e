#pragma once

#include "runtime/events/event.h"
#include "runtime/util/run_once.h"

namespace korvi::events {

class EventBus;

// A receiver of every event published on the bus it is added to; destroying
// it unlinks it from that bus. Listeners are never destroyed through the base.
class EventListener {
public:
    virtual void handleEvent(Event const& event) = 0;

protected:
    EventListener() = default;
    ~EventListener() { util::cleanupAction(m_detach); }
    EventListener(EventListener const&) = delete;
    EventListener& operator=(EventListener const&) = delete;

private:
    friend class EventBus;
    // The action that unlinks this listener from its bus; empty when unlinked.
    util::RunOnceSlot<> m_detach;
};

}  // namespace korvi::events
