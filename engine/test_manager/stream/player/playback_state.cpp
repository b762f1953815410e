#include "test_manager/stream/player/playback_state.h"

#include "test_manager/stream/player/av_library.h"

namespace korvi::stream {
namespace {

constexpr AVRational kPlaybackMicroseconds{1, 1000000};

}  // namespace

PlaybackState::PlaybackState(std::int64_t windowUs, EventLoopDelegate& engine, async::AwaitableContext& wakeUp)
    : packets(windowUs), m_wakeUps(engine), m_wakeUp(wakeUp) {}

void PlaybackState::wakeIfFramesReady(bool consumeThreshold) {
    if (!frames.isFull())
        return;
    std::int64_t const threshold = consumeThreshold ? bufferThresholdUs.exchange(0) : bufferThresholdUs.load();
    if (readUs.load() - presentedUs.load() >= threshold)
        wakePlay();
}

int PlaybackState::checkPacket(AVPacket const& packet) {
    std::int64_t const read = readUs.load();
    wakeIfFramesReady(true);
    if (stop.stop_requested())
        return 1;
    // Raw streams leave presentation times to the decoder: their packets go by decoding time, or
    // by none at all, in which case they count as read without moving the reader's clock.
    std::int64_t const time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (time == AV_NOPTS_VALUE)
        return 0;
    AVRational const timeBase = packets.stream()->time_base;
    std::int64_t expected = kUnknownStart;
    m_startUs.compare_exchange_strong(expected, av().av_rescale_q(time, timeBase, kPlaybackMicroseconds));
    std::int64_t const startUs =
        sincePlayStart(av().av_rescale_q(time - packet.duration, timeBase, kPlaybackMicroseconds));
    if (startUs > read) {
        readUs.store(startUs);
        if (startUs > playLimitUs)
            return 1;
    }
    return 0;
}

bool PlaybackState::checkFrame() {
    // Once the reader is done, the play waits for each frame the decoder still makes;
    // before, the frames may be ready while the reader waits for the network.
    if (readerDone.load())
        wakePlay();
    else
        wakeIfFramesReady(false);
    return !stop.stop_requested();
}

void PlaybackState::wakePlay() {
    m_wakeUps.post([this] { m_wakeUp.resume(async::ResumeReason::Finished); });
}

void PlaybackState::setStreamStart(std::int64_t startUs) {
    m_startUs.store(startUs);
}

std::int64_t PlaybackState::sincePlayStart(std::int64_t streamUs) const {
    std::int64_t const start = m_startUs.load();
    return start == kUnknownStart ? streamUs : streamUs - start;
}

}  // namespace korvi::stream
