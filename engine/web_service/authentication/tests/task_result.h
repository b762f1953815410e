#pragma once

#include <optional>
#include <stdexcept>
#include <utility>

#include "runtime/async/task.h"

namespace korvi::web_service::test {

// The result of a task that has finished; the task keeps it for later awaits.
template <typename T>
T finishedResult(async::Task<T>& task) {
    if (!task.isReady())
        throw std::logic_error("the task has not finished");
    std::optional<T> result;
    auto collect = [](async::Task<T>* awaited, std::optional<T>* out) -> async::Task<> {
        out->emplace(co_await *awaited);
    };
    collect(&task, &result).detach();
    return std::move(*result);
}

}  // namespace korvi::web_service::test
