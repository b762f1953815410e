#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "network/http/connection_pool.h"
#include "network/http/ip_address.h"
#include "network/http/request_options.h"
#include "runtime/async/async_context.h"
#include "runtime/util/build_settings.h"
#include "runtime/util/url.h"

namespace korvi::web_service {

using network::http::HttpConnectionPool;
using network::http::HttpRequestOptions;
using network::http::IpFamily;
using utils::Url;
using utils::event_loop::AsyncContext;

// The service's base address for a family: "https://" + host + "/ruvaV2", with the
// general host for 0, the IPv4 host for 2 and the IPv6 host for any other value.
std::string baseUrl(IpFamily family, utils::EndpointHosts const& hosts);

// The transport-facing side of the web service: addresses, pools and request
// options of every call; it sends nothing itself. Engine thread only.
class WebServiceClient : public AsyncContext {
public:
    // An override replaces the base address of every family.
    WebServiceClient(AsyncContext* parent, std::optional<std::string> overrideBaseUrl, std::uint64_t timeoutMs);

    // New, empty pools replace the old ones; requests holding an old pool keep it
    // until they end, and new requests never reuse its connections.
    void createConnectionPools();

    // The base address, "/" and the name as they stand, parsed; the parser's text on failure.
    [[nodiscard]] std::expected<Url, std::string> operationUrl(IpFamily family, std::string_view name) const;
    std::shared_ptr<HttpConnectionPool> connectionPool(IpFamily family) const;
    HttpRequestOptions requestOptions(IpFamily family, HttpConnectionPool* pool) const;

    std::uint64_t timeoutMs() const { return m_timeoutMs; }

private:
    std::optional<std::string> m_overrideBaseUrl;
    std::uint64_t m_timeoutMs;
    std::shared_ptr<HttpConnectionPool> m_poolAny;
    std::shared_ptr<HttpConnectionPool> m_poolIpv4;
    std::shared_ptr<HttpConnectionPool> m_poolIpv6;
};

}  // namespace korvi::web_service
