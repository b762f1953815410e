#include "test_manager/speed/statistics/tcp_stats_request.h"

#include <utility>

#include "network/http/connection_pool.h"
#include "network/http/http_client.h"
#include "test_manager/speed/statistics/log.h"

namespace korvi::speed::statistics {
namespace {

using network::http::IpFamily;

constexpr std::uint16_t kTcpStatsRetries = 5;

IpFamily tcpStatsFamily(std::uint8_t ipVersion) {
    switch (ipVersion) {
    case 4:
        return IpFamily::Ipv4;
    case 6:
        return IpFamily::Ipv6;
    default:
        return IpFamily::Unspecified;
    }
}

}  // namespace

async::Task<std::optional<TcpStats>> TcpStatsRequest(async::AsyncContext* context, util::Url url,
                                                     std::uint8_t serverIpVersion, std::string connectionId) {
    // A pool of its own: the answer must not come over a transfer's kept-alive
    // connection, nor over another server's request.
    network::http::HttpConnectionPool pool;
    network::http::HttpRequestOptions options;
    options.pool = &pool;
    options.maxRetries = kTcpStatsRetries;
    options.ipFamily = tcpStatsFamily(serverIpVersion);
    options.headers.emplace("Korvi-Connection-ID", std::move(connectionId));

    tcpStatsLogger().info("tcp stats to {}", url.text());
    auto response = co_await network::http::HttpClient::getText(url, std::move(options), context);
    if (!response) {
        tcpStatsLogger().error("tcp stats failed: {}", response.error().message);
        co_return std::nullopt;
    }
    // Whatever the status: a server without the resource answers with a body
    // that fails to parse, and that is how it is reported.
    auto body = response->bodyText();
    auto stats = parseTcpStats(body);
    if (!stats) {
        tcpStatsLogger().error("tcp stats deserialization failed: {}", stats.error().message);
        co_return std::nullopt;
    }
    tcpStatsLogger().debug(body);
    co_return std::move(*stats);
}

}  // namespace korvi::speed::statistics
