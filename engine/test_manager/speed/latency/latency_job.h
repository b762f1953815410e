#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "model/core/info_model.h"
#include "model/test/test_model.h"
#include "test_manager/speed/setup/error.h"
#include "test_manager/speed/setup/transfer_context.h"

namespace korvi::speed::latency {

// How the samples of a phase reach the server: each on a connection of its
// own, or all over one kept-alive connection.
enum class LatencyConnection { New, KeptAlive };

// The fixed parameters of every request of one latency phase, complete before
// the worker thread starts and read-only while it runs.
struct LatencyJob {
    // Family, latency URL (unchanged, no query), the phase's connection id and the identity strings.
    TransferContext transfer;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds ioTimeout{15000};
    std::uint8_t samples = 0;
    std::chrono::milliseconds samplesInterval{0};
    std::chrono::milliseconds samplesTimeout{0};
    std::chrono::milliseconds minimalWindow{0};
    float tasThreshold = 0.0F;
    LatencyConnection connection = LatencyConnection::New;
};

// The job for the server measured; InvalidServer with the URL parser's text when its
// latency URL does not parse.
Result<LatencyJob> buildLatencyJob(model::InfoServerModel const& server, model::InfoAppModel const& app,
                                   std::string const& appId, model::TestConfigSpeedLatencyModel const& config,
                                   std::uint16_t minimalWindowMs, float tasThreshold);

}  // namespace korvi::speed::latency
