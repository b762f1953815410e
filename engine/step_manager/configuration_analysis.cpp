#include <cstdint>
#include <expected>

#include "step_manager/configuration_analysis_step.h"

namespace korvi::step_manager {
namespace {

using events::EventPosition;

// A file transfer measures one stream: more than one connection chosen by the
// host contradicts the test, while an engine choice is simply narrowed.
template <typename Direction>
bool narrowToOneConnection(Direction& direction) {
    if (!direction.threadsAuto && direction.threads > 1)
        return false;
    direction.threads = 1;
    return true;
}

model::ConfigCheck checkBrowseTiming(model::TestConfigBrowseModel const& browse) {
    // The product is taken in 32 bits and may wrap; hosts rely on this exact arithmetic.
    auto const urlCount = static_cast<std::uint32_t>(browse.urls.size());
    auto const idleTotal = static_cast<std::uint32_t>(urlCount * browse.idleTimeBeforeNextUrl);
    if (idleTotal >= browse.globalTimeout || browse.minTimeBetweenUrlsStarts >= browse.globalTimeout)
        return std::unexpected(EventPosition::KorviEventTestConfigBrowseGlobalTimeoutError);
    if (browse.urlTimeout >= browse.globalTimeout)
        return std::unexpected(EventPosition::KorviEventTestConfigBrowseUrlTimeoutError);
    if (browse.fcpTimeout >= browse.urlTimeout)
        return std::unexpected(EventPosition::KorviEventTestConfigBrowseFcpTimeoutError);
    return {};
}

model::ConfigCheck checkStream(model::TestConfigStreamModel const& stream) {
    // A plain URL carries no list of renditions to pick from.
    if (!stream.resolutionsAuto && stream.provider == StreamProviderType::url)
        return std::unexpected(EventPosition::KorviEventTestConfigStreamResolutionsError);
    // A video code only means something for the provider it was chosen with.
    if (stream.codeAuto != stream.providerAuto)
        return std::unexpected(EventPosition::KorviEventTestConfigStreamCodeError);
    return {};
}

}  // namespace

model::ConfigCheck ConfigAnalysisStep::analyze(model::TestConfigModel& config) {
    if (auto valid = model::validate(config); !valid)
        return valid;
    if (config.type == TestType::speedDownloadFile && !narrowToOneConnection(config.speed.download))
        return std::unexpected(EventPosition::KorviEventTestConfigSpeedDownloadThreadsError);
    if (config.type == TestType::speedUploadFile && !narrowToOneConnection(config.speed.upload))
        return std::unexpected(EventPosition::KorviEventTestConfigSpeedUploadThreadsError);
    if (auto browse = checkBrowseTiming(config.browse); !browse)
        return browse;
    return checkStream(config.stream);
}

}  // namespace korvi::step_manager
