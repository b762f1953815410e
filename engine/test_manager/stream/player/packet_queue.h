#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace korvi::stream {

// Half a second of video of 4096 x 2160 pixels, in packets of a stream of this
// frame rate and size; never less than one packet, also when the rate or the size
// is unknown.
std::size_t packetRingCapacity(AVRational frameRate, int width, int height, std::int64_t windowUs);

// The open input and the bounded ring of its video packets between the reader
// (writer side) and the decoder (reader side). The counters are guarded by one
// mutex; FFmpeg is never called under it.
class PacketQueue {
public:
    explicit PacketQueue(std::int64_t windowUs);
    ~PacketQueue();
    PacketQueue(PacketQueue const&) = delete;
    PacketQueue& operator=(PacketQueue const&) = delete;

    // Writer side. The slot of writeCount once there is room; none once closed.
    AVPacket* takeWriteSlot();
    void commit();
    // Commits the slot just taken (a blank packet) as the end of the packets,
    // dropping the queued ones first when asked. A packet the decoder holds then
    // is dropped too: its release does not move past the end.
    void endOfStream(bool discard);

    // Reader side: the packet of readCount, waiting for one; none once closed.
    AVPacket* takeReadSlot();
    void releaseRead();
    // Either side is gone: the queued packets are dropped, and a writer waiting
    // for room or a decoder waiting for a packet, now or later, gets none.
    void close();

    void resize(std::size_t capacity);
    std::size_t capacity() const;
    std::size_t size() const;

    // Replaces (and closes) the open input.
    void setInput(AVFormatContext* input);
    // Closes the input, whose resources then count in bytesRead whole. The reader's
    // thread, once nobody uses the input any more.
    void closeInput();
    AVFormatContext* input() const { return m_input; }
    AVStream* stream() const { return m_stream; }
    void setStream(AVStream* stream) { m_stream = stream; }
    std::int64_t windowUs() const { return m_windowUs; }

    // Total bytes read from the input: its own resource and every one it opened
    // (a manifest's segments), as they arrived.
    std::atomic<std::int64_t> bytesRead{0};

    // What the input's callbacks consult. The interrupt: the opening's own stop and
    // the play's stop; the opening's is dropped once the stream information is read.
    // The opening of the input's own resource: FFmpeg's opener, and the size of a
    // manifest refused before FFmpeg read it. A manifest sent without its length is
    // counted as FFmpeg reads it instead, through its own read function, and
    // refused once past the limit. The resources open through the callbacks, and the
    // bytes of every resource the input closed, count what it read (a resource a
    // demuxer opens without the callbacks counts once closed); only the thread that
    // opens or reads the input touches them.
    struct InputCallbacks {
        std::stop_token open;
        std::stop_token play;
        int (*defaultOpen)(AVFormatContext*, AVIOContext**, char const*, int, AVDictionary**) = nullptr;
        int (*defaultClose)(AVFormatContext*, AVIOContext*) = nullptr;
        bool inputOpened = false;
        std::int64_t refusedManifestBytes = 0;
        int (*manifestRead)(void*, std::uint8_t*, int) = nullptr;
        std::int64_t manifestBytesRead = 0;
        std::vector<AVIOContext*> openResources{};
        std::int64_t closedResourceBytes = 0;
        // Where the bytes read so far are told each time FFmpeg asks whether to stop,
        // also while a packet is still arriving; none: only once packets are read.
        std::atomic<std::int64_t>* heard = nullptr;

        // Every byte read so far through the resources the input opened.
        std::int64_t resourceBytesRead() const;
    };
    InputCallbacks& inputCallbacks() { return m_callbacks; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_slotFree;
    std::condition_variable m_packetReady;
    std::uint64_t m_writeCount = 0;
    std::uint64_t m_readCount = 0;
    // Count of the packet the decoder holds, if it holds one.
    std::optional<std::uint64_t> m_held;
    bool m_closed = false;
    std::vector<AVPacket*> m_slots;
    AVFormatContext* m_input = nullptr;
    AVStream* m_stream = nullptr;
    std::int64_t const m_windowUs;
    InputCallbacks m_callbacks;
};

}  // namespace korvi::stream
