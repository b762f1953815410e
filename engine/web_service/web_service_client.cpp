#include "web_service/web_service_client.h"

#include <chrono>

#include "web_service/log.h"

namespace korvi::web_service {
namespace {

constexpr std::string_view kServicePath = "/ruvaV2";

}  // namespace

std::string baseUrl(IpFamily family, utils::EndpointHosts const& hosts) {
    std::string const* host = &hosts.webServiceIpv6;
    if (family == IpFamily::Unspecified)
        host = &hosts.webService;
    else if (family == IpFamily::Ipv4)
        host = &hosts.webServiceIpv4;
    return "https://" + *host + std::string(kServicePath);
}

WebServiceClient::WebServiceClient(AsyncContext* parent, std::optional<std::string> overrideBaseUrl,
                                   std::uint64_t timeoutMs)
    : AsyncContext(parent), m_overrideBaseUrl(std::move(overrideBaseUrl)), m_timeoutMs(timeoutMs) {
    if (m_overrideBaseUrl)
        webServiceLogger().warn("Using override url {}", *m_overrideBaseUrl);
    createConnectionPools();
}

void WebServiceClient::createConnectionPools() {
    m_poolAny = std::make_shared<HttpConnectionPool>();
    m_poolIpv4 = std::make_shared<HttpConnectionPool>();
    m_poolIpv6 = std::make_shared<HttpConnectionPool>();
}

std::expected<Url, std::string> WebServiceClient::operationUrl(IpFamily family, std::string_view name) const {
    std::string text = m_overrideBaseUrl ? *m_overrideBaseUrl : baseUrl(family, utils::endpointHosts());
    text += '/';
    text += name;
    return Url::parse(std::move(text));
}

std::shared_ptr<HttpConnectionPool> WebServiceClient::connectionPool(IpFamily family) const {
    if (family == IpFamily::Ipv6)
        return m_poolIpv6;
    if (family == IpFamily::Ipv4)
        return m_poolIpv4;
    return m_poolAny;
}

HttpRequestOptions WebServiceClient::requestOptions(IpFamily family, HttpConnectionPool* pool) const {
    HttpRequestOptions options;
    options.ipFamily = family;
    options.pool = pool;
    options.connectTimeout = std::chrono::milliseconds(m_timeoutMs);
    options.resolveTimeout = std::chrono::milliseconds(m_timeoutMs);
    options.maxRetries = 1;
    options.headers = {{"Content-Type", "application/json"}};
    return options;
}

}  // namespace korvi::web_service
