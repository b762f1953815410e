#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/settings/engine_settings.h"
#include "model/test/test_config_models.h"
#include "runtime/async/async_context.h"
#include "runtime/event_loop/tests/recording_delegate.h"
#include "runtime/events/event_bus.h"
#include "runtime/events/event_listener.h"
#include "runtime/scenario/scenario_runner.h"
#include "step_manager/placeholder_step.h"
#include "step_manager/step_context.h"
#include "step_manager/step_manager.h"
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
    model::EngineSettings engine;
    StepContext context;
    AsyncContext root;
    StepManager manager{root, 1};
};

// A configuration of this type chosen by the host.
inline model::TestConfigModel configOfType(TestType type) {
    model::TestConfigModel configuration;
    configuration.typeAuto = false;
    configuration.type = type;
    return configuration;
}

}  // namespace korvi::step_manager::test
