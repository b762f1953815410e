#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/events/event_listener.h"
#include "step_manager/engine_impl.h"
#include "step_manager/runner_context.h"
#include "step_manager/test_runner.h"
#include "step_manager/text_result_context.h"
#include "web_service/tests/component_fixture.h"

// What the speed tests against the stand-in share: the documents its web service
// answers a server list request with, and a run of one test through the runner.
namespace korvi::speed::run_fixture {

using Json = nlohmann::json;

// A pool record of the server list answer.
inline Json poolJson(std::uint32_t id, std::string name = "Pool") {
    return {{"Id", id},
            {"Name", std::move(name)},
            {"Hoster", "H"},
            {"Operator", "O"},
            {"IPv6", false},
            {"LocationCountryIso3166", "FR"},
            {"LocationCity", "C"},
            {"LocationAAL1", ""},
            {"LocationAAL2", ""},
            {"LocationAAL3", ""},
            {"LocationLat", 1.0},
            {"LocationLng", 2.0},
            {"GlobalBandwidth", 3},
            {"Type", "os"},
            {"SponsorURL", ""},
            {"LogoURI", ""}};
}

// One server of the answer; the URLs a test does not use keep placeholders
// that parse, since a test cannot run on a server URL that does not.
struct ServerJson {
    std::uint32_t id = 1;
    std::string downloadUrl;
    std::string uploadUrl = "http://h/u";
    std::string latencyUrl = "http://h/l";
    int ipVersion = 4;
};

inline Json serverJson(ServerJson const& server) {
    return {{"Id", server.id},
            {"Name", "server-" + std::to_string(server.id)},
            {"Hostname", "h"},
            {"IP", "127.0.0.1"},
            {"IPVersion", server.ipVersion},
            {"TLSPort", 443},
            {"DownloadURL", server.downloadUrl},
            {"UploadURL", server.uploadUrl},
            {"FlashDownloadURL1", ""},
            {"FlashDownloadURL2", ""},
            {"FlashUploadURL1", ""},
            {"FlashUploadURL2", ""},
            {"TCPPort", 80},
            {"TCPProtocol", "tcp"},
            {"LatencyURL", server.latencyUrl},
            {"UpLink", 1},
            {"DownLink", 2}};
}

// The answer that found a pool, from an IPv4 client.
inline Json poolFoundAnswer(Json pool, Json servers, Json speedConfig) {
    return {{"Status", "POOL_FOUND_OK"},
            {"DateTime", "2026-01-01 00:00:00"},
            {"IP", "127.0.0.1"},
            {"IPVersion", 4},
            {"Pool", std::move(pool)},
            {"ServerList", std::move(servers)},
            {"SpeedConfig", std::move(speedConfig)}};
}

// A short run: four download threads and one upload thread for a second each.
inline Json shortSpeedConfig(int latencySamples) {
    return {{"Download", {{"Threads", 4}, {"MaxReceiveBuffer", 1}, {"Duration", 1000}}},
            {"Upload",
             {{"Threads", 1},
              {"ThreadsMax", 1},
              {"MaxSendBuffer", 1},
              {"Duration", 1000},
              {"CacheDuration", 700},
              {"MaxBlockSize", 100},
              {"RandomBufferSize", 200}}},
            {"Latency",
             {{"Samples", latencySamples},
              {"Interval", 20},
              {"Timeout", 900},
              {"TASThreshold", 0.5},
              {"Protocol", "tcp-oc"}}},
            {"ConnectionTimeout", 15000},
            {"IOTimeout", 15000}};
}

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

    step_manager::EngineImpl engine;
    std::optional<step_manager::TextResultContext> metadataSlot;
    RunEvents events;
};

}  // namespace korvi::speed::run_fixture
