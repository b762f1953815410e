#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "runtime/event_loop/timer.h"
#include "step_manager/interruptible_step.h"
#include "step_manager/isp_api_step.h"
#include "step_manager/plain_step.h"

namespace korvi::step_manager {

// The step after which the closing of a test prepares the result.
inline constexpr StepType kResultsPrepareStepType = 40;

// prepareIspApi on the step's plan and running test, for the configuration steps.
[[nodiscard]] std::expected<StepType, std::string> prepareIspApi(BoundStep& step,
                                                                 std::optional<web_service::IspApiConfig> const& ispApi,
                                                                 std::uint8_t ipVersion, StepType fallbackNext,
                                                                 StepType ispStartStep);

// Stores the start call's answer and, when one came, resolves the end call's URL from it.
void storeIspApiStartAnswer(BoundStep& step, IspApiAnswerSlot target,
                            network::http::Result<network::http::HttpTextResponse> const& result,
                            std::uint64_t elapsedMicroseconds, IspApiRequest const& request);

// The provider's start call, before a test's measurements: 4 in speed and full
// tests, 18 in browse-only and 24 in stream-only ones. Engine thread only.
template <StepType kType, TestPhase kPhase>
class IspApiStartStep final : public InterruptibleStep<kType, kPhase, events::EventPosition::KorviEventTestIspApiStart,
                                                       events::EventPosition::KorviEventTestIspApiStartFreeze>,
                              public IspApiStep {
    using Base = InterruptibleStep<kType, kPhase, events::EventPosition::KorviEventTestIspApiStart,
                                   events::EventPosition::KorviEventTestIspApiStartFreeze>;

public:
    using Base::Base;

    Task<StepResult> execute(Timer* watchdog) override {
        // The call is bounded by its own time-out, not by the watchdog.
        if (watchdog)
            watchdog->stop();
        auto const& plan = this->context().ispApiPlan;
        auto request = plan ? plan->startRequest : std::nullopt;
        auto const family = plan ? plan->ipFamily : network::http::IpFamily::Unspecified;
        auto call = callIspApi(this, std::move(request), family, &model::TestIspApiModel::apiStartResp,
                               events::EventPosition::KorviEventTestIspApiStartReady);
        auto result = co_await std::move(call);
        co_return result;
    }

    void onIspApiResponse(BoundStep& step, IspApiAnswerSlot target,
                          network::http::Result<network::http::HttpTextResponse> const& result,
                          std::uint64_t elapsedMicroseconds, IspApiRequest const& request) override {
        storeIspApiStartAnswer(step, target, result, elapsedMicroseconds, request);
    }
};

using SpeedIspApiStartStep = IspApiStartStep<4, TestPhase::Speed>;
using BrowseIspApiStartStep = IspApiStartStep<18, TestPhase::Browse>;
using StreamIspApiStartStep = IspApiStartStep<24, TestPhase::Stream>;

// After the test's end: the end call when the start call gave its URL, else
// straight to the result. Engine thread only.
class IspApiGateStep final : public PlainStep<39, TestPhase::Finishing> {
public:
    using PlainStep::PlainStep;

    Task<StepResult> process() override;
};

// The provider's end call; runs to its end even when the test is interrupted.
// Engine thread only.
class IspApiEndStep final : public PlainStep<38, TestPhase::Finishing, events::EventPosition::KorviEventTestIspApiEnd,
                                             events::EventPosition::KorviEventTestIspApiEndFreeze>,
                            public IspApiStep {
public:
    using PlainStep::PlainStep;

    Task<StepResult> execute(Timer* watchdog) override;
    void onIspApiResponse(BoundStep& step, IspApiAnswerSlot target,
                          network::http::Result<network::http::HttpTextResponse> const& result,
                          std::uint64_t elapsedMicroseconds, IspApiRequest const& request) override;
};

}  // namespace korvi::step_manager
