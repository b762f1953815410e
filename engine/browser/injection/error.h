#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include <fmt/format.h>

#include "runtime/util/expected.h"

namespace korvi::browser::injection {

// Why an injection run gave no text; logged as its number.
enum class Error : std::int32_t {
    PageLoadFailed = 0,
    PageStatusError = 1,
    BrowserStartFailed = 2,
    PlaceholderFailed = 3,
    ScriptTimeout = 4,
    WaitTimeout = 5,
    Cancelled = 6,
    // A page event cut a script call or a pause short; only inside a run, where the
    // list then runs again.
    PageEvent = 7,
    Unexpected = 8,
};

template <typename T>
using Result = util::Expected<T, Error>;

}  // namespace korvi::browser::injection

template <>
struct fmt::formatter<korvi::browser::injection::Error> : fmt::formatter<std::int32_t> {
    auto format(korvi::browser::injection::Error error, format_context& context) const {
        return fmt::formatter<std::int32_t>::format(static_cast<std::int32_t>(error), context);
    }
};
