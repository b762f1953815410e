#pragma once

#include <cstddef>
#include <memory>

#include "runtime/events/detail/walk_safe_list.h"
#include "runtime/events/event_listener.h"
#include "runtime/events/subscription_dispatcher.h"

namespace korvi::events {

// The engine's event bus: publishing calls every listener synchronously, in
// registration order, the subscription dispatcher first. A listener may publish
// from inside its call; that event reaches every listener before the outer
// publication goes on. Engine thread only.
class EventBus {
public:
    EventBus();
    ~EventBus();
    EventBus(EventBus const&) = delete;
    EventBus& operator=(EventBus const&) = delete;

    // Links the listener at the end of the list, unless it is linked here
    // already; a listener linked on another bus is unlinked from it first.
    void addListener(EventListener& listener);
    // Unlinks the listener now, so that its destruction does nothing more.
    void removeListener(EventListener& listener);
    std::size_t listenerCount() const { return m_listeners->size(); }

    // The callback is called for each publication of that position, before
    // any listener, until the subscription ends.
    [[nodiscard]] Subscription subscribe(EventPosition position, EventCallback callback);

    // Publishes the catalogue row at this position.
    void publishEvent(EventPosition position);

private:
    using ListenerList = detail::WalkSafeList<EventListener*>;

    // Shared with the listeners' detach actions, which may run after the bus
    // is gone and then do nothing.
    std::shared_ptr<ListenerList> m_listeners = std::make_shared<ListenerList>();
    // Declared last: destroyed first, unlinking itself while the list lives.
    SubscriptionDispatcher m_dispatcher;
};

}  // namespace korvi::events
