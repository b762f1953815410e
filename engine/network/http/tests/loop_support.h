#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "network/http/detail/async.h"
#include "runtime/event_loop/default_event_loop.h"
#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/timer.h"

namespace korvi::network::http::test {

// A default loop pushed on the test's thread for the length of a test.
class TestLoop {
public:
    TestLoop() { utils::event_loop::makeThreadEventLoop(m_storage); }
    ~TestLoop() {
        utils::event_loop::popCurrentDelegate();
        m_storage.reset();
    }

    // Runs the loop until done() holds; false when the generous bound passed first.
    bool runUntil(std::function<bool()> const& done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        bool expired = false;
        auto guard = Timer::singleShot(bound, [&] { expired = true; });
        // Wakes the loop now and then so conditions outside it (the stand-in) are seen.
        Timer ticker(std::chrono::milliseconds(10), false);
        ticker.start();
        while (!done() && !expired)
            m_storage->runOnce();
        return done();
    }

    // Runs the loop until the task has completed and gives its result.
    template <typename T>
    std::optional<T> run(Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        std::optional<T> result;
        Task<void> waiter = collect(std::move(task), &result);
        runUntil([&] { return result.has_value(); }, bound);
        return result;
    }

private:
    template <typename T>
    static Task<void> collect(Task<T> task, std::optional<T>* result) {
        result->emplace(co_await task);
    }

    std::optional<DefaultEventLoop> m_storage;
};

}  // namespace korvi::network::http::test
