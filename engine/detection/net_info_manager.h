#pragma once

#include <expected>
#include <optional>
#include <string>

#include "detection/network_information.h"
#include "detection/port_probe.h"
#include "model/settings/engine_settings.h"
#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/events/event_bus.h"
#include "web_service/messages/net_info_messages.h"
#include "web_service/web_service_component.h"

namespace korvi::detection {

// The request of an update, built from the engine settings and the current network;
// the failure text when the platform text names no platform.
std::expected<web_service::NetInfoRequest, std::string> buildNetInfoRequest(model::EngineSettings const& settings);
// Whether storing the answer would change what the record says of the public side.
bool netInfoChanged(model::NetworkIpModel const& record, web_service::NetInfoResponse const& answer);
void applyNetInfoResponse(model::NetworkIpModel& record, web_service::NetInfoResponse const& answer);

// Fills the public side of the current network record per IP family from the web
// service, moves the current location to the service's geolocation, and probes the
// open web ports of each family's test host. Engine thread only.
class NetInfoManager final : public AsyncContext, public NetworkInformation {
public:
    NetInfoManager(AsyncContext* parent, model::EngineSettings& settings, events::EventBus& bus,
                   web_service::WebServiceComponent& webService);
    // Cancels every running call and check first.
    ~NetInfoManager() override;
    NetInfoManager(NetInfoManager const&) = delete;
    NetInfoManager& operator=(NetInfoManager const&) = delete;

    void update(std::optional<IpFamily> families) override;
    Task<ResumeReason> result() override;

    PortProbe& probe(IpFamily family) { return family == IpFamily::Ipv6 ? m_ipv6Probe : m_ipv4Probe; }

private:
    Task<ResumeReason> runUpdate(Task<ResumeReason> previous, std::optional<IpFamily> families);
    Task<ResumeReason> updateFamily(web_service::NetInfoRequest request, IpFamily family);
    Task<web_service::Result<web_service::NetInfoResponse>> netInfoCall(web_service::NetInfoRequest request,
                                                                        IpFamily family);
    void updateLocation(web_service::NetInfoResponse const& answer);
    std::optional<model::NetworkIpModel>& record(IpFamily family);
    static Task<ResumeReason> awaitUpdate(Task<ResumeReason> const* update);

    model::EngineSettings* m_settings;
    events::EventBus* m_bus;
    web_service::WebServiceComponent* m_webService;
    PortProbe m_ipv4Probe;
    PortProbe m_ipv6Probe;
    Task<ResumeReason> m_current;
};

}  // namespace korvi::detection
