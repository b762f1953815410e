#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "network/http/http_version.h"
#include "runtime/util/text.h"

namespace korvi::network::http {

// Header names and values view into the response's raw head; equal names
// (ignoring case) are all kept, in arrival order.
using HttpResponseHeaderMap = std::multimap<std::string_view, std::string_view, util::equalsIgnoreCase>;

// One response as the parser fills it; the body goes to the onBodyData hook.
class HttpResponse {
public:
    HttpResponse() = default;
    HttpResponse(HttpResponse const& other);
    HttpResponse(HttpResponse&& other) noexcept;
    HttpResponse& operator=(HttpResponse const& other);
    HttpResponse& operator=(HttpResponse&& other) noexcept;
    virtual ~HttpResponse() = default;

    // Called before a retry or a followed redirect refills the response.
    virtual void reset();
    // 0 to go on; any other value stops the body and becomes the parse result.
    virtual int onBodyData(std::string_view data);
    // 0 accepts the head; any other value ends the parse with it.
    virtual int onHeaders(HttpResponseHeaderMap const& headers);
    // Whether the body is kept in memory, which bounds its size.
    virtual bool collectsBody() const { return false; }

    uint16_t statusCode() const { return m_statusCode; }
    HttpResponseVersion version() const { return m_version; }
    std::string_view reason() const { return m_reason; }
    std::string const& rawHead() const { return m_rawHead; }
    HttpResponseHeaderMap const& headers() const { return m_headers; }
    std::optional<std::string_view> header(std::string_view name) const;

    // Filled by the parser: the head text first, then the views into it.
    void setRawHead(std::string head);
    void setStatusLine(HttpResponseVersion version, uint16_t statusCode, std::string_view reason);
    void addHeader(std::string_view name, std::string_view value);

private:
    void rebaseFrom(HttpResponse const& other, char const* oldBase);

    uint16_t m_statusCode = 0;
    HttpResponseVersion m_version{0, 0};
    std::string m_rawHead;
    std::string_view m_reason;
    HttpResponseHeaderMap m_headers;
};

// Appends the body to a caller-owned stream.
class HttpStreamResponse : public HttpResponse {
public:
    explicit HttpStreamResponse(std::ostream* stream) : m_stream(stream) {}

    void reset() override;
    int onBodyData(std::string_view data) override;
    bool collectsBody() const override { return true; }

protected:
    std::ostream* m_stream;
};

// Collects the body as text; after reset it holds only what came afterwards.
class HttpTextResponse : public HttpStreamResponse {
public:
    HttpTextResponse();
    HttpTextResponse(HttpTextResponse const& other);
    HttpTextResponse(HttpTextResponse&& other) noexcept;
    HttpTextResponse& operator=(HttpTextResponse const& other);
    HttpTextResponse& operator=(HttpTextResponse&& other) noexcept;

    void reset() override;
    std::string bodyText() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

}  // namespace korvi::network::http
