#include "speed/latency/latency_job.h"

namespace korvi::speed::latency {
namespace {

network::http::IpFamily familyOfServer(std::uint8_t ipVersion) {
    switch (ipVersion) {
    case 4:
        return network::http::IpFamily::Ipv4;
    case 6:
        return network::http::IpFamily::Ipv6;
    default:
        return network::http::IpFamily::Unspecified;
    }
}

}  // namespace

std::expected<LatencyJob, std::string> buildLatencyJob(model::InfoServerModel const& server,
                                                       model::InfoAppModel const& app,
                                                       model::TestConfigSpeedLatencyModel const& config,
                                                       std::uint16_t minimalWindowMs, float tasThreshold) {
    auto url = utils::Url::parse(server.latencyUrl);
    if (!url)
        return std::unexpected(url.error());
    LatencyJob job{.transfer = TransferContext{.family = familyOfServer(server.ipVersion),
                                               .url = std::move(*url),
                                               .connectionId = generateConnectionId(),
                                               .index = 0,
                                               .platform = app.appPlatform,
                                               // The engine state that steps see holds no application id.
                                               .applicationId = {},
                                               .applicationVersion = app.appVersion,
                                               .engineVersion = app.engineVersion}};
    job.samples = config.samples;
    job.samplesInterval = std::chrono::milliseconds(config.samplesInterval);
    job.samplesTimeout = std::chrono::milliseconds(config.samplesTimeout);
    job.minimalWindow = std::chrono::milliseconds(minimalWindowMs);
    job.tasThreshold = tasThreshold;
    return job;
}

}  // namespace korvi::speed::latency
