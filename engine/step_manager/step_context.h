#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/core/info_model.h"
#include "network/http/ip_address.h"
#include "runtime/util/url.h"
#include "step_manager/isp_api_plan.h"
#include "step_manager/test_phase.h"
#include "test_manager/stream/fetch/stream_source.h"
#include "test_manager/stream/readers/resolution_stream.h"

namespace korvi::step_manager {

// What the upload connect steps hand to the upload test; the speed
// configuration fills the first three from the web service's answer.
struct UploadTuning {
    std::uint64_t maxBlockSize = 0;
    std::uint32_t threadsMax = 0;
    std::uint32_t randomBufferSize = 65535;
    std::uint64_t initialPartSize = 0;  // 0: derived from the upload's thread count
    std::uint64_t doublingMinTime = 0;
    std::uint64_t doublingMinRate = 17000;
    std::uint16_t doublingMaxSteps = 3;
};

// The record that the steps of one test share, owned by its runner and reset
// as a whole at the start of every run. Engine thread only.
struct StepContext {
    std::optional<model::InfoPoolModel> pool;
    std::vector<model::InfoServerModel> servers;
    std::vector<utils::Url> tcpStatsUrls;
    std::optional<std::uint64_t> downloadHandOver;
    std::optional<std::uint64_t> uploadHandOver;
    UploadTuning uploadTuning;
    float latencyTasThreshold = 0.0F;
    std::uint16_t latencyMinimalWindow = 0;
    std::string uploadData;
    std::vector<std::string> browseUrls;
    // Absent at every run start; the first configuration answer naming provider calls makes it.
    std::optional<IspApiPlan> ispApiPlan;
    std::chrono::system_clock::time_point testStartTime;
    // The stream list of the streaming test: the fetch steps fill it, the resolution
    // loop plays it; the manifest address is present when the list came through one.
    stream::ResolutionStreams resolutionStreams;
    std::optional<utils::Url> dashManifestUrl;
    // What the stream configuration chose: the video, and the extra headers and IP
    // family of the requests for its page and manifest. No source before it ran.
    std::optional<stream::StreamSource> streamSource;
    std::map<std::string, std::string> streamRequestHeaders;
    network::http::IpFamily streamIpFamily = network::http::IpFamily::Unspecified;
    // What the streaming test leaves for the uploaded result: the indexes of its fetch
    // and stream modes, the injected script's version and the browser's own texts.
    std::uint32_t streamFetchMode = 0;
    std::uint32_t streamMode = 0;
    std::string injectionVersion;
    std::string browserConsole;
    std::string jsLog;
    // 1 when the series stops after this test; written by every interruption.
    std::uint8_t seriesStop = 0;
    TestPhase testPhase = TestPhase::None;
};

}  // namespace korvi::step_manager
