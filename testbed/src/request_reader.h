// Reads HTTP/1.1 requests one after another from a connection's stream.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "http_types.h"

namespace korvi::testbed {

class Stream;

enum class ReadFailure {
    Closed,        // the client went away (or closed between requests)
    HeadTooLarge,  // answer 431
    Malformed,     // answer 400
    BodyTooLarge,  // answer 413
};

inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 256 * 1024 * 1024;

class RequestReader {
public:
    explicit RequestReader(Stream& stream) : m_stream(stream) {}

    // The next request, body decoded. Answers "Expect: 100-continue" itself.
    std::expected<Request, ReadFailure> next();

private:
    bool fill();  // reads more bytes into the buffer; false at end of stream
    std::expected<std::size_t, ReadFailure> headEnd();
    std::expected<std::string, ReadFailure> readLine(std::size_t limit);
    std::expected<void, ReadFailure> readBody(Request& request);
    std::expected<void, ReadFailure> readExactly(std::size_t size, std::string& out);
    std::expected<void, ReadFailure> readChunked(std::string& out);

    Stream& m_stream;
    std::string m_buffer;
    std::size_t m_offset = 0;  // start of unread bytes in m_buffer
};

// Parses a request head (request line and headers, blank line included); exposed for tests.
std::expected<Request, ReadFailure> parseHead(std::string head);

}  // namespace korvi::testbed
