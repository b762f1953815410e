#include <memory>

#include "test_manager/stream/player/av_error.h"
#include "test_manager/stream/player/av_library.h"
#include "test_manager/stream/player/decode_loop.h"
#include "test_manager/stream/player/frame_queue.h"
#include "test_manager/stream/player/media_pipeline.h"
#include "test_manager/stream/player/packet_queue.h"
#include "test_manager/stream/player/pixel_format.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace korvi::stream {
namespace {

constexpr AVRational kDecoderMicroseconds{1, 1000000};

struct FreeSws {
    void operator()(SwsContext* context) const { av().sws_freeContext(context); }
};
struct ClosePackets {
    void operator()(PacketQueue* packets) const { packets->close(); }
};
struct FreeFrame {
    void operator()(AVFrame* frame) const { av().av_frame_free(&frame); }
};

class Decoding {
public:
    Decoding(FrameQueue& frames, browser::ViewSize view, SwsContext* sws, FrameCheck const& check)
        : m_frames(frames),
          m_decoder(frames.decoder()),
          m_timeBase(frames.packets().stream()->time_base),
          m_view(view),
          m_sws(sws),
          m_check(check) {}

    // Takes every picture the decoder has ready; EAGAIN when it wants input,
    // AVERROR_EOF when drained or stopped, kRingClosed when nobody shows frames.
    int receiveAll() {
        for (;;) {
            int const code = av().avcodec_receive_frame(m_decoder, m_frame.get());
            if (code != 0)
                return code;
            bool const converted = convert();
            av().av_frame_unref(m_frame.get());
            if (!converted)
                return kRingClosed;
            if (!m_check())
                return AVERROR_EOF;
        }
    }

    MediaResult run() {
        if (!m_frame)
            return std::unexpected(
                Error{ErrorKind::MediaFailed, formatAvError("Failed to send packet to decoder", AVERROR(ENOMEM))});
        int const code = runDecodeLoop(*this);
        if (code == kRingClosed)
            return {};
        if (code == AVERROR_EOF)
            return commitEnd();
        return std::unexpected(Error{ErrorKind::MediaFailed, formatAvError("Failed to send packet to decoder", code)});
    }

    AVPacket* takePacket() { return m_frames.packets().takeReadSlot(); }
    int send(AVPacket* packet) { return av().avcodec_send_packet(m_decoder, packet); }
    void releasePacket() { m_frames.packets().releaseRead(); }

private:
    bool convert() {
        DecodedFrame* slot = m_frames.takeWriteSlot();
        if (!slot)
            return false;
        std::int64_t timestamp = m_frame->best_effort_timestamp;
        if (timestamp == AV_NOPTS_VALUE)
            timestamp = m_frame->pkt_dts;
        // In the stream's time base: some decoders of this FFmpeg rewrite the context's own while decoding.
        // A picture without any time (a raw stream) is due with the one before it, never at a time
        // computed from the missing-time marker.
        if (timestamp != AV_NOPTS_VALUE)
            m_lastPtsUs = av().av_rescale_q(timestamp, m_timeBase, kDecoderMicroseconds);
        slot->ptsUs = m_lastPtsUs;
        std::uint8_t* planes[4] = {slot->pixels.data(), nullptr, nullptr, nullptr};
        int const strides[4] = {static_cast<int>(slot->pixels.size() / m_view.height), 0, 0, 0};
        av().sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, m_decoder->height, planes, strides);
        m_frames.commit();
        return true;
    }

    MediaResult commitEnd() {
        DecodedFrame* slot = m_frames.takeWriteSlot();
        if (!slot)
            return {};
        slot->pixels.clear();
        m_frames.commit();
        return {};
    }

    FrameQueue& m_frames;
    AVCodecContext* m_decoder;
    AVRational m_timeBase;
    std::int64_t m_lastPtsUs = 0;
    browser::ViewSize m_view;
    SwsContext* m_sws;
    FrameCheck const& m_check;
    std::unique_ptr<AVFrame, FreeFrame> m_frame{av().av_frame_alloc()};
};

}  // namespace

MediaResult decodeFrames(FrameQueue& frames, browser::ViewSize view, FrameCheck const& check) {
    // However decoding ends, a reader waiting for room must not wait for a decoder that is gone.
    std::unique_ptr<PacketQueue, ClosePackets> const closeAtEnd(&frames.packets());
    AVCodecContext* decoder = frames.decoder();
    auto const format = viewPixelFormat(view.format);
    std::unique_ptr<SwsContext, FreeSws> sws;
    // The scaler stops the process on a picture format it is not told.
    if (format && view.width > 0 && view.height > 0 && decoder->pix_fmt != AV_PIX_FMT_NONE)
        sws.reset(av().sws_getContext(decoder->width, decoder->height, decoder->pix_fmt, static_cast<int>(view.width),
                                      static_cast<int>(view.height), *format, SWS_FAST_BILINEAR, nullptr, nullptr,
                                      nullptr));
    if (!sws)
        return std::unexpected(Error{ErrorKind::MediaFailed, std::string("Failed to allocate sws context")});
    int const bytes =
        av().av_image_get_buffer_size(*format, static_cast<int>(view.width), static_cast<int>(view.height), 1);
    frames.sizeSlots(static_cast<std::size_t>(bytes));
    Decoding decoding(frames, view, sws.get(), check);
    return decoding.run();
}

}  // namespace korvi::stream
