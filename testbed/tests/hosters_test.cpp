// The pools' hosters: records whose type and country follow the identifier, with
// the hoster's page and logo served by the stand-in itself.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "testbed_test.h"
#include "web_service/pool_catalogue.h"

namespace korvi::testbed::test {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

TEST(PoolRecordTest, TypesCountriesAndHostersVaryWithThePool) {
    std::string const origin = "https://127.0.0.1:18443";
    std::set<std::string> types;
    std::set<std::string> countries;
    for (std::uint32_t id = 1; id <= 5; ++id) {
        auto const record = poolRecord(id, origin);
        types.insert(record.at("Type").get<std::string>());
        countries.insert(record.at("LocationCountryIso3166").get<std::string>());
        EXPECT_EQ(record.at("LogoURI"), origin + "/hosters/" + std::to_string(id) + "/logo.png");
    }
    EXPECT_EQ(types, (std::set<std::string>{"os", "ps", "cs", "ios", "ips"}));
    EXPECT_EQ(countries.size(), 5U);
    EXPECT_EQ(poolRecord(1, origin).at("SponsorURL"), origin + "/hosters/1/");
    // One hoster page that is no web address, for the clients that must not open it.
    EXPECT_EQ(poolRecord(3, origin).at("SponsorURL"), "file:///hosters/3/");
}

using HostersTest = TestbedTest;

TEST_F(HostersTest, TheHttpsListenerServesEachHostersLogoAndPage) {
    auto https = secure();
    ASSERT_TRUE(https);
    auto const logo = https->request("GET", "/hosters/2/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->status, 200);
    EXPECT_EQ(logo->header("Content-Type"), "image/png");
    EXPECT_TRUE(logo->body.starts_with(kPngSignature));
    auto const page = https->request("GET", "/hosters/2/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Hoster 2"), std::string::npos);
    for (char const* wrong : {"/hosters/x/logo.png", "/hosters/2/other.png", "/hosters/2"}) {
        auto const missing = https->request("GET", wrong);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << wrong;
    }
}

}  // namespace
}  // namespace korvi::testbed::test
