#pragma once

#include <string>
#include <string_view>

namespace korvi::stream {

// "message: FFmpeg's text", or "message: unknown error (code)" for a code it has no text for.
std::string formatAvError(std::string_view message, int code);

}  // namespace korvi::stream
