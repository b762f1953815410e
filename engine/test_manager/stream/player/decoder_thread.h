#pragma once

#include <functional>
#include <thread>

namespace korvi::stream {

class PacketQueue;

// The decoder thread of a play, started by its reader and joined on every path.
// The reader's straight end has ended the packet stream, and join() waits for the
// decoder to drain it; a reader that failed without ending it leaves the decoder
// waiting for a packet, so the destructor closes the ring first.
class DecoderThread {
public:
    DecoderThread(PacketQueue& packets, std::function<void()> work);
    ~DecoderThread();
    DecoderThread(DecoderThread const&) = delete;
    DecoderThread& operator=(DecoderThread const&) = delete;

    void join();

private:
    PacketQueue& m_packets;
    std::thread m_thread;
};

}  // namespace korvi::stream
