#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "model/settings/engine_settings.h"
#include "runtime/events/event_listener.h"
#include "step_manager/graph/test_runner.h"
#include "step_manager/runner_context.h"
#include "step_manager/text_result_context.h"
#include "test_manager/speed/setup/tests/server_list_answers.h"
#include "web_service/tests/component_fixture.h"

// A run of one test through the runner against the stand-in.
namespace korvi::speed::run_fixture {

// The host's view of the events, and the engine's reaction to interrupting ones
// for the running test. `react` sees each event first.
class RunEvents final : public events::EventListener {
public:
    void handleEvent(events::Event const& event) override {
        positions.push_back(event.position);
        if (react)
            react(event);
        auto const& snapshot = event.snapshot;
        if (runner && (snapshot.interruptsTest() || snapshot.stopsTests()))
            runner->interrupt(
                snapshot.stopsTests() ? scenario::InterruptScope::Scenario : scenario::InterruptScope::Test,
                {static_cast<std::uint32_t>(snapshot.category()), static_cast<std::uint32_t>(snapshot.testStatus()),
                 static_cast<std::uint32_t>(snapshot.partStatus())});
    }

    bool saw(events::EventPosition position) const {
        return std::find(positions.begin(), positions.end(), position) != positions.end();
    }
    long count(events::EventPosition position) const {
        return std::count(positions.begin(), positions.end(), position);
    }
    // Whether the events came in this order, others between them allowed.
    bool sawInOrder(std::vector<events::EventPosition> const& expected) const {
        auto at = positions.begin();
        for (auto position : expected) {
            at = std::find(at, positions.end(), position);
            if (at == positions.end())
                return false;
            ++at;
        }
        return true;
    }

    std::vector<events::EventPosition> positions;
    std::function<void(events::Event const&)> react;
    step_manager::TestRunner* runner = nullptr;
};

// Speed tests through the test runner against the stand-in, from an engine on
// IPv4 loopback; the events are recorded in `events`.
class SpeedRunFixture : public web_service::test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        m_authenticator.answer = token();
        m_bus.addListener(events);
        engine.info.app.appPlatform = "desktop";
        engine.info.app.appVersion = "2.0.1";
        engine.info.app.engineVersion = "4.15.11.1";
        engine.network.type = NetworkInterfaceType::ethernet;
        engine.network.ipDefaultStack = 4;
        engine.network.ipV4.emplace();
        engine.network.ipV4->available = true;
        engine.network.ipV4->address = "127.0.0.1";
    }

    // Runs one test of `type` to its end: the runner's result, none when it did not
    // end in time (the loop's own deadline unless given). `inspect` sees the runner
    // once it has ended.
    std::optional<bool> runTest(TestType type, std::function<void(step_manager::TestRunner&)> const& inspect = {},
                                step_manager::ScenarioOptions options = {true, {}},
                                std::optional<std::chrono::milliseconds> deadline = {}) {
        model::TestConfigModel configuration;
        configuration.typeAuto = false;
        configuration.type = type;
        step_manager::RunnerContext context{&engine, {}, &metadataSlot};
        step_manager::EngineServices services{&m_bus, &component(), nullptr};
        step_manager::TestRunner runner(m_root, configuration, 0, TestType{}, true, context, services, options);
        events.runner = &runner;
        auto result = deadline ? m_loop.run(runner.run(), *deadline) : m_loop.run(runner.run());
        events.runner = nullptr;
        if (inspect)
            inspect(runner);
        return result;
    }

    model::EngineSettings engine;
    std::optional<step_manager::TextResultContext> metadataSlot;
    RunEvents events;
};

}  // namespace korvi::speed::run_fixture
