#pragma once

#include <exception>
#include <utility>

namespace korvi::event_loop {

void reportCallbackException(char const* label, std::exception_ptr error) noexcept;

// "<label>: <libuv error text>" on the standard error stream.
void reportUvError(char const* label, int code);

// Runs a hook called from a libuv callback: no exception may cross into C, so
// one is reported on the standard error stream and dropped.
template <typename Function>
void runGuarded(char const* label, Function&& function) noexcept {
    try {
        std::forward<Function>(function)();
    } catch (...) {
        reportCallbackException(label, std::current_exception());
    }
}

}  // namespace korvi::event_loop
