#pragma once

#include <cstdint>

#include "model/test/browse_stream_models.h"
#include "model/test/sample_models.h"
#include "test_manager/stream/readers/page_event_data.h"

namespace korvi::stream {

// Receives the web stream page's events, decoded. Engine thread only; never waits.
class WebStreamEventSink {
public:
    virtual ~WebStreamEventSink() = default;

    // A public code without an operation of its own.
    virtual void onEvent(std::uint16_t code) = 0;
    virtual void onSetConfig(std::int32_t durationLimitMs) = 0;
    virtual void onStreamInfo(StreamInfoEventData const& info) = 0;
    virtual void onProgress(ProgressEventData const& update) = 0;
    virtual void onNewSample(model::TestStreamSampleModel const& sample) = 0;
    virtual void onTimeBeforeNextResolution(std::int32_t waitMs) = 0;
    virtual void onStreamFinished(model::TestStreamModel const& stats) = 0;
};

}  // namespace korvi::stream
