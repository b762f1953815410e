#pragma once

#include <utility>

#include "runtime/util/run_once.h"

namespace korvi::events {

// Keeps a bus callback subscribed; destroying it or calling end() ends the
// subscription, once.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(util::RunOnceSlot<> end) : m_end(std::move(end)) {}
    Subscription(Subscription&& other) noexcept : m_end(std::exchange(other.m_end, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            end();
            m_end = std::exchange(other.m_end, nullptr);
        }
        return *this;
    }
    ~Subscription() { end(); }

    void end() { util::cleanupAction(m_end); }

private:
    util::RunOnceSlot<> m_end;
};

}  // namespace korvi::events
