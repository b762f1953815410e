#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/core/network_model.h"
#include "network/http/ip_address.h"
#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/util/url.h"

namespace korvi::detection {

using async::AsyncContext;
using async::ResumeReason;
using async::Task;
using network::http::IpFamily;
using util::Url;

// Which web ports of a test host to try. 8080 stands twice: it gets two checks, and
// while it answers it stays twice in the opened ports.
struct PortProbeConfig {
    std::vector<std::uint16_t> allPorts{80, 8080, 8080, 443, 8443};
    std::vector<std::uint16_t> httpPorts{80, 8080, 8080};
    std::vector<std::uint16_t> httpsPorts{443, 8443};
    Url httpUrl;
    Url httpsUrl;
    IpFamily family;

    PortProbeConfig(std::string const& host, IpFamily family);
};

// A port check's time bound.
inline constexpr std::chrono::milliseconds kPortCheckTimeout{5000};

// Checks the web ports of one family's test host one after another and strikes each
// port that does not answer 200 out of that family's opened ports. Engine thread.
class PortProbe : public AsyncContext {
public:
    // `record` is the family's slot in the current network record; it must outlive the probe.
    PortProbe(AsyncContext* parent, PortProbeConfig config, std::optional<model::NetworkIpModel>* record);
    ~PortProbe() override;

    // Ends a run in progress at its current check and starts a new one.
    void restart();
    // Ends a run in progress at its current check.
    void stop();
    bool isRunning() const { return m_run.valid() && !m_run.isReady(); }
    PortProbeConfig const& config() const { return m_config; }

private:
    Task<ResumeReason> run(PortProbeConfig config);
    Task<ResumeReason> checkPorts(Url url, std::vector<std::uint16_t> ports, IpFamily family, AsyncContext* run);

    PortProbeConfig m_config;
    std::optional<model::NetworkIpModel>* m_record;
    Task<ResumeReason> m_run;
};

}  // namespace korvi::detection
