#pragma once

#include <string>
#include <string_view>

#include "runtime/util/expected.h"

namespace korvi::stream {

enum class ErrorKind {
    // The engine's state has no name the service knows for the request.
    InvalidRequest,
    // The service's video cannot be played as it describes it: a URL that does not
    // parse, or a mode without what it needs.
    InvalidSource,
    // A message of the web stream page does not read.
    MalformedMessage,
    // The media libraries did not load, or could not open, read or decode the stream.
    MediaFailed,
};

std::string_view kindName(ErrorKind kind);

// A failure of the streaming test; the message says what failed.
struct Error {
    ErrorKind kind;
    std::string message;
};

template <typename T>
using Result = util::Expected<T, Error>;

}  // namespace korvi::stream
