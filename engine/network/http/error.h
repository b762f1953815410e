#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "runtime/async/resume_reason.h"
#include "runtime/util/expected.h"

namespace korvi::network::http {

// Kinds of transport failure; the numbers are part of the client's contract.
enum class ErrorKind : int32_t {
    InvalidUrl = 0,
    NoKnownHost = 1,
    SocketError = 2,
    Timeout = 3,
    Cancelled = 4,
    ParsingError = 5,
    InputStream = 6,
    OutputStream = 7,
    ConnectionLost = 8,
    UnknownError = 9,
    RedirectError = 10,
};

std::string errorKindName(ErrorKind kind);

struct Error {
    Error(ErrorKind kind, std::optional<std::string> message = std::nullopt);

    ErrorKind kind;
    std::string message;
};

std::ostream& operator<<(std::ostream& stream, Error const& error);

template <typename T>
using Result = util::Expected<T, Error>;

// Turns the reason a lower-layer wait ended with into an error; `kindOnError`
// names what an error (3) means to the caller.
Error httpErrorFromResume(int32_t reason, ErrorKind kindOnError);
Error httpErrorFromResume(async::ResumeReason reason, ErrorKind kindOnError);

bool isRedirectStatus(uint16_t statusCode);

}  // namespace korvi::network::http
