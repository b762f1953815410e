#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "runtime/events/event_catalogue.h"
#include "runtime/json/value.h"
#include "runtime/util/tests/log_lines.h"
#include "step_manager/step_manager.h"
#include "step_manager/tests/step_fixture.h"
#include "test_manager/stream/fetch/stream_run_state.h"
#include "test_manager/stream/fetch/stream_source.h"
#include "web_service/tests/component_fixture.h"

namespace korvi::stream::test {

using events::EventPosition;

// The stream steps on the stand-in: a streaming test running on an IPv4 network whose
// public address is the stand-in's view of us, a token the stand-in knows, and a step
// manager for the steps a test adds. The engine's reaction to interrupting events is
// played by `interruptOnServiceErrors`.
class StreamStepTest : public web_service::test::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // The service's check document is served only while its infrastructure is
        // down; without one, a failed call keeps its own error.
        bed().setFault({.path = "/check.json", .status = 404});
        m_bus.addListener(recorder);
        m_authenticator.answer = token();
        auto& test = engine.test.emplace();
        test.config.type = TestType::streaming;
        test.stream.emplace();
        auto& v4 = engine.network.ipV4.emplace();
        v4.available = true;
        v4.address = "127.0.0.1";
    }

    void TearDown() override { manager.reset(); }

    template <typename S, typename... Args>
    S& add(step_manager::StepType next, Args&&... args) {
        manager->addStep<S>(next, m_bus, engine, context, std::forward<Args>(args)...);
        return dynamic_cast<S&>(*manager->find(S::kStepType));
    }

    step_manager::StepResult visit(step_manager::BaseStep& step) {
        auto result = m_loop.run(step.run(nullptr));
        EXPECT_TRUE(result) << "the visit did not end";
        return result.value_or(std::unexpected(step_manager::BaseStep::Error::Failure));
    }

    // Every web-service error event interrupts the running step, as the engine's
    // listener does while a test runs.
    void interruptOnServiceErrors(step_manager::BaseStep& step) {
        recorder.react = [&step](events::Event const& event) {
            auto const position = static_cast<int>(event.position);
            if (position >= static_cast<int>(EventPosition::KorviEventNetworkWsError) &&
                position <= static_cast<int>(EventPosition::KorviEventNetworkWsErrorJsonParsing))
                step.interrupt();
        };
    }

    // The events published so far, by name.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (auto position : recorder.positions)
            names.emplace_back(events::EventCatalogue::descriptor(position).name);
        return names;
    }

    // The deciphered JSON bodies of the calls of one operation that reached the stand-in.
    std::vector<json::Value> operationBodies(std::string_view operation) {
        std::vector<json::Value> bodies;
        for (auto const& request : bed().requests())
            if (request.path == "/ruvaV2/" + std::string(operation) && request.deciphered)
                bodies.push_back(json::parseStrict(*request.deciphered));
        return bodies;
    }

    // A legacy-fetched video on a page of the stand-in, as the configuration chose it.
    static StreamSource sourceOn(std::string const& pageUrl) {
        web_service::StreamVideo video;
        video.Id = 7;
        video.Provider = util::StreamProvider::youtube;
        video.URL = pageUrl;
        video.StreamFetchMode = util::StreamFetchMode::legacy;
        return extractStreamSource(video).value();
    }

    step_manager::test::EventRecorder recorder;
    model::EngineSettings engine;
    step_manager::StepContext context;
    StreamRunState streamRun;
    std::optional<step_manager::StepManager> manager{std::in_place, m_root, step_manager::StepType{22}};
    // The engine's default logger, where the stream steps write their failures.
    korvi::test::LogLines defaultLog{*spdlog::default_logger_raw()};
};

}  // namespace korvi::stream::test
