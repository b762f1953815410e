#pragma once

#include <string>
#include <string_view>

#include "runtime/util/expected.h"

namespace korvi::speed {

enum class ErrorKind {
    // The engine's state has no name the service knows for the request.
    InvalidRequest,
    // A server the service listed, or one its test would reach, has a URL that does not parse.
    InvalidServer,
    // The service's answer failed or lacks what the request asked for.
    ServiceFailed,
    // A measurement server's answer does not read.
    MalformedAnswer,
    // A connection's file did not go through, or its task threw.
    TransferFailed,
    // Every connection of a transfer phase had failed before the phase's end.
    EveryConnectionFailed,
    // Every connection of a phase received nothing, not even an error, for the silence bound.
    EveryConnectionSilent,
};

std::string_view kindName(ErrorKind kind);

// A failure of the speed test; the message says what failed.
struct Error {
    ErrorKind kind;
    std::string message;
};

template <typename T>
using Result = util::Expected<T, Error>;

}  // namespace korvi::speed
