#pragma once

#include <string>

namespace korvi::stream {

// "ffmpeg".
std::string streamPlayerName();
// The identifications of the decoding libraries the engine is built with:
// libavcodec;libavformat;libavutil;libswresample;libswscale.
std::string streamPlayerVersion();

}  // namespace korvi::stream
