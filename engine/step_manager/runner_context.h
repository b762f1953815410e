#pragma once

#include <functional>
#include <string>

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::step_manager {

struct EngineImpl;

// What the engine hands to every test runner of a series; the engine owns it
// and it outlives the series.
struct RunnerContext {
    EngineImpl* engine = nullptr;
    // Called by the configuration steps when the web service saw another public address.
    std::function<void()> onPublicIpChanged;
};

// The services of the running engine that the steps use.
struct EngineServices {
    events::EventBus* eventBus = nullptr;
    web_service::WebServiceComponent* webService = nullptr;
};

// The options of one series of tests.
struct ScenarioOptions {
    bool dontSendResult = false;
    // Becomes the results' scenarioRunId.
    std::string scenarioRunId;
};

}  // namespace korvi::step_manager
