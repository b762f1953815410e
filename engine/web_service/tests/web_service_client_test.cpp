#include "web_service/web_service_client.h"

#include <gtest/gtest.h>

#include "network/http/http_client.h"
#include "runtime/json/value.h"
#include "web_service/payload_envelope.h"
#include "web_service/tests/stand_in.h"

namespace korvi::web_service {
namespace {

using network::http::HttpClient;

IpFamily family(int value) {
    return static_cast<IpFamily>(value);
}

TEST(WebServiceBaseUrl, EachFamilyHasItsHost) {
    util::EndpointHosts const hosts{"ws.example.test", "ws4.example.test:8443", "ws6.example.test", "check.test"};
    EXPECT_EQ(baseUrl(IpFamily::Unspecified, hosts), "https://ws.example.test/ruvaV2");
    EXPECT_EQ(baseUrl(IpFamily::Ipv4, hosts), "https://ws4.example.test:8443/ruvaV2");
    EXPECT_EQ(baseUrl(IpFamily::Ipv6, hosts), "https://ws6.example.test/ruvaV2");
    EXPECT_EQ(baseUrl(family(7), hosts), "https://ws6.example.test/ruvaV2");
}

TEST(WebServiceClient, OperationUrlsFollowTheFamilyOrTheOverride) {
    WebServiceClient client(nullptr, std::nullopt, 10000);
    auto const& hosts = util::endpointHosts();
    EXPECT_EQ(client.operationUrl(IpFamily::Unspecified, "hello")->text(),
              "https://" + hosts.webService + "/ruvaV2/hello");
    EXPECT_EQ(client.operationUrl(IpFamily::Ipv4, "netInfo")->text(),
              "https://" + hosts.webServiceIpv4 + "/ruvaV2/netInfo");
    EXPECT_EQ(client.operationUrl(family(3), "getServers")->text(),
              "https://" + hosts.webServiceIpv6 + "/ruvaV2/getServers");
    EXPECT_EQ(client.operationUrl(IpFamily::Unspecified, "")->text(), "https://" + hosts.webService + "/ruvaV2/");

    WebServiceClient overridden(nullptr, "https://127.0.0.1:9/base", 10000);
    for (int value : {0, 2, 10, 3})
        EXPECT_EQ(overridden.operationUrl(family(value), "hello")->text(), "https://127.0.0.1:9/base/hello");

    WebServiceClient broken(nullptr, "no url", 10000);
    EXPECT_FALSE(broken.operationUrl(IpFamily::Unspecified, "hello"));
}

TEST(WebServiceClient, PoolsPerFamilyAreRenewedNotShared) {
    WebServiceClient client(nullptr, std::nullopt, 10000);
    auto const any = client.connectionPool(IpFamily::Unspecified);
    auto const ipv4 = client.connectionPool(IpFamily::Ipv4);
    auto const ipv6 = client.connectionPool(IpFamily::Ipv6);
    EXPECT_NE(any, ipv4);
    EXPECT_NE(any, ipv6);
    EXPECT_NE(ipv4, ipv6);
    EXPECT_EQ(client.connectionPool(family(7)), any);

    client.createConnectionPools();
    EXPECT_NE(client.connectionPool(IpFamily::Unspecified), any);
    EXPECT_NE(client.connectionPool(IpFamily::Ipv4), ipv4);
    EXPECT_NE(client.connectionPool(IpFamily::Ipv6), ipv6);
}

TEST(WebServiceClient, RequestOptionsCarryFamilyPoolTimeoutsRetryAndContentType) {
    WebServiceClient client(nullptr, std::nullopt, 10000);
    auto const pool = client.connectionPool(IpFamily::Ipv4);
    auto const options = client.requestOptions(IpFamily::Ipv4, pool.get());
    HttpRequestOptions const defaults;
    EXPECT_EQ(options.ipFamily, IpFamily::Ipv4);
    EXPECT_EQ(options.pool, pool.get());
    EXPECT_EQ(options.connectTimeout, std::chrono::milliseconds(10000));
    EXPECT_EQ(options.resolveTimeout, std::chrono::milliseconds(10000));
    EXPECT_EQ(options.maxRetries, 1);
    EXPECT_EQ(options.headers, (std::map<std::string, std::string>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(options.readBufferSize, defaults.readBufferSize);
    EXPECT_EQ(options.writeBufferSize, defaults.writeBufferSize);
    EXPECT_EQ(options.version, defaults.version);
}

using WebServiceClientStandIn = test::StandInTest;

// The stand-in has its own envelope code: it must open what the engine closes and the
// engine must open what it answers.
TEST_F(WebServiceClientStandIn, EnvelopeTravelsBothWays) {
    WebServiceClient client(&m_root, bed().url(testbed::kHttps, "/ruvaV2"), 10000);
    auto const url = client.operationUrl(IpFamily::Unspecified, "authentication");
    ASSERT_TRUE(url) << url.error();
    std::string const request = R"({"appPlatform":"desktop","userIdentity":"ann"})";
    auto const body = PayloadEnvelope::encode(request);
    ASSERT_TRUE(body) << body.error();
    auto const pool = client.connectionPool(IpFamily::Unspecified);
    auto const answer =
        m_loop.run(HttpClient::post(*url, *body, client.requestOptions(IpFamily::Unspecified, pool.get()), &m_root));
    ASSERT_TRUE(answer && *answer) << (*answer).error().message;
    ASSERT_EQ((*answer)->statusCode(), 200);

    auto const seen = bed().requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].deciphered, request);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");

    auto const opened = PayloadEnvelope::decode((*answer)->bodyText());
    ASSERT_TRUE(opened) << opened.error();
    auto const document = json::parseStrict(*opened);
    EXPECT_EQ(document.at("RemainingTime"), 3600);
    auto const tokens = bed().webServiceTokens();
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(document.at("Token"), tokens.back());
}

}  // namespace
}  // namespace korvi::web_service
