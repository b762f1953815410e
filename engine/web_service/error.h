#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "network/http/error.h"
#include "runtime/events/event_position.h"
#include "runtime/util/expected.h"

namespace korvi::web_service {

// What failed; callers compare kinds by these numbers. 5 is unused.
enum class ErrorKind : std::int32_t {
    communicationError = 0,
    serializationError = 1,
    cipherError = 2,
    badRequest = 3,
    logicalError = 4,
    authenticationErrorForbidden = 6,
    // The kind of every cancellation, whatever was being done.
    parsingCancelled = 7,
};

// The kind's text; "" for a value that names no kind.
std::string_view errorKindName(ErrorKind kind);

// A web-service failure and the engine event that reports it. Nothing in the
// client publishes the event: the code that started the operation does.
struct Error {
    // Without a message the kind's text stands in; a given empty text stays empty.
    Error(ErrorKind kind, events::EventPosition event, std::optional<std::string> message = std::nullopt);
    // A failed transfer: cancellation is kind 7, everything else kind 0, with the
    // event of what went wrong and the transport's message.
    Error(network::http::Error const& error);

    bool operator==(Error const&) const = default;

    ErrorKind kind;
    std::string message;
    events::EventPosition event;
    // The failure's own text when the infrastructure check's verdict took its place
    // ("infra down" for a dead service and a refused certificate alike), or the sign-in's
    // when an operation got no token; empty otherwise.
    std::string cause;
};

// The failure in its own words: the cause a verdict took the place of, else the message.
std::string const& failureText(Error const& error);

// The failure a status other than 200 means, with no body looked at; none for 200.
std::optional<Error> statusError(std::uint16_t statusCode);

template <typename T>
using Result = util::Expected<T, Error>;

}  // namespace korvi::web_service
