#include "runtime/events/event_bus.h"

#include "runtime/events/event_catalogue.h"

namespace korvi::events {

EventBus::EventBus() {
    addListener(m_dispatcher);
}

EventBus::~EventBus() = default;

void EventBus::addListener(EventListener& listener) {
    if (m_listeners->containsIf([&listener](EventListener* linked) { return linked == &listener; }))
        return;
    // A listener holds one unlink action; keeping it linked on a bus it can no
    // longer leave would leave that bus calling it after its destruction.
    util::cleanupAction(listener.m_detach);
    auto handle = m_listeners->append(&listener);
    listener.m_detach = [listeners = std::weak_ptr<ListenerList>(m_listeners), handle] {
        if (auto list = listeners.lock())
            list->remove(handle);
    };
}

void EventBus::removeListener(EventListener& listener) {
    util::cleanupAction(listener.m_detach);
}

Subscription EventBus::subscribe(EventPosition position, EventCallback callback) {
    return m_dispatcher.subscribe(position, std::move(callback));
}

void EventBus::publishEvent(EventPosition position) {
    Event const event{position, EventSnapshot::of(EventCatalogue::descriptor(position))};
    m_listeners->forEach([&event](EventListener* listener) { listener->handleEvent(event); });
}

}  // namespace korvi::events
