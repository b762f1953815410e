#pragma once

namespace korvi::util {

// Prints where and why a precondition failed, with the call stack, on the
// standard error stream, then aborts.
[[noreturn]] void assertionFailed(char const* file, int line, char const* condition, char const* what) noexcept;

}  // namespace korvi::util

// Checks a precondition in builds without NDEBUG (debug and sanitizer builds).
// Otherwise the condition still compiles but is never evaluated.
#ifdef NDEBUG
#define KORVI_ASSERT(condition, what)                                                                                  \
    (static_cast<void>(sizeof(static_cast<bool>(condition))), static_cast<void>(sizeof(what)))
#else
#define KORVI_ASSERT(condition, what)                                                                                  \
    (static_cast<bool>(condition) ? static_cast<void>(0)                                                               \
                                  : ::korvi::util::assertionFailed(__FILE__, __LINE__, #condition, what))
#endif
