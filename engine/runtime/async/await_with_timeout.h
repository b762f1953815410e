#pragma once

#include <chrono>
#include <expected>

#include "runtime/async/async_context.h"
#include "runtime/async/cross_thread_signal.h"
#include "runtime/async/owner_timer.h"
#include "runtime/async/task.h"

namespace korvi::async {

// Awaits the task; when `timeout` passes first, resumes `context` with `reason`,
// which should end the task through the waits it has below that context.
template <typename T>
Task<T> awaitWithTimeout(Task<T> task, std::chrono::milliseconds timeout, AsyncContext* context, ResumeReason reason) {
    OwnerTimer deadline(timeout, context, reason);
    T result = co_await std::move(task);
    co_return result;
}

// Awaits the signal the same way: its value, or the reason its wait ended with
// (`reason` itself when the time ran out and `context` is the signal or above it).
template <typename T>
Task<std::expected<T, ResumeReason>> awaitWithTimeout(CrossThreadSignal<T>* signal, std::chrono::milliseconds timeout,
                                                      AsyncContext* context, ResumeReason reason) {
    OwnerTimer deadline(timeout, context, reason);
    // Awaited through a named reference, as every signal wait here: g++ 12 mislays
    // an awaiter reached through an expression.
    CrossThreadSignal<T>& awaited = *signal;
    auto ended = co_await awaited;
    co_return ended;
}

}  // namespace korvi::async
