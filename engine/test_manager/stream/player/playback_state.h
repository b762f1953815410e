#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <stop_token>

#include "runtime/async/awaitable_context.h"
#include "runtime/event_loop/queued_task_set.h"
#include "test_manager/stream/player/frame_queue.h"
#include "test_manager/stream/player/packet_queue.h"

namespace korvi {
class EventLoopDelegate;
}  // namespace korvi

namespace korvi::stream {

// What a play's worker threads share with the engine thread. Owned jointly by the
// player and the workers, so that a worker let go keeps it alive to its own end.
// Media times here are on the play's clock: microseconds from the stream's start.
class PlaybackState {
public:
    PlaybackState(std::int64_t windowUs, EventLoopDelegate& engine, async::AwaitableContext& wakeUp);
    PlaybackState(PlaybackState const&) = delete;
    PlaybackState& operator=(PlaybackState const&) = delete;

    // The reader's check of each video packet: 0 commits it, 1 stops reading.
    int checkPacket(AVPacket const& packet);
    // The decoder's check after each converted frame: whether decoding goes on.
    bool checkFrame();
    // Both checks wake a waiting play once the frame ring is full and the reader is at
    // least the threshold ahead of what was shown. The reader's first check that finds
    // the ring full consumes the threshold, later ones compare against 0; the decoder's
    // leaves it, so that a stall ends by the same rule whoever looks first.
    // Wakes the play's wait from any thread, until the wake-ups are closed.
    void wakePlay();
    // The engine side is done: no wake-up runs after this. Engine thread.
    void closeWakeUps() { m_wakeUps.close(); }

    // The stream's own start, in microseconds of its time base; unknown, the first
    // timed packet's time stands for it.
    void setStreamStart(std::int64_t startUs);
    // A time of the stream (microseconds of its time base) on the play's clock.
    std::int64_t sincePlayStart(std::int64_t streamUs) const;

    PacketQueue packets;
    FrameQueue frames{packets};
    std::stop_source stop;
    // How long the play may last and how far the reader reads; set before the reader starts.
    std::int64_t playLimitUs = 0;
    std::atomic<std::int64_t> presentedUs{0};
    std::atomic<std::int64_t> readUs{0};
    std::atomic<std::int64_t> bufferThresholdUs{0};
    std::atomic<bool> readerDone{false};
    std::atomic<bool> decoderDone{false};
    // The reader or the decoder failed: what was shown is not the whole stream.
    std::atomic<bool> failed{false};

private:
    void wakeIfFramesReady(bool consumeThreshold);

    static constexpr std::int64_t kUnknownStart = std::numeric_limits<std::int64_t>::min();

    std::atomic<std::int64_t> m_startUs{kUnknownStart};
    event_loop::QueuedTaskSet m_wakeUps;
    async::AwaitableContext& m_wakeUp;
};

}  // namespace korvi::stream
