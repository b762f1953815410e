#pragma once

#include <string>
#include <string_view>

#include "runtime/async/resume_reason.h"
#include "runtime/util/expected.h"

namespace korvi::browser {

enum class ErrorKind {
    // The browser program's path could not be made.
    NoProgramPath,
    // The browser program could not be created, or its start ended in an error.
    StartFailed,
    // The browser ran but the page did not load.
    PageFailed,
    // The caller's context was cancelled.
    Cancelled,
    // A bound passed first.
    TimedOut,
    // The wait ended for a reason of the caller's own.
    Interrupted,
};

std::string_view kindName(ErrorKind kind);

// A failure of a browser run; the message says what failed.
struct Error {
    ErrorKind kind;
    std::string message;
};

template <typename T>
using Result = util::Expected<T, Error>;

// The error a wait that ended with `reason` means, none for finished; `failed` is
// the kind of an error reason.
Result<void> resultOfReason(async::ResumeReason reason, ErrorKind failed, std::string_view what);
// The reason a caller that thinks in resume reasons gives the error: cancelled,
// timed out, error, or other.
async::ResumeReason resumeReasonOf(Error const& error);

}  // namespace korvi::browser
