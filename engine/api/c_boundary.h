#pragma once

#include <utility>

#include "process/host_call_guard.h"

namespace korvi::api {

// Why a flat function refuses its call, or null when the call may go on.
using Refusal = char const*;

// The first refusal of the checks, in their order.
template <typename... Refusals>
Refusal firstRefusal(Refusal first, Refusals... rest) {
    if constexpr (sizeof...(rest) == 0)
        return first;
    else
        return first ? first : firstRefusal(rest...);
}

inline Refusal unlessPresent(void const* pointer, Refusal why) {
    return pointer ? nullptr : why;
}

// The engine's error line for a refused call, naming the function and why.
void logRefusal(char const* function, Refusal why);

// A flat function's body behind the boundary guard: a refused call logs and gives
// the function's neutral value instead of running.
template <typename Neutral, typename Call>
Neutral guardedCall(char const* function, Refusal refusal, Neutral neutral, Call&& call) noexcept {
    return process::guardBoundary([&]() -> Neutral {
        if (refusal) {
            logRefusal(function, refusal);
            return neutral;
        }
        return std::forward<Call>(call)();
    });
}

template <typename Call>
void guardedCall(char const* function, Refusal refusal, Call&& call) noexcept {
    process::guardBoundary([&] {
        if (refusal)
            logRefusal(function, refusal);
        else
            std::forward<Call>(call)();
    });
}

}  // namespace korvi::api
