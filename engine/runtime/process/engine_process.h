#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "database/local_database.h"
#include "model/settings/engine_settings.h"
#include "runtime/async/async_context.h"
#include "runtime/async/awaitable_context.h"
#include "runtime/async/task.h"
#include "runtime/async/task_scope.h"
#include "runtime/events/event_bus.h"
#include "runtime/process/hello_component.h"
#include "runtime/process/network_change_notice.h"
#include "runtime/process/network_information.h"
#include "web_service/authentication/authentication_manager.h"
#include "web_service/web_service_component.h"

namespace korvi::process {

using utils::event_loop::AwaitableContext;
using utils::event_loop::TaskScope;

// What the engine is while it is started: the root of the runtime's context tree,
// owner of the services every test needs, and the start sequence that brings them up
// and ends by launching the hello exchange. Engine thread only; built in place.
class EngineProcess : public AsyncContext {
public:
    // The values of state().
    static constexpr std::uint32_t kCreated = 0;
    static constexpr std::uint32_t kStarting = 1;
    static constexpr std::uint32_t kStarted = 2;
    static constexpr std::uint32_t kStartFailed = 3;

    // Rebuilds the settings for this start (only the user survives), then makes the services.
    EngineProcess(model::EngineSettings& settings, events::EventBus& bus, database::LocalDatabase& database,
                  std::string appVersion, std::string appVersionShort);
    // Cancels everything still running below the process, then destroys the members
    // in reverse order.
    ~EngineProcess() override;
    EngineProcess(EngineProcess const&) = delete;
    EngineProcess& operator=(EngineProcess const&) = delete;

    // The start sequence; yields the final state, started or start failed.
    Task<std::uint32_t> start();
    // Cancels the running hello exchange and what the start waits for.
    void cancelStart();
    // Ends once the hello exchange has ended, rethrowing what escaped it.
    Task<void> stop();
    std::uint32_t state() const { return m_state; }

    // The network detector's handler for a change that calls for fresh network
    // information, driving the given network-information side.
    void onNetworkChanged(NetworkChangeNotice const& notice, NetworkInformation& netInfo);

    web_service::WebServiceComponent& webService() { return *m_webService.component; }

private:
    // The web-service component, made by its factory in its place among the members.
    struct WebServiceSlot {
        WebServiceSlot(model::EngineSettings& settings, events::EventBus& bus,
                       web_service::Authenticator& authenticator, AsyncContext* parent);
        std::optional<web_service::WebServiceComponent> component;
    };

    Task<std::uint32_t> startServices();

    model::EngineSettings* m_settings;
    events::EventBus* m_bus;
    database::LocalDatabase* m_database;
    web_service::AuthenticationManager m_authenticator;
    WebServiceSlot m_webService;
    std::uint32_t m_state = kCreated;
    AwaitableContext m_startAwaiter;
    HelloComponent m_hello;
    // The waits that network changes start; cancelled with the process.
    TaskScope m_background;
};

}  // namespace korvi::process
