#pragma once

extern "C" {
#include <libavutil/error.h>
}

namespace korvi::stream {

// How the loop ends when a ring it uses was closed under it: nobody reads on.
// Positive, beside FFmpeg's negative codes.
inline constexpr int kRingClosed = 1;

// The send and receive order of the decoder loop, apart from FFmpeg so that its
// rarer answers can be played in tests. The port offers:
//   takePacket()      the next queued packet, waiting for one; none once the ring is closed;
//   send(packet)      avcodec_send_packet's answer;
//   releasePacket()   the packet's slot is free again;
//   receiveAll()      takes every ready picture; EAGAIN when the decoder wants input,
//                     AVERROR_EOF when drained or told to stop, or another code.
// Ends with the first answer that is neither 0 nor EAGAIN.
template <typename Port>
int runDecodeLoop(Port& port) {
    for (;;) {
        auto* packet = port.takePacket();
        if (!packet)
            return kRingClosed;
        int code = port.send(packet);
        // A decoder that refuses input until its pictures are taken gets the same packet again.
        while (code == AVERROR(EAGAIN)) {
            code = port.receiveAll();
            if (code != AVERROR(EAGAIN))
                break;
            code = port.send(packet);
        }
        port.releasePacket();
        if (code == 0)
            code = port.receiveAll();
        if (code != AVERROR(EAGAIN))
            return code;
    }
}

}  // namespace korvi::stream
