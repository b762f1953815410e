#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "network/http/http_version.h"
#include "network/http/ip_address.h"

namespace korvi::network::http {

class HttpConnectionPool;

// Progress of a connection, as the request options' socket callback hears it.
enum class SocketEvent : int32_t {
    ResolveStarts = 0,
    ConnectStarts = 1,
    Connected = 2,
    FirstWriteDone = 3,
    FirstReadDone = 4,
};

// The client's process-wide defaults; nothing changes them at run time.
struct HttpClientDefaults {
    static constexpr HttpVersion version{1, 1};
    static constexpr uint16_t httpsPort = 443;
    static constexpr uint16_t httpPort = 80;
    static constexpr uint16_t maxRedirects = 10;
    static constexpr std::chrono::milliseconds connectTimeout{15000};
    static constexpr std::chrono::milliseconds resolveTimeout{15000};
    static constexpr std::chrono::milliseconds socketYieldInterval{10};
    static constexpr uint32_t readBufferSize = 4096;
    static constexpr uint32_t writeBufferSize = 4096;
    static constexpr uint16_t maxRetries = 0;
    // Far above the largest web-service answer, far below what would hurt.
    static constexpr uint64_t maxBodySize = 16 * 1024 * 1024;
};

// How one request is carried; the client fills host, address and port while it sends.
struct HttpRequestOptions {
    // Takes the constructing thread's default pool.
    HttpRequestOptions();

    std::optional<std::string> host;
    std::optional<IpAddress> address;
    std::optional<uint16_t> port;
    uint32_t readBufferSize = HttpClientDefaults::readBufferSize;
    uint32_t writeBufferSize = HttpClientDefaults::writeBufferSize;
    HttpConnectionPool* pool;
    IpFamily ipFamily = IpFamily::Unspecified;
    std::function<void(SocketEvent)> socketCallback = [](SocketEvent) {};
    std::chrono::milliseconds connectTimeout = HttpClientDefaults::connectTimeout;
    // Bounds the name resolution and also every wait for socket progress once
    // connected: no byte moved for this long fails the request as a time-out,
    // so a stalled server cannot hang it. The response head must arrive whole
    // within it too, so a server dribbling its head cannot hold the request.
    std::chrono::milliseconds resolveTimeout = HttpClientDefaults::resolveTimeout;
    uint16_t maxRetries = HttpClientDefaults::maxRetries;
    std::map<std::string, std::string> headers;
    HttpVersion version = HttpClientDefaults::version;
    // Bounds a body collected in memory (getText, post, redirects, any stream
    // response): a larger one fails as a parsing error. A body that goes to
    // a streaming hook has no bound.
    uint64_t maxBodySize = HttpClientDefaults::maxBodySize;
};

}  // namespace korvi::network::http
