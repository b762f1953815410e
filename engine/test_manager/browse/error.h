#pragma once

#include <string>
#include <string_view>

#include "browser/error.h"
#include "runtime/util/expected.h"

namespace korvi::browse {

enum class ErrorKind {
    // The engine's state has no name the service knows for the request.
    InvalidRequest,
    // A URL of the service's or the host's list does not parse.
    InvalidUrl,
    // The host gave no view for the page, or one too small to draw into.
    NoView,
    // The browser could not be found or started, or its start failed.
    BrowserFailed,
    // The page's network received nothing for the silence bound, as a silent server leaves it.
    Silent,
    // The step was cancelled.
    Cancelled,
    // A bound passed first.
    TimedOut,
    // A wait ended for a reason of the caller's own.
    Interrupted,
};

std::string_view kindName(ErrorKind kind);

// A failure of the browse test; the message says what failed.
struct Error {
    Error(ErrorKind kind, std::string message);
    // A browser run's failure: cancelled, timed out and interrupted keep their kind,
    // everything else is the browser's failure.
    Error(browser::Error const& error);

    ErrorKind kind;
    std::string message;
};

template <typename T>
using Result = util::Expected<T, Error>;

}  // namespace korvi::browse
