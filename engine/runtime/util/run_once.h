#pragma once

#include <functional>
#include <utility>

namespace korvi::util {

// Holds at most one action, such as a detach, to be run once by cleanupAction.
template <typename... Args>
using RunOnceSlot = std::function<void(Args...)>;

// Runs the held action once and leaves the slot empty; an empty slot does nothing.
// The action is taken out first, so it may safely touch the slot itself.
template <typename... Args, typename... Passed>
void cleanupAction(RunOnceSlot<Args...>& slot, Passed&&... args) {
    if (!slot) {
        return;
    }
    auto action = std::exchange(slot, nullptr);
    action(std::forward<Passed>(args)...);
}

}  // namespace korvi::util
