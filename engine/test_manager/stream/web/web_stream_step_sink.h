#pragma once

#include <vector>

#include "model/test/test_model.h"
#include "runtime/async/async_context.h"
#include "runtime/events/event_position.h"
#include "test_manager/stream/web/web_stream_event_sink.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::stream {

// Applies the page's events to the running test's records, follows the page from step
// to step and ends the run (by resuming its context) when the page ends it. Engine thread only.
class WebStreamStepSink final : public WebStreamEventSink {
public:
    // The test must hold its stream part. `run` may be set later, before the first event.
    WebStreamStepSink(model::TestModel& test, events::EventBus& bus, events::EventPosition& currentStepEvent);

    void setRun(async::AsyncContext* run) { m_run = run; }

    void onEvent(std::uint16_t code) override;
    void onSetConfig(std::int32_t durationLimitMs) override;
    void onStreamInfo(StreamInfoEventData const& info) override;
    void onProgress(ProgressEventData const& update) override;
    void onNewSample(model::TestStreamSampleModel const& sample) override;
    void onTimeBeforeNextResolution(std::int32_t waitMs) override;
    void onStreamFinished(model::TestStreamModel const& stats) override;

private:
    void switchPageStep(events::EventPosition event);
    // The stream's byte count becomes `bytes` (none below zero), the test's grows or
    // shrinks by the difference but never below zero.
    void takeBytes(std::int64_t bytes);
    void end(async::ResumeReason reason);

    model::TestModel* m_test;
    model::TestStreamModel* m_stream;
    events::EventBus* m_bus;
    events::EventPosition* m_currentStepEvent;
    async::AsyncContext* m_run = nullptr;
};

// For every configured resolution at or beyond the number of samples, a skipped sample.
void fillSkippedResolutions(model::TestStreamModel& stream, std::vector<std::uint16_t> const& resolutions);

}  // namespace korvi::stream
