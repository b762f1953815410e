#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "runtime/events/detail/walk_safe_list.h"
#include "runtime/events/event_listener.h"
#include "runtime/events/subscription.h"

namespace korvi::events {

using EventCallback = std::function<void(Event const&)>;

// The bus's first listener: calls the callbacks subscribed for the published
// event's position, in subscription order. Engine thread only.
class SubscriptionDispatcher final : public EventListener {
public:
    using CallbackList = detail::WalkSafeList<EventCallback>;
    // Shared with the actions that end subscriptions, which may run after the
    // bus is gone and then do nothing.
    using CallbackMap = std::unordered_map<std::int32_t, CallbackList>;

    SubscriptionDispatcher() = default;
    ~SubscriptionDispatcher() = default;

    void handleEvent(Event const& event) override;

    // Appends the callback to its position's list; the subscription removes
    // exactly that callback.
    Subscription subscribe(EventPosition position, EventCallback callback);

private:
    std::shared_ptr<CallbackMap> m_callbacks = std::make_shared<CallbackMap>();
};

}  // namespace korvi::events
