#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "browser/view_container.h"
#include "runtime/util/steady_clock.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::results {
class ResultQueue;
}  // namespace korvi::results

namespace korvi::model {
struct EngineSettings;
}  // namespace korvi::model

namespace korvi::step_manager {

class TextResultContext;

// What the engine hands to every test runner of a series; the engine owns it
// and it outlives the series.
struct RunnerContext {
    model::EngineSettings* engine = nullptr;
    // Called by the configuration steps when the web service saw another public address.
    std::function<void()> onPublicIpChanged;
    // Where the host's environment metadata arrives; the metadata steps wait on it.
    std::optional<TextResultContext>* environmentMetadata = nullptr;
    // The clock that the wait between two tests of the series is measured on.
    std::function<std::chrono::system_clock::time_point()> systemClock = [] {
        return std::chrono::system_clock::now();
    };
    // The host's views for the browse pages; none in a host without views.
    browser::ViewContainerProvider browseViewContainers{};
    // Asks the host for the stream view: the player and the web stream show their frames on it.
    browser::ViewContainerProvider streamViewContainerProvider{};
    // The clock that measuring steps time what they measure on.
    util::SteadyClock steadyClock = util::steadyOr({});
};

// The services of the running engine that the steps use.
struct EngineServices {
    events::EventBus* eventBus = nullptr;
    web_service::WebServiceComponent* webService = nullptr;
    // None until the engine keeps queued results.
    results::ResultQueue* resultQueue = nullptr;
};

// The options of one series of tests.
struct ScenarioOptions {
    bool dontSendResult = false;
    // Becomes the results' scenarioRunId.
    std::string scenarioRunId;
};

}  // namespace korvi::step_manager
