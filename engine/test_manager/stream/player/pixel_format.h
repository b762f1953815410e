#pragma once

#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace korvi::stream {

// FFmpeg's format for a view's pixel format index; none outside 0 to 5.
std::optional<AVPixelFormat> viewPixelFormat(std::int32_t index);

}  // namespace korvi::stream
