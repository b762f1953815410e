#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/core/info_model.h"
#include "runtime/util/url.h"
#include "step_manager/isp_api_plan.h"
#include "step_manager/test_phase.h"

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

// One page of the browse test: the web service's id of the URL, or its
// position in the host's list.
struct BrowseUrl {
    std::int32_t id = 0;
    utils::Url url;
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
    std::vector<BrowseUrl> browseUrls;
    // Absent at every run start; the first configuration answer naming provider calls makes it.
    std::optional<IspApiPlan> ispApiPlan;
    std::chrono::system_clock::time_point testStartTime;
    // 1 when the series stops after this test; written by every interruption.
    std::uint8_t seriesStop = 0;
    TestPhase testPhase = TestPhase::None;
};

}  // namespace korvi::step_manager
