#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/async/async_context.h"
#include "runtime/event_loop/tests/recording_delegate.h"
#include "runtime/events/event_bus.h"
#include "runtime/events/event_listener.h"
#include "step_manager/engine_impl.h"
#include "step_manager/placeholder_step.h"
#include "step_manager/step_context.h"
#include "step_manager/step_manager.h"
#include "step_manager/test_runner.h"
#include "step_manager/text_result_context.h"

namespace korvi::step_manager::test {

// Records every published event in order, and lets a test react inside the publication.
class EventRecorder final : public events::EventListener {
public:
    void handleEvent(events::Event const& event) override {
        positions.push_back(event.position);
        if (react)
            react(event);
    }

    long count(events::EventPosition position) const { return std::ranges::count(positions, position); }

    std::vector<events::EventPosition> positions;
    std::function<void(events::Event const&)> react;
};

// The result of a finished task, kept in it.
template <typename T>
T resultOf(Task<T>& task) {
    return task.operator co_await().await_resume();
}

// A step manager over a loop whose timers fire only when a test fires them,
// with a running test in the engine state.
struct StepFixture {
    StepFixture() {
        bus.addListener(recorder);
        engine.test.emplace();
    }

    // The watchdog or sleep armed n-th (from 0) on the recording loop.
    Timer& timer(std::size_t n) { return *loop.delegate.timers.at(n); }

    korvi::test::CurrentRecordingDelegate loop;
    events::EventBus bus;
    EventRecorder recorder;
    EngineImpl engine;
    StepContext context;
    AsyncContext root;
    StepManager manager{root, 1};
};

// Test runners over a loop whose timers fire only when a test fires them.
struct RunnerFixture {
    RunnerFixture() { bus.addListener(recorder); }

    std::unique_ptr<TestRunner> makeRunner(model::TestConfigModel const& configuration, std::uint32_t index = 0,
                                           bool last = true) {
        return std::make_unique<TestRunner>(root, configuration, index, TestType{}, last, context, services, options);
    }

    // Puts a placeholder in place of the stream configuration, which needs the web
    // service; without a source the stream part goes to its skipped resolutions and pause.
    void placeholdStreamSteps(TestRunner& runner) {
        if (!runner.steps().find(22))
            return;
        runner.steps().addStep<PlaceholderStep<22, TestPhase::Stream>>(StepType{25}, bus, engine, runner.stepContext(),
                                                                       "StreamGetConfigStep", StepType{25});
    }

    // Lets the wait before the next test of a series, 1000 ms by default, run out.
    void passWaitBeforeNextTest() {
        for (int update = 0; update < 2; ++update) {
            now += std::chrono::milliseconds(500);
            lastTimer(std::chrono::milliseconds(500)).timeout();
        }
    }

    // The timer of this interval armed last; the pause steps sleep 500 ms, watchdogs run 10000 ms.
    Timer& lastTimer(std::chrono::milliseconds interval) {
        auto const& intervals = loop.delegate.timerIntervals;
        auto found = std::find(intervals.rbegin(), intervals.rend(), interval);
        return *loop.delegate.timers.at(static_cast<std::size_t>(intervals.rend() - found - 1));
    }

    korvi::test::CurrentRecordingDelegate loop;
    events::EventBus bus;
    EventRecorder recorder;
    EngineImpl engine;
    AsyncContext root;
    EngineServices services{&bus, nullptr};
    std::optional<TextResultContext> metadataSlot;
    // The system clock of the wait between two tests; it moves only when a test moves it.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    RunnerContext context{&engine, {}, &metadataSlot, [this] { return now; }};
    ScenarioOptions options;
};

// A configuration of this type chosen by the host.
inline model::TestConfigModel configOfType(TestType type) {
    model::TestConfigModel configuration;
    configuration.typeAuto = false;
    configuration.type = type;
    return configuration;
}

}  // namespace korvi::step_manager::test
