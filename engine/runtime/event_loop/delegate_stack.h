#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "runtime/event_loop/loop_local.h"

namespace korvi {
class EventLoopDelegate;
class DefaultEventLoop;
}  // namespace korvi

namespace korvi::event_loop {

// One current loop of a thread, with its loop-local objects.
struct DelegateEntry {
    EventLoopDelegate* delegate;
    std::map<std::int32_t, std::unique_ptr<LoopLocal>> locals;
};

// The calling thread's stack of current loops; thread-local, so no locking.
std::deque<DelegateEntry>& currentDelegateStack();

void pushCurrentDelegate(EventLoopDelegate& delegate);
// Removes the top entry (the stack must not be empty), destroys its loop-local
// objects and returns its delegate.
EventLoopDelegate* popCurrentDelegate();
// The top delegate, or none.
EventLoopDelegate* topDelegate();
// The top delegate; a thread without one is a bug that ends the process.
EventLoopDelegate& currentEventLoopDelegate();

// Builds a default loop in the caller's storage and pushes its delegate. The
// caller runs it, pops the delegate once run returned, then destroys the loop.
DefaultEventLoop& makeThreadEventLoop(std::optional<DefaultEventLoop>& storage);

// The top entry's object of class T, made on first use; none without a loop.
template <std::derived_from<LoopLocal> T>
T* loopLocal() {
    auto& stack = currentDelegateStack();
    if (stack.empty())
        return nullptr;
    auto& slot = stack.back().locals[T::kTypeId];
    if (!slot)
        slot = std::make_unique<T>();
    return static_cast<T*>(slot.get());
}

}  // namespace korvi::event_loop
