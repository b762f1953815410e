#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/test/protocol_type.h"
#include "model/test/test_config_models.h"
#include "step_manager/step_context.h"
#include "step_manager/test_part_mask.h"
#include "test_manager/speed/setup/error.h"
#include "web_service/messages/server_messages.h"

// What the speed configuration step makes of the getServers answer.
namespace korvi::speed {

// "ws", "wss", "http" and "https", exactly as written; none for anything else.
std::optional<ProtocolType> protocolFromScheme(std::string_view scheme);
bool isSecureProtocol(ProtocolType protocol);

// The most the service may set, in milliseconds: a download or upload phase, and a
// latency sample's interval and time-out (the most a host may set).
inline constexpr std::uint32_t kMaxTransferMs = 60000;
inline constexpr std::uint32_t kMaxSampleIntervalMs = 1000;
inline constexpr std::uint32_t kMaxSampleTimeoutMs = 10000;

// Writes the answer into the Auto settings of the parts in the mask, each duration held
// to its ceiling, and the upload and latency tuning into the step context.
void applySpeedConfig(model::TestConfigModel& config, step_manager::StepContext& context,
                      web_service::SpeedConfig const& speedConfig, step_manager::TestPartMask partMask);

// The protocol of the first server's download URL; http when it has none we know.
ProtocolType checkServerUrlScheme(std::vector<web_service::SpeedServer> const& servers);

// Whether every server's URL of each part in the mask parses; the first that
// does not, named with its server, otherwise. A test cannot run on such an answer.
Result<void> checkServerUrls(std::vector<web_service::SpeedServer> const& servers, step_manager::TestPartMask partMask);

// Appends the servers, and each one's "/tcpinfo" URL: none when its download URL does not parse.
void storeServers(step_manager::StepContext& context, std::vector<web_service::SpeedServer> const& servers);

void storePool(step_manager::StepContext& context, web_service::ServerPool const& pool);

}  // namespace korvi::speed
