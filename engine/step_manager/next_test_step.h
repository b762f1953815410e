#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "model/core/test_type.h"
#include "step_manager/next_test_countdown.h"
#include "step_manager/plain_step.h"

namespace korvi::step_manager {

// What the check for the next test needs of the result queue: a sending of
// the queued results, started in the background. A flush that is not forced
// does not start while a test runs.
class QueuedResultsFlush {
public:
    virtual void flush(bool force) = 0;

protected:
    ~QueuedResultsFlush() = default;
};

using CheckForNextTestStepBase =
    PlainStep<42, TestPhase::WaitingForNextTest, events::EventPosition::KorviEventTestCheckForNextTest,
              events::EventPosition::KorviEventTestCheckForNextTestFreeze>;

// The last step of every test: ends the test, starts the sending of queued
// results, then either ends the series or counts down, every half second, to
// the moment the next test may start. Engine thread only.
class CheckForNextTestStep final : public CheckForNextTestStepBase {
public:
    using Clock = std::function<SystemTime()>;

    static constexpr std::chrono::milliseconds kUpdatePeriod{500};

    // A next test type of 0 means the series has no next test. Without a result
    // queue there is nothing to send.
    CheckForNextTestStep(
        StepManager& owner, StepType next, events::EventBus& bus, model::EngineSettings& engine, StepContext& context,
        QueuedResultsFlush* results, TestType nextTestType,
        Clock now = [] { return std::chrono::system_clock::now(); });

    // Always ends the run.
    Task<StepResult> process() override;
    // 0 when the wait ran to its end, else the value of the reason that ended it.
    Task<std::int32_t> countdown();
    void interrupt() override;

private:
    void endSeries();

    QueuedResultsFlush* m_results;
    TestType m_nextTestType;
    Clock m_now;
    // A stop of the series that reached the countdown without the interruption
    // being forwarded: the test had been interrupted earlier.
    bool m_seriesStopSeen = false;
};

}  // namespace korvi::step_manager
