#include "test_manager/stream/player/stream_player.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

#include "runtime/async/interval_context.h"
#include "runtime/async/owner_timer.h"
#include "runtime/async/reason_context.h"
#include "runtime/async/resumable_context.h"
#include "runtime/async/sleep_context.h"
#include "runtime/event_loop/delegate_stack.h"
#include "runtime/event_loop/queued_task_set.h"
#include "runtime/events/event_bus.h"
#include "test_manager/stream/player/log.h"
#include "test_manager/stream/player/media_pipeline.h"

namespace korvi::stream {
namespace {

using utils::event_loop::AwaitableContext;
using utils::event_loop::QueuedTaskSet;
using Microseconds = std::chrono::microseconds;

constexpr AVRational kPlayerMicroseconds{1, 1000000};
constexpr std::int64_t kBufferThresholdUs = 200000;

// The opening's wait: it ends only with the opener's outcome. Any resume (the
// opening's time limit, or an interruption reaching it) just asks the opener to stop.
class OpenerOutcome final : public utils::event_loop::ResumableContext {
public:
    using ResumableContext::ResumableContext;

    bool await_ready() const { return m_outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { attach(waiter); }
    MediaResult await_resume() { return std::move(*m_outcome); }

    void resume(ResumeReason) override { m_stop.request_stop(); }

    void complete(MediaResult outcome) {
        m_outcome = std::move(outcome);
        ResumableContext::resume(ResumeReason::Finished);
    }

    std::stop_token token() const { return m_stop.get_token(); }

private:
    std::stop_source m_stop;
    std::optional<MediaResult> m_outcome;
};

std::int32_t reasonCode(std::optional<ResumeReason> reason) {
    return static_cast<std::int32_t>(reason.value_or(ResumeReason::Finished));
}

std::int64_t microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<Microseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

StreamPlayer::StreamPlayer(events::EventBus& bus, model::TestModel& test, AsyncContext* parent)
    : AsyncContext(parent), m_bus(&bus), m_test(&test) {}

StreamPlayer::~StreamPlayer() = default;

void StreamPlayer::resume(ResumeReason reason) {
    m_stop.request_stop();
    AsyncContext::resume(reason);
}

Task<std::int32_t> StreamPlayer::open(std::string const& url, std::uint32_t openTimeoutMs) {
    if (pendingResumeReason())
        co_return static_cast<std::int32_t>(ResumeReason::Cancelled);
    QueuedTaskSet tasks(utils::event_loop::currentEventLoopDelegate());
    OpenerOutcome outcome(this);
    std::thread opener([this, &url, &outcome, &tasks, openToken = outcome.token()] {
        auto opened = openInput(m_packets, url, openToken, m_stop.get_token());
        tasks.post([&outcome, opened = std::move(opened)]() mutable { outcome.complete(std::move(opened)); });
    });
    std::optional<utils::event_loop::OwnerTimer> limit;
    limit.emplace(std::chrono::milliseconds(openTimeoutMs), &outcome, ResumeReason::TimedOut);
    auto opened = co_await outcome;
    limit.reset();
    opener.join();
    if (!opened) {
        playerLogger().error(opened.error());
        // The user's stop cut the opening short: a cancellation, not a fault of the stream.
        if (m_stop.stop_requested())
            co_return static_cast<std::int32_t>(ResumeReason::Cancelled);
        co_return static_cast<std::int32_t>(ResumeReason::Error);
    }

    AVStream const* stream = m_packets.stream();
    std::int64_t const limitUs = std::int64_t{configuration().durationLimit} * 1000;
    // A container that does not know its duration plays up to the duration limit.
    m_playLimitUs = stream->duration == AV_NOPTS_VALUE
        ? limitUs
        : std::min(av_rescale_q(stream->duration, stream->time_base, kPlayerMicroseconds), limitUs);
    m_progressFactor = 100.0 / (static_cast<double>(m_playLimitUs) / 1e6);
    if (auto decoder = openDecoder(m_frames); !decoder) {
        playerLogger().error(decoder.error());
        co_return static_cast<std::int32_t>(ResumeReason::Error);
    }
    co_return 0;
}

Task<std::int32_t> StreamPlayer::waitForWakeUp(AwaitableContext& wakeUp, std::int64_t budgetMs) {
    // A wake-up posted before this wait belongs to an earlier one.
    wakeUp.takeResumeReason();
    if (budgetMs <= 0) {
        m_stop.request_stop();
        co_return static_cast<std::int32_t>(ResumeReason::TimedOut);
    }
    utils::event_loop::OwnerTimer limit(std::chrono::milliseconds(budgetMs), this, ResumeReason::TimedOut);
    auto reason = co_await wakeUp;
    co_return reasonCode(reason);
}

Task<std::int32_t> StreamPlayer::present(DecodedFrame const& frame, browser::ViewContainerAdapter& view) {
    if (frame.pixels.empty())
        co_return 4;
    auto const due = m_clockOrigin + Microseconds(frame.ptsUs);
    auto const delayNs = std::chrono::duration_cast<std::chrono::nanoseconds>(due - Clock::now()).count();
    if (delayNs >= 1000000) {
        utils::event_loop::SleepContext sleep(std::chrono::milliseconds(delayNs / 1000000), this);
        auto reason = co_await sleep;
        if (reasonCode(reason) != 0)
            co_return reasonCode(reason);
    }
    m_presentedUs.store(frame.ptsUs);
    view.onFrame(frame.pixels);
    co_return 0;
}

Task<void> StreamPlayer::trackProgress(AsyncContext& scope, model::TestStreamSampleModel& sample) {
    auto& part = streamPart();
    auto const resolutions = static_cast<double>(configuration().resolutions.size());
    auto const samples = static_cast<double>(part.samples.size());
    sample.progress = samples * 100.0 / resolutions;
    std::int64_t previousBytes = 0;
    utils::event_loop::IntervalContext tick(std::chrono::milliseconds(100), &scope);
    for (;;) {
        auto reason = co_await tick;
        std::int64_t const bytes = m_packets.bytesRead.load();
        auto const delta = static_cast<std::uint64_t>(bytes - previousBytes);
        m_test->globalBytesTransferred += delta;
        part.bytesTransferred += delta;
        sample.bytesTransferred += delta;
        double const playing = std::min(100.0, static_cast<double>(m_presentedUs.load()) / 1e6 * m_progressFactor);
        double const loading = std::min(100.0, static_cast<double>(m_readUs.load()) / 1e6 * m_progressFactor);
        part.globalProgress = ((samples - 1) * 100.0 + playing) / resolutions;
        bool const changed = playing != part.currentPlayingProgress || loading != part.currentLoadingProgress;
        part.currentPlayingProgress = playing;
        part.currentLoadingProgress = loading;
        if (changed)
            m_bus->publishEvent(events::EventPosition::KorviEventTestStreamVideoProgressUpdate);
        if (reasonCode(reason) != 0)
            co_return;
        previousBytes = bytes;
    }
}

int StreamPlayer::checkPacket(AVPacket const& packet, std::function<void()> const& wakePlay) {
    std::int64_t const readUs = m_readUs.load();
    std::int64_t const presentedUs = m_presentedUs.load();
    if (m_frames.isFull()) {
        std::int64_t const threshold = m_bufferThresholdUs.exchange(0);
        if (readUs - presentedUs >= threshold)
            wakePlay();
    }
    if (m_stop.stop_requested())
        return 1;
    // Raw streams leave presentation times to the decoder: their packets go by decoding time, or
    // by none at all, in which case they count as read without moving the reader's clock.
    std::int64_t const time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (time == AV_NOPTS_VALUE)
        return 0;
    AVStream const* stream = m_packets.stream();
    std::int64_t const startUs = av_rescale_q(time - packet.duration, stream->time_base, kPlayerMicroseconds);
    if (startUs > readUs) {
        m_readUs.store(startUs);
        if (startUs > m_playLimitUs)
            return 1;
    }
    return 0;
}

Task<std::int32_t> StreamPlayer::play(std::string url, std::uint32_t openTimeoutMs, bool discardPendingAtEnd,
                                      model::TestStreamSampleModel& sample,
                                      browser::ViewContainerProvider viewProvider) {
    auto const playStart = Clock::now();
    auto& delegate = utils::event_loop::currentEventLoopDelegate();
    auto opened = co_await open(url, openTimeoutMs);
    if (opened != 0)
        co_return opened;

    AVCodecParameters const* parameters = m_packets.stream()->codecpar;
    browser::ViewContainerAdapter* view = viewProvider
        ? viewProvider(static_cast<std::uint32_t>(parameters->width), static_cast<std::uint32_t>(parameters->height))
        : nullptr;
    if (!view) {
        // A host without a view for the video gets an error, not a player writing into nothing.
        playerLogger().error("no view container for the stream");
        co_return static_cast<std::int32_t>(ResumeReason::Error);
    }
    browser::ViewSize const viewSize = view->size();

    m_readerDone.store(false);
    m_bufferThresholdUs.store(-1);
    QueuedTaskSet tasks(delegate);
    AwaitableContext wakeUp(this);
    // The reader's end is awaited whatever happens to the player, so it hangs under no one.
    AwaitableContext readerEnd(nullptr);
    auto const wakePlay = [&tasks, &wakeUp] { tasks.post([&wakeUp] { wakeUp.resume(ResumeReason::Finished); }); };
    auto const frameCheck = [this, &wakePlay] {
        // Once the reader is done, the play waits for each frame the decoder still makes.
        if (m_readerDone.load())
            wakePlay();
        return !m_stop.stop_requested();
    };
    auto const packetCheck = [this, &wakePlay](AVPacket const& packet) { return checkPacket(packet, wakePlay); };

    std::thread reader([&] {
        std::thread decoder([&] {
            auto decoded = decodeFrames(m_frames, viewSize, frameCheck);
            if (!decoded)
                playerLogger().error(decoded.error());
            wakePlay();
        });
        auto read = readPackets(m_packets, discardPendingAtEnd, packetCheck);
        m_readerDone.store(true);
        wakePlay();
        if (!read)
            playerLogger().error(read.error());
        decoder.join();
        tasks.post([&readerEnd] { readerEnd.resume(ResumeReason::Finished); });
    });

    auto const preloadBudget = std::int64_t{configuration().preloadingTimeout} -
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - playStart).count();
    std::int32_t result = co_await waitForWakeUp(wakeUp, preloadBudget);
    sample.loadingTime = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - playStart).count());

    utils::event_loop::ReasonContext progressScope(this);
    auto progress = trackProgress(progressScope, sample);

    m_clockOrigin = Clock::now();
    auto const playingStart = m_clockOrigin;
    while (result == 0) {
        DecodedFrame const* frame = m_frames.peek();
        if (microsecondsSince(playingStart) >= m_playLimitUs) {
            result = 4;
        } else if (frame) {
            result = co_await present(*frame, *view);
        } else if (m_readerDone.load()) {
            // Only the decoder's last frames are to come: wait for one of them, bounded by the play limit.
            auto const leftMs = (m_playLimitUs - microsecondsSince(playingStart)) / 1000 + 1;
            utils::event_loop::OwnerTimer limit(std::chrono::milliseconds(leftMs), &wakeUp, ResumeReason::Finished);
            auto reason = co_await wakeUp;
            result = reasonCode(reason);
        } else {
            auto const stallStart = Clock::now();
            m_bufferThresholdUs.store(kBufferThresholdUs);
            auto const budget =
                std::max<std::int64_t>(0, std::int64_t{configuration().bufferingTimeout} - sample.bufferingTime);
            result = co_await waitForWakeUp(wakeUp, budget);
            auto const stallUs = microsecondsSince(stallStart);
            m_clockOrigin += Microseconds(stallUs);
            sample.bufferingTime += static_cast<std::uint32_t>(stallUs / 1000);
            sample.bufferingCount += 1;
        }
        if (frame)
            m_frames.release();
    }
    m_stop.request_stop();

    sample.playingTime = static_cast<std::uint32_t>(m_presentedUs.load() / 1000);
    double const totalSeconds = static_cast<double>(microsecondsSince(playStart)) / 1e6;
    double const playingSeconds = static_cast<double>(microsecondsSince(playingStart)) / 1e6;
    sample.performanceRate = std::min(1.0, playingSeconds / totalSeconds) * 100.0;
    // Milliseconds of loading and milliseconds of playing: one unit for the whole total.
    streamPart().timeElapsed += sample.loadingTime + static_cast<std::uint32_t>(microsecondsSince(playingStart) / 1000);

    m_frames.close();
    co_await readerEnd;
    reader.join();
    progressScope.resume(ResumeReason::Cancelled);
    tasks.close();
    view->destroy();
    co_return result == 4 ? 0 : result;
}

}  // namespace korvi::stream
