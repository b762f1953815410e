#include "test_manager/stream/steps/stream_set_config_step.h"

#include <chrono>
#include <limits>
#include <utility>

#include "runtime/event_loop/timer.h"
#include "runtime/events/event_bus.h"
#include "step_manager/log.h"
#include "step_manager/wait_before_next.h"
#include "test_manager/stream/player/player_identity.h"
#include "test_manager/stream/player/stream_player.h"
#include "test_manager/stream/steps/resolution_sample.h"

namespace korvi::stream {
namespace {

using EP = events::EventPosition;

constexpr std::int32_t kGoOn = 0;
constexpr std::int32_t kCancelled = 1;
constexpr std::int32_t kStopHere = 4;

Task<std::int32_t> playWithStreamPlayer(events::EventBus& bus, model::TestModel& test, AsyncContext& parent,
                                        model::TestStreamSampleModel& sample, std::string url,
                                        browser::ViewContainerProvider viewProvider, step_manager::SteadyClock clock) {
    StreamPlayer player(bus, test, &parent, std::move(clock));
    auto code = co_await player.play(std::move(url), test.config.stream.preloadingTimeout, false, sample,
                                     std::move(viewProvider));
    co_return code;
}

StatusType sampleStatus(std::int32_t code) {
    switch (code) {
    case 0:
        return StatusType::ok;
    case 1:
        return StatusType::aborted;
    case 2:
        return StatusType::timeout;
    case 3:
        return StatusType::error;
    default:
        return StatusType::inProgress;
    }
}

}  // namespace

StreamSetConfigStep::StreamSetConfigStep(step_manager::StepManager& owner, step_manager::StepType next,
                                         events::EventBus& bus, model::EngineSettings& engine,
                                         step_manager::StepContext& context, StreamRunState& run,
                                         browser::ViewContainerProvider viewProvider, step_manager::SteadyClock clock)
    : StreamSetConfigStepBase(owner, next, bus, engine, context),
      m_run(run),
      m_clock(util::steadyOr(std::move(clock))),
      m_play([this, viewProvider = std::move(viewProvider)](AsyncContext& parent, model::TestStreamSampleModel& sample,
                                                            std::string const& url) {
          return playWithStreamPlayer(this->bus(), this->engine().test.value(), parent, sample, url, viewProvider,
                                      m_clock);
      }) {}

StreamSetConfigStep::StreamSetConfigStep(step_manager::StepManager& owner, step_manager::StepType next,
                                         events::EventBus& bus, model::EngineSettings& engine,
                                         step_manager::StepContext& context, StreamRunState& run, ResolutionPlay play,
                                         step_manager::SteadyClock clock)
    : StreamSetConfigStepBase(owner, next, bus, engine, context),
      m_run(run),
      m_clock(util::steadyOr(std::move(clock))),
      m_play(std::move(play)) {}

Task<std::int32_t> StreamSetConfigStep::playResolution(model::TestStreamSampleModel& sample, util::Url const& url) {
    auto& test = engine().test.value();
    double const skipLimit = test.config.stream.skipPerformanceLimit;
    sample.serverHost = std::string(url.host());
    publish(EP::KorviEventTestStreamVideoStart);
    auto play = m_play(*this, sample, url.text());
    auto code = co_await std::move(play);
    sample.status = sampleStatus(code);
    if (code == 3) {
        test.stream.value().status = StatusType::error;
        publish(EP::KorviEventTestStreamError);
    }
    publish(EP::KorviEventTestStreamVideoNewSample);
    if (code == 1)
        co_return kCancelled;
    if ((code != 0 && skipLimit > 0) || skipLimit > sample.performanceRate)
        co_return kStopHere;
    co_return kGoOn;
}

Task<step_manager::StepResult> StreamSetConfigStep::execute(Timer* watchdog) {
    // The players' own time limits bound each resolution; the loop has no freeze limit.
    if (watchdog)
        watchdog->stop();
    auto& test = engine().test.value();
    auto& part = test.stream.value();
    auto const& configuration = test.config.stream;
    part.player = streamPlayerName();
    part.playerVersion = streamPlayerVersion();
    part.samples.reserve(part.samples.size() + configuration.resolutions.size());
    bool const viaManifest = m_run.dashManifestUrl.has_value();

    std::int32_t last = kGoOn;
    int played = 0;
    double rateSum = 0.0;
    for (std::uint16_t const resolution : configuration.resolutions) {
        auto const& stream = m_run.resolutionStreams[resolution];
        auto& sample = part.samples.emplace_back(initialSample(resolution, stream, viaManifest));
        if (last == kCancelled || last == kStopHere) {
            step_manager::stepLogger().info("skipping resolution {}", resolution);
            sample.status = StatusType::skipped;
            continue;
        }
        if (!stream.url) {
            sample.status = StatusType::skipped;
            publish(EP::KorviEventTestStreamNoResolutionUrl);
            continue;
        }
        step_manager::stepLogger().info("testing resolution {}", resolution);
        auto const start = m_clock();
        auto playing = playResolution(sample, *stream.url);
        last = co_await std::move(playing);
        double const rate = sample.performanceRate;
        if (last != kCancelled && last != kStopHere) {
            auto const elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - start).count();
            auto resting = step_manager::waitBeforeNext(
                elapsedMs, configuration.minTimeBetweenResolutionsStarts, configuration.idleTimeBeforeNextResolution,
                &part.timeBeforeNextResolution, EP::KorviEventTestStreamTimeBeforeNextResolutionUpdate,
                kCountdownPeriod, &bus(), this, m_clock);
            auto reason = co_await std::move(resting);
            // Only a cancelled rest ends the loop; a rest cut short otherwise goes on.
            last = reason == ResumeReason::Cancelled ? kCancelled : kGoOn;
            part.timeBeforeNextResolution = 0;
        }
        ++played;
        rateSum += rate;
    }

    part.performanceRateAverage =
        played == 0 ? std::numeric_limits<double>::quiet_NaN() : rateSum / static_cast<double>(played);
    part.globalProgress = 100.0;
    part.currentPlayingProgress = 100.0;
    part.currentLoadingProgress = 100.0;
    publish(EP::KorviEventTestStreamVideoProgressUpdate);
    co_return step_manager::StepResult{last == kCancelled ? step_manager::kTestEndStepType
                                                          : step_manager::StepType{34}};
}

}  // namespace korvi::stream
