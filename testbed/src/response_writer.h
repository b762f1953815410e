// Writes one response to a stream, optionally chunked and optionally cut after a byte budget.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "http_types.h"

namespace korvi::testbed {

class Stream;

struct WriteOptions {
    bool close = false;                        // announce "Connection: close"
    bool keepAliveHeader = false;              // announce "Connection: keep-alive" (HTTP/1.0 clients)
    bool headOnly = false;                     // HEAD: no body bytes
    std::optional<std::size_t> chunkSize{};    // chunked body in chunks of this size
    std::optional<std::uint64_t> byteLimit{};  // stop after this many bytes of the whole answer
    // When set, the head goes out one byte at a time with this called before
    // every byte but the first; false from it abandons the answer.
    std::function<bool()> headBytePause{};
    // When set, the body goes in pieces of at most `bodyPieceBytes` with this called after each
    // one with its size; false from it abandons the answer.
    std::function<bool(std::size_t)> afterBodyPiece{};
    std::size_t bodyPieceBytes = 0;
};

enum class WriteOutcome {
    Complete,
    LimitReached,
    Failed,
};

WriteOutcome writeResponse(Stream& stream, Response const& response, WriteOptions const& options);

}  // namespace korvi::testbed
