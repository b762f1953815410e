#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/scenario/scenario_runner.h"
#include "step_manager/graph/test_runner.h"
#include "step_manager/tests/step_fixture.h"

namespace korvi::step_manager::test {

// Test runners over a loop whose timers fire only when a test fires them.
struct RunnerFixture {
    RunnerFixture() { bus.addListener(recorder); }

    std::unique_ptr<TestRunner> makeRunner(model::TestConfigModel const& configuration, std::uint32_t index = 0,
                                           bool last = true) {
        auto runner =
            std::make_unique<TestRunner>(root, configuration, index, TestType{}, last, context, services, options);
        replaceWebServiceSteps(*runner);
        if (passTransfersThrough)
            passTransferThrough(*runner);
        return runner;
    }

    // A series as the engine makes one, of runners from replaceWebServiceSteps.
    std::unique_ptr<scenario::ScenarioRunner> makeSeries(std::vector<model::TestConfigModel> configurations) {
        seriesConfigurations = std::move(configurations);
        std::vector<scenario::ScenarioEntry> entries;
        for (auto const& configuration : seriesConfigurations)
            entries.push_back({static_cast<std::int32_t>(configuration.type), configuration.repeat});
        auto makeRunner = [this](scenario::ScenarioRunner& series,
                                 scenario::RunPlan const& plan) -> std::unique_ptr<scenario::TestRunnerBase> {
            auto runner = std::make_unique<TestRunner>(series, seriesConfigurations[plan.configuration], plan.index,
                                                       static_cast<TestType>(plan.nextTestType), plan.last, context,
                                                       services, options);
            replaceWebServiceSteps(*runner);
            if (passTransfersThrough)
                passTransferThrough(*runner);
            return runner;
        };
        return std::make_unique<scenario::ScenarioRunner>(entries, makeRunner, &root);
    }

    // These runners have no web service to ask for servers or a video: in place of the
    // speed and stream configurations, steps that go on as after a good answer.
    void replaceWebServiceSteps(TestRunner& runner) {
        if (auto const* getConfig = runner.steps().find(3)) {
            StepType const next = getConfig->configuredNext();
            runner.steps().addStep<PlaceholderStep<3, TestPhase::Speed>>(next, bus, engine, runner.stepContext(),
                                                                         "SpeedGetConfigStep", next);
        }
        placeholdStreamSteps(runner);
    }

    // The runner's tests follow its graph, not the measurements: a transfer
    // step that would open connections (or draw upload data on a thread) goes
    // straight on.
    void passTransferThrough(TestRunner& runner) {
        if (auto const* download = runner.steps().find(5))
            runner.steps().addStep<PlaceholderStep<5, TestPhase::Speed>>(
                download->configuredNext(), bus, engine, runner.stepContext(), "download stand-in", StepType{6});
        if (auto const* generation = runner.steps().find(8))
            runner.steps().addStep<PlaceholderStep<8, TestPhase::Speed>>(
                generation->configuredNext(), bus, engine, runner.stepContext(), "upload data stand-in", StepType{9});
        if (auto const* upload = runner.steps().find(9))
            runner.steps().addStep<PlaceholderStep<9, TestPhase::Speed>>(
                upload->configuredNext(), bus, engine, runner.stepContext(), "upload stand-in", StepType{10});
    }

    bool passTransfersThrough = true;

    // Puts placeholders in place of the browse steps that need the web service and a
    // browser, so that a run walks through the browse part to its pause.
    void placeholdBrowseSteps(TestRunner& runner) {
        if (!runner.steps().find(16))
            return;
        runner.steps().addStep<PlaceholderStep<16, TestPhase::Browse>>(StepType{19}, bus, engine, runner.stepContext(),
                                                                       "BrowseGetConfigStep", StepType{19});
        runner.steps().addStep<PlaceholderStep<19, TestPhase::Browse>>(StepType{0}, bus, engine, runner.stepContext(),
                                                                       "BrowseSetConfigStep", StepType{20});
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
    model::EngineSettings engine;
    AsyncContext root;
    EngineServices services{&bus, nullptr};
    std::optional<TextResultContext> metadataSlot;
    // The system clock of the wait between two tests; it moves only when a test moves it.
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    RunnerContext context{&engine, {}, &metadataSlot, [this] { return now; }, {}, {}};
    ScenarioOptions options;
    std::vector<model::TestConfigModel> seriesConfigurations;
};

}  // namespace korvi::step_manager::test
