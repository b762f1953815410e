#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace korvi::stream {

class PacketQueue;

// One converted picture in the view's size and format; empty pixels mark the end.
struct DecodedFrame {
    std::vector<std::uint8_t> pixels;
    std::int64_t ptsUs = 0;
};

// The two-slot ring of converted frames between the decoder (writer) and the
// engine thread, which only peeks and releases and never waits.
class FrameQueue {
public:
    static constexpr std::size_t kCapacity = 2;

    explicit FrameQueue(PacketQueue& packets);
    ~FrameQueue();
    FrameQueue(FrameQueue const&) = delete;
    FrameQueue& operator=(FrameQueue const&) = delete;

    // Writer side: the slot of writeCount once there is room; none once closed.
    DecodedFrame* takeWriteSlot();
    void commit();

    // Engine side: the frame of readCount, or none; never waits.
    DecodedFrame* peek();
    void release();
    bool isFull() const;
    // The engine side is gone: the frames are dropped, and a writer waiting for
    // room, or asking later, gets none.
    void close();

    // Sizes both slots' pixel storage once, before decoding starts.
    void sizeSlots(std::size_t bytes);

    PacketQueue& packets() const { return m_packets; }
    AVCodecContext* decoder() const { return m_decoder; }
    // Replaces (and frees) the decoder context.
    void setDecoder(AVCodecContext* decoder);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_slotFree;
    std::uint64_t m_writeCount = 0;
    std::uint64_t m_readCount = 0;
    bool m_closed = false;
    std::array<DecodedFrame, kCapacity> m_slots;
    PacketQueue& m_packets;
    AVCodecContext* m_decoder = nullptr;
};

}  // namespace korvi::stream
