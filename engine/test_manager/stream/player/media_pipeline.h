#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "browser/view_container.h"
#include "test_manager/stream/readers/error.h"

extern "C" {
#include <libavcodec/packet.h>
}

// The FFmpeg side of the player: each operation ends with success or an error text.
namespace korvi::stream {

class FrameQueue;
class PacketQueue;

using MediaResult = Result<void>;

// The largest manifest (a DASH or HLS document) opened. Real ones are tens of
// kilobytes; FFmpeg builds a larger one for minutes without a chance to stop.
inline constexpr std::int64_t kManifestLimitBytes = 2 * 1024 * 1024;

// Opens the input into the queue, chooses its video stream and sizes the packet
// ring. The opening stops when either token is asked to; the play's token keeps
// interrupting the input's reads afterwards, the opening's no longer does. An
// input that is a manifest announcing more than kManifestLimitBytes is refused
// before FFmpeg reads it.
MediaResult openInput(PacketQueue& packets, std::string const& url, std::stop_token open, std::stop_token play);

// Creates and opens the decoder of the chosen stream into the frame queue.
MediaResult openDecoder(FrameQueue& frames);

// Answers, for each video packet before it is committed, 0 to commit it or 1 to stop reading.
using PacketCheck = std::function<int(AVPacket const& packet)>;
// Answers, after each converted frame, whether decoding goes on.
using FrameCheck = std::function<bool()>;

// The reader loop: reads the input into the packet ring until its end, a stop,
// a failed read, or a consumer that is gone; always ends the packet stream.
MediaResult readPackets(PacketQueue& packets, bool discardPendingAtEnd, PacketCheck const& check);

// The decoder loop: decodes the queued packets and converts every picture into
// the frame ring in the view's size and format, then commits the end marker.
MediaResult decodeFrames(FrameQueue& frames, browser::ViewSize view, FrameCheck const& check);

}  // namespace korvi::stream
