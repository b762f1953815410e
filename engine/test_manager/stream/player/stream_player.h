#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>

#include "browser/view_container.h"
#include "model/test/test_model.h"
#include "runtime/async/async_context.h"
#include "runtime/async/awaitable_context.h"
#include "runtime/async/task.h"
#include "test_manager/stream/player/frame_queue.h"
#include "test_manager/stream/player/packet_queue.h"

namespace korvi::events {
class EventBus;
}  // namespace korvi::events

namespace korvi::stream {

using utils::event_loop::AsyncContext;
using utils::event_loop::ResumeReason;
using utils::event_loop::Task;

// Plays one stream URL in real time on the host's view, with a reader and a
// decoder thread around the packet ring, and measures the play into its sample.
// A child of the playing step, so that an interruption stops it. One play per
// player; the engine thread drives it.
class StreamPlayer final : public AsyncContext {
public:
    static constexpr std::int64_t kWindowUs = 500000;

    // Result codes of a play, as resume reasons: 0 played, 1 cancelled, 2 timed out, 3 error.
    StreamPlayer(events::EventBus& bus, model::TestModel& test, AsyncContext* parent);
    ~StreamPlayer() override;

    // Every resume stops the play's threads first.
    void resume(ResumeReason reason) override;

    Task<std::int32_t> play(std::string url, std::uint32_t openTimeoutMs, bool discardPendingAtEnd,
                            model::TestStreamSampleModel& sample, browser::ViewContainerProvider viewProvider);

private:
    using Clock = std::chrono::steady_clock;

    Task<std::int32_t> open(std::string const& url, std::uint32_t openTimeoutMs);
    // Waits on the wake-up for at most the budget; a time-out stops the play.
    Task<std::int32_t> waitForWakeUp(utils::event_loop::AwaitableContext& wakeUp, std::int64_t budgetMs);
    Task<std::int32_t> present(DecodedFrame const& frame, browser::ViewContainerAdapter& view);
    Task<void> trackProgress(AsyncContext& scope, model::TestStreamSampleModel& sample);
    // The packet check of the reader thread.
    int checkPacket(AVPacket const& packet, std::function<void()> const& wakePlay);

    model::TestStreamModel& streamPart() const { return m_test->stream.value(); }
    model::TestConfigStreamModel const& configuration() const { return m_test->config.stream; }

    events::EventBus* m_bus;
    model::TestModel* m_test;
    std::stop_source m_stop;
    PacketQueue m_packets{kWindowUs};
    FrameQueue m_frames{m_packets};
    double m_progressFactor = 0.0;
    Clock::time_point m_clockOrigin{};
    std::int64_t m_playLimitUs = 0;
    std::atomic<std::int64_t> m_presentedUs{0};
    std::atomic<std::int64_t> m_readUs{0};
    std::atomic<std::int64_t> m_bufferThresholdUs{0};
    std::atomic<bool> m_readerDone{false};
};

}  // namespace korvi::stream
