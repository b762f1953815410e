#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "network/http/byte_source.h"
#include "network/http/error.h"
#include "network/http/http_version.h"
#include "runtime/util/url.h"

namespace korvi::network::http {

using util::Url;

enum class HttpRequestMethod : int32_t {
    Get = 0,
    Head = 1,
    Post = 2,
    Put = 3,
    Delete = 4,
    Connect = 5,
    Options = 6,
    Trace = 7,
    Patch = 8,
};

// The name printed in the request line; "Unknown" for an index outside the table.
std::string_view methodName(HttpRequestMethod method);

// Ordered byte-wise, so "Host" and "host" are two different headers.
using HttpRequestHeaderMap = std::map<std::string, std::string>;

// A request head; as a byte source it serves the head text, built on the first read.
class HttpRequest : public ByteSource {
public:
    HttpRequest(HttpRequestMethod method, Url const& url);
    HttpRequest(HttpRequest&& other) noexcept;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    ~HttpRequest() override = default;

    HttpRequestMethod method() const { return m_method; }
    Url const& url() const { return m_url; }
    HttpRequestHeaderMap const& headers() const { return m_headers; }

    void setHeader(std::string const& name, std::string const& value);
    std::optional<std::string> header(std::string const& name) const;

    void setVersion(uint32_t minor, uint32_t major);
    HttpVersion version() const { return m_version; }
    bool versionAtLeast(uint32_t minor, uint32_t major) const;

    std::string serializeHead() const;
    // Headers come from callers' data: a CR or LF would let it inject lines into the head.
    std::optional<Error> checkHeaders() const;

    size_t read(char* buffer, size_t n) override;
    void seekRelative(int64_t offset) override;
    void rewind() override;

private:
    HttpRequestMethod m_method;
    Url m_url;
    HttpRequestHeaderMap m_headers;
    std::optional<std::string> m_head;
    size_t m_headPosition = 0;
    HttpVersion m_version;
};

// The Host header value of a URL: the port only when it is not the scheme's
// default, an IPv6 literal in brackets.
std::string hostHeaderValue(Url const& url);

}  // namespace korvi::network::http
