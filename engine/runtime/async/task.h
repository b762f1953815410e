#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/util/assert.h"

namespace korvi::async {

template <typename T>
class Task;

namespace detail {

// What every task's promise holds besides its result.
struct TaskPromiseBase {
    std::vector<std::coroutine_handle<>> continuations;  // in the order they started waiting
    // Set by whichever of the coroutine's end and the owner's release comes
    // first; the other one frees the frame.
    std::atomic<bool> finished{false};
    bool ended = false;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }

        template <typename Promise>
        void await_suspend(std::coroutine_handle<Promise> coroutine) noexcept {
            auto& promise = coroutine.promise();
            auto continuations = std::exchange(promise.continuations, {});
            promise.ended = true;
            for (auto continuation : continuations)
                continuation.resume();
            if (promise.finished.exchange(true))
                coroutine.destroy();
        }

        void await_resume() noexcept {}
    };

    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
};

// The promise of a Task<T>: its result is the value or the exception.
template <typename T>
struct TaskPromise : TaskPromiseBase {
    std::variant<std::monostate, T, std::exception_ptr> result;

    Task<T> get_return_object();
    void return_value(T value) { result.template emplace<1>(std::move(value)); }
    void unhandled_exception() { result.template emplace<2>(std::current_exception()); }

    // Take moves the value out (an awaited temporary); otherwise the task keeps it.
    template <bool Take>
    decltype(auto) awaitResult() {
        if (result.index() == 2)
            std::rethrow_exception(std::get<2>(result));
        if constexpr (Take)
            return T(std::move(std::get<1>(result)));
        else
            return static_cast<T&>(std::get<1>(result));
    }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    std::exception_ptr error;

    Task<void> get_return_object();
    void return_void() noexcept {}
    void unhandled_exception() { error = std::current_exception(); }

    template <bool>
    void awaitResult() const {
        if (error)
            std::rethrow_exception(error);
    }
};

template <typename T, bool Take>
struct TaskAwaiter {
    std::coroutine_handle<TaskPromise<T>> coroutine;

    bool await_ready() const noexcept {
        KORVI_ASSERT(coroutine, "awaiting an empty (moved-from, reset or default) task");
        return coroutine.promise().ended;
    }
    void await_suspend(std::coroutine_handle<> waiter) { coroutine.promise().continuations.push_back(waiter); }
    decltype(auto) await_resume() { return coroutine.promise().template awaitResult<Take>(); }
};

}  // namespace detail

// The result of an engine coroutine. The body runs at once up to its first
// suspension; any number of coroutines may await it, in order, and a finished
// task gives its result (or rethrows its exception) each time. Dropping the
// task does not stop the coroutine: it runs on and frees itself at its end.
// Bound to one loop thread.
template <typename T = void>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;

    Task() = default;
    Task(Task&& other) noexcept : m_coroutine(std::exchange(other.m_coroutine, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            m_coroutine = std::exchange(other.m_coroutine, {});
        }
        return *this;
    }
    ~Task() { reset(); }

    bool isReady() const { return m_coroutine && m_coroutine.promise().ended; }
    // False for a default-constructed, moved-from or reset task, which must not be awaited.
    bool valid() const { return static_cast<bool>(m_coroutine); }

    void reset() {
        if (auto coroutine = std::exchange(m_coroutine, {}); coroutine && coroutine.promise().finished.exchange(true))
            coroutine.destroy();
    }
    // Lets the coroutine run on unowned: it frees itself at its end, and its
    // result or exception is lost. Spelled out because a dropped task is a bug.
    void detach() && { reset(); }

    // An awaited lvalue task keeps its result, so it may be awaited again; a
    // temporary one hands its result over.
    auto operator co_await() const& noexcept { return detail::TaskAwaiter<T, false>{m_coroutine}; }
    auto operator co_await() && noexcept { return detail::TaskAwaiter<T, true>{m_coroutine}; }

private:
    friend promise_type;

    explicit Task(std::coroutine_handle<promise_type> coroutine) : m_coroutine(coroutine) {}

    std::coroutine_handle<promise_type> m_coroutine;
};

namespace detail {

template <typename T>
Task<T> TaskPromise<T>::get_return_object() {
    return Task<T>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() {
    return Task<void>(std::coroutine_handle<TaskPromise>::from_promise(*this));
}

}  // namespace detail

}  // namespace korvi::async
