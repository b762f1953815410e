#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "network/http/detail/async.h"
#include "network/http/http_response.h"
#include "network/http/socket_wait.h"

namespace korvi::network::http {

// A response head (or a chunk-size or trailer line) longer than this is refused
// instead of growing without limit; a head of exactly this size passes.
inline constexpr size_t kMaxResponseHeadSize = 64 * 1024;

// What the response reading learns besides the parse result.
struct ParseReport {
    // At least one byte of the answer arrived.
    bool bytesReceived = false;
    // Bytes past the end of the answer were read: the connection's stream is
    // out of step and must carry no further request.
    bool bytesLeftOver = false;
    // Set when the answer broke a limit of the parser (a parsing error, not a socket error).
    std::optional<std::string> parsingError;
};

// Where a reader gets its bytes: one read step into the buffer per refill.
struct ReaderSource {
    SocketWaitContext* context;
    SocketStep* readStep;
    std::string* buffer;
    size_t* count;
    ParseReport* report;
    // A body larger than this is refused; none for a body that streams to its hook.
    std::optional<uint64_t> maxBodySize = std::nullopt;
    // Disarmed once the final head has arrived: the head must come whole in
    // time, while a body only has to keep moving.
    std::optional<OwnerTimer>* headDeadline = nullptr;
};

// The parser's reading state; the window is what the last read left unconsumed.
class ResponseReader {
public:
    explicit ResponseReader(ReaderSource source) : m_source(source) {}

    Task<ResumeReason> fill();
    // The same without suspending, while bytes are waiting and no loop turn is
    // due: one read, no allocation. None when the caller must await fill().
    std::optional<ResumeReason> fillNow();
    Task<std::expected<std::string, ResumeReason>> readUntil(std::string delimiter, size_t limit);
    // Passes n bytes to the sink, or drops them without one; while reading a body
    // delimited by the close, fewer when the peer closes first.
    Task<ResumeReason> copyBytes(uint64_t n, HttpResponse* sink);
    Task<ResumeReason> skipBytes(uint64_t n);
    Task<std::expected<uint64_t, ResumeReason>> readChunkSize();
    Task<ResumeReason> readChunkedBody(HttpResponse* sink);
    // A body with neither length nor chunks: everything up to the peer's close.
    // The connection leaves its pool, since nothing can follow such a body.
    Task<ResumeReason> copyUntilClose(HttpResponse* sink);
    // The head of the final answer, interim (1xx) answers read and dropped on the way.
    Task<ResumeReason> readFinalHead(HttpResponse* response);
    Task<ResumeReason> readBody(HttpResponse* response);

    bool hasUnreadBytes() const { return m_windowSize > 0; }

private:
    // Takes what the last read step delivered into the window.
    ResumeReason takeRead();
    ResumeReason fail(std::string message);
    // A broken limit: reported as a parsing error.
    ResumeReason refuse(std::string message);

    ReaderSource m_source;
    char const* m_window = nullptr;
    size_t m_windowSize = 0;
    // Set while reading a body delimited by the close: a read of no bytes then ends it.
    bool m_closeEndsBody = false;
    bool m_peerClosed = false;
};

// Reads one response into `response`: finished, or the reason that ended it
// (error for a malformed answer, logged on "http.parser"). Interim answers
// (1xx but 101) are not the response: it reads on to the final one.
Task<ResumeReason> HttpResponseParser(ReaderSource source, HttpResponse* response);

// Number rules of the parser; the error is "Failed parse int: {}".
std::expected<uint16_t, std::string> parseDecimal16(std::string_view text);
std::expected<uint64_t, std::string> parseDecimal64(std::string_view text);
std::expected<uint64_t, std::string> parseHex64(std::string_view text);

}  // namespace korvi::network::http
