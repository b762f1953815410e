#pragma once

#include <chrono>

#include "runtime/async/async_context.h"
#include "runtime/async/owner_timer.h"
#include "runtime/async/task.h"

namespace korvi::speed {

// Awaits the task; when `timeout` passes first, resumes `context` with `reason`,
// which should end the task through the waits it has below that context.
template <typename T>
utils::event_loop::Task<T> awaitWithTimeout(utils::event_loop::Task<T> task, std::chrono::milliseconds timeout,
                                            utils::event_loop::AsyncContext* context,
                                            utils::event_loop::ResumeReason reason) {
    utils::event_loop::OwnerTimer deadline(timeout, context, reason);
    T result = co_await std::move(task);
    co_return result;
}

}  // namespace korvi::speed
