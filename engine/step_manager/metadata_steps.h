#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "runtime/event_loop/timer.h"
#include "step_manager/end_of_series_watch.h"
#include "step_manager/interruptible_step.h"
#include "step_manager/text_result_context.h"

namespace korvi::step_manager {

// Where the host's environment metadata arrives: a context while a metadata
// step waits for it, nothing otherwise. Owned by the engine runtime.
using EnvironmentMetadataSlot = std::optional<TextResultContext>;

// Texts of this size or more are refused.
inline constexpr std::size_t kMetadataSizeLimit = 65536;

// A step that waits, without a time limit, for the host to hand over a text
// and stores it in the engine state. A stop of the test series always ends
// the wait, also when the test had been interrupted before the step began and
// the stop is therefore not forwarded to it. Engine thread only.
template <StepType kType, TestPhase kPhase, events::EventPosition kStart, events::EventPosition kReady,
          events::EventPosition kError>
class MetadataStep : public InterruptibleStep<kType, kPhase, kStart> {
    using Base = InterruptibleStep<kType, kPhase, kStart>;

public:
    MetadataStep(StepManager& owner, StepType next, events::EventBus& bus, model::EngineSettings& engine,
                 StepContext& context, EnvironmentMetadataSlot& slot)
        : Base(owner, next, bus, engine, context), m_slot(&slot) {}

    // A context parented to a step that is gone must not stay reachable for the host.
    ~MetadataStep() override {
        if (m_slot->has_value() && (*m_slot)->parent() == this)
            m_slot->reset();
    }

    // Renewed before the start event, so that a host answering from inside its
    // handling of that event delivers into this visit's context.
    void onStateChanged() override {
        m_slot->reset();
        m_slot->emplace(this);
    }

    Task<StepResult> execute(Timer* watchdog) override {
        if (watchdog)
            watchdog->stop();
        auto& waiting = **m_slot;
        if (!waiting.holdsResult()) {
            if (this->context().seriesStop) {
                waiting.resume(ResumeReason::Cancelled);
            } else {
                auto endWait = [&waiting] { waiting.resume(ResumeReason::Cancelled); };
                EndOfSeriesWatch watch(this->bus(), endWait);
                co_await waiting;
            }
        }
        auto result = waiting.takeResult();
        m_slot->reset();
        if (!result) {
            // Nothing in the engine ends this wait so; whoever did, the test cannot go on as planned.
            if (result.error() != ResumeReason::Cancelled && result.error() != ResumeReason::Finished)
                this->publish(kError);
            co_return failureNext();
        }
        if (result->size() >= kMetadataSizeLimit) {
            this->publish(kError);
            co_return failureNext();
        }
        storeMetadata(std::move(*result));
        this->publish(kReady);
        co_return this->configuredNext();
    }

    // Moves the text into the engine state's environment record of this step.
    virtual void storeMetadata(std::string text) = 0;

private:
    // Where the test goes on when no text was stored.
    virtual StepType failureNext() const = 0;

    EnvironmentMetadataSlot* m_slot;
};

using MetadataStartStepBase =
    MetadataStep<2, TestPhase::Preparation, events::EventPosition::KorviEventTestMetadataStart,
                 events::EventPosition::KorviEventTestMetadataStartReady,
                 events::EventPosition::KorviEventTestMetadataStartError>;

using MetadataEndStepBase = MetadataStep<37, TestPhase::Finishing, events::EventPosition::KorviEventTestMetadataEnd,
                                         events::EventPosition::KorviEventTestMetadataEndReady,
                                         events::EventPosition::KorviEventTestMetadataEndError>;

// The host's text for the start of the test. Engine thread only.
class MetadataStartStep final : public MetadataStartStepBase {
public:
    using MetadataStartStepBase::MetadataStartStepBase;

    void storeMetadata(std::string text) override;

private:
    StepType failureNext() const override { return kTestEndStepType; }
};

// The host's text for the end of the test. It runs after the test's end step,
// so whatever happens it goes on with the steps after it: going back to the
// end step would enter this step again, and an interruption never clears.
// Engine thread only.
class MetadataEndStep final : public MetadataEndStepBase {
public:
    using MetadataEndStepBase::MetadataEndStepBase;

    Task<StepResult> run(Timer* watchdog) override;
    void storeMetadata(std::string text) override;

private:
    StepType failureNext() const override { return configuredNext(); }
};

}  // namespace korvi::step_manager
