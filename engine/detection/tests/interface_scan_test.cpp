#include "detection/interface_scan.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "detection/log.h"
#include "detection/tests/network_namespace.h"
#include "runtime/util/tests/log_lines.h"

namespace korvi::detection {
namespace {

using test::NetworkNamespace;

IpAddress address(char const* text) {
    auto parsed = IpAddress::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(IpAddress{});
}

// The machine under test in one namespace, and the outside world in a second one,
// where the route check's resolvers live: reaching them needs a default route.
class InterfaceScanTest : public testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        m_machine = NetworkNamespace::make(whyNot);
        if (m_machine)
            m_outside = NetworkNamespace::make(whyNot);
        if (!m_machine || !m_outside)
            GTEST_SKIP() << whyNot;
        ASSERT_TRUE(m_outside->ip("address add 198.18.0.53/32 dev lo"));
        ASSERT_TRUE(m_outside->ip("address add 2001:db8:ff::53/128 dev lo"));
    }

    // A veth link from the machine to the outside: the machine's end gets the given
    // name, the outside end the link's gateway addresses 10.<n>.0.1 and 2001:db8:<n>::1.
    void link(std::string const& name, int n) {
        ASSERT_TRUE(
            m_machine->ip(fmt::format("link add {} type veth peer name {}-o netns {}", name, name, m_outside->name())));
        // No link-local addresses: each address a case has is one it gave.
        ASSERT_TRUE(m_machine->ip(fmt::format("link set {} addrgenmode none", name)));
        ASSERT_TRUE(m_outside->ip(fmt::format("link set {}-o addrgenmode none", name)));
        ASSERT_TRUE(m_outside->ip(fmt::format("address add 10.{}.0.1/24 dev {}-o", n, name)));
        ASSERT_TRUE(m_outside->ip(fmt::format("address add 2001:db8:{}::1/64 dev {}-o nodad", n, name)));
        ASSERT_TRUE(m_outside->ip(fmt::format("link set {}-o up", name)));
        ASSERT_TRUE(m_machine->ip(fmt::format("link set {} up", name)));
    }

    ScanResult scan() {
        ScanResult result;
        m_machine->run([&] {
            ScanState state(m_resolvers);
            result = scanInterfaces(state);
            m_entries = listInterfaces();
        });
        return result;
    }

    // The namespace's interface list as the last scan saw it, in the system's order.
    std::vector<InterfaceEntry> m_entries;
    std::optional<NetworkNamespace> m_machine;
    std::optional<NetworkNamespace> m_outside;
    RouteResolvers m_resolvers{address("198.18.0.53"), address("2001:db8:ff::53")};
};

TEST_F(InterfaceScanTest, OnlyLoopbackGivesNoInterface) {
    auto const result = scan();
    EXPECT_FALSE(result.snapshot);
    EXPECT_FALSE(result.families.allInterfaces);
    EXPECT_FALSE(result.families.defaultInterface);
}

// One wired link, its IPv4 addresses and its default route.
TEST_F(InterfaceScanTest, TheRoutedAddressOfAnInterfaceAndItsGateway) {
    struct Case {
        char const* what;
        std::vector<char const*> addresses;
        char const* route;
        char const* address;
        bool isDefaultRoute;
        char const* gateway;
    };
    Case const cases[] = {
        {"only the second address is routed",
         {"10.1.0.2/24", "10.1.0.3/24"},
         "default via 10.1.0.1 src 10.1.0.3",
         "10.1.0.3",
         true,
         "10.1.0.1"},
        {"the first address is routed",
         {"10.1.0.2/24", "10.1.0.3/24"},
         "default via 10.1.0.1",
         "10.1.0.2",
         true,
         "10.1.0.1"},
        {"a default route without a gateway", {"10.1.0.2/24"}, "default dev kd-a", "10.1.0.2", true, "0.0.0.0"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        m_machine->ip("link del kd-a");
        link("kd-a", 1);
        for (auto const* added : c.addresses)
            ASSERT_TRUE(m_machine->ip(fmt::format("address add {} dev kd-a", added)));
        ASSERT_TRUE(m_machine->ip(fmt::format("route add {}", c.route)));

        auto const result = scan();
        ASSERT_TRUE(result.snapshot);
        auto const& snapshot = *result.snapshot;
        EXPECT_EQ(snapshot.name, "kd-a");
        EXPECT_EQ(snapshot.linkType, NetworkLinkType::Ethernet);
        EXPECT_FALSE(snapshot.wifi);
        EXPECT_EQ(snapshot.duplex, DuplexMode::Full);  // what a veth reports
        EXPECT_GT(snapshot.downLinkSpeed, 0u);
        EXPECT_EQ(snapshot.downLinkSpeed, snapshot.upLinkSpeed);
        // The test's namespace has no device of its own for udev to find.
        EXPECT_EQ(snapshot.controllerName, "kd-a");
        EXPECT_NE(snapshot.mac, (std::array<std::uint8_t, 6>{}));
        ASSERT_TRUE(snapshot.ipv4);
        EXPECT_EQ(snapshot.ipv4->address, address(c.address));
        EXPECT_EQ(snapshot.ipv4->isDefaultRoute, c.isDefaultRoute);
        EXPECT_EQ(snapshot.ipv4->gateway, address(c.gateway));
        EXPECT_FALSE(snapshot.ipv6);
        EXPECT_EQ(result.families.allInterfaces, IpFamily::Ipv4);
        EXPECT_EQ(result.families.defaultInterface, IpFamily::Ipv4);
    }
}

TEST_F(InterfaceScanTest, IpFamiliesRoutedOverDifferentInterfaces) {
    link("kd-a", 1);
    link("kd-b", 2);
    ASSERT_TRUE(m_machine->ip("address add 10.1.0.2/24 dev kd-a"));
    // Two IPv6 addresses on the IPv4 interface, neither routed: the last one stays.
    ASSERT_TRUE(m_machine->ip("address add 2001:db8:1::2/64 dev kd-a nodad"));
    ASSERT_TRUE(m_machine->ip("address add 2001:db8:1::3/64 dev kd-a nodad"));
    ASSERT_TRUE(m_machine->ip("address add 2001:db8:2::2/64 dev kd-b nodad"));
    ASSERT_TRUE(m_machine->ip("route add default via 10.1.0.1"));
    ASSERT_TRUE(m_machine->ip("-6 route add default via 2001:db8:2::1 dev kd-b"));

    auto const result = scan();
    ASSERT_TRUE(result.snapshot);
    // The system lists IPv4 addresses before IPv6 ones: the IPv4 interface comes first.
    EXPECT_EQ(result.snapshot->name, "kd-a");
    ASSERT_TRUE(result.snapshot->ipv4);
    EXPECT_TRUE(result.snapshot->ipv4->isDefaultRoute);
    EXPECT_EQ(result.snapshot->ipv4->gateway, address("10.1.0.1"));
    ASSERT_TRUE(result.snapshot->ipv6);
    std::vector<IpAddress> listed;
    for (auto const& entry : m_entries)
        if (entry.name == "kd-a" && entry.address.isV6)
            listed.push_back(entry.address);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(result.snapshot->ipv6->address, listed.back());
    EXPECT_FALSE(result.snapshot->ipv6->isDefaultRoute);
    EXPECT_EQ(result.snapshot->ipv6->gateway, address("::"));
    EXPECT_EQ(result.families.allInterfaces, IpFamily::Unspecified);
    EXPECT_EQ(result.families.defaultInterface, IpFamily::Ipv4);
}

TEST_F(InterfaceScanTest, BothFamiliesOverOneInterface) {
    link("kd-a", 1);
    ASSERT_TRUE(m_machine->ip("address add 10.1.0.2/24 dev kd-a"));
    ASSERT_TRUE(m_machine->ip("address add 2001:db8:1::2/64 dev kd-a nodad"));
    ASSERT_TRUE(m_machine->ip("route add default via 10.1.0.1"));
    ASSERT_TRUE(m_machine->ip("-6 route add default via 2001:db8:1::1"));

    auto const result = scan();
    ASSERT_TRUE(result.snapshot);
    ASSERT_TRUE(result.snapshot->ipv6);
    EXPECT_TRUE(result.snapshot->ipv6->isDefaultRoute);
    EXPECT_EQ(result.snapshot->ipv6->gateway, address("2001:db8:1::1"));
    EXPECT_EQ(result.families.allInterfaces, IpFamily::Unspecified);
    EXPECT_EQ(result.families.defaultInterface, IpFamily::Unspecified);
}

// A veth, bridge or tunnel has no controller: the scan names the interface itself and
// says so once, at debug level, however often it runs.
TEST_F(InterfaceScanTest, AnInterfaceWithoutControllerIsToldOnceAtDebugLevel) {
    link("kd-a", 1);
    ASSERT_TRUE(m_machine->ip("address add 10.1.0.2/24 dev kd-a"));
    ASSERT_TRUE(m_machine->ip("route add default via 10.1.0.1"));
    korvi::test::LogLines log(networkLogger());
    std::vector<ScanResult> results;
    bool const ownSysfs = m_machine->runWithOwnSysfs([&] {
        ScanState state(m_resolvers);
        for (int scan = 0; scan < 3; ++scan)
            results.push_back(scanInterfaces(state));
    });
    if (!ownSysfs)
        GTEST_SKIP() << "cannot mount the namespace's own /sys";
    for (auto const& result : results) {
        ASSERT_TRUE(result.snapshot);
        EXPECT_EQ(result.snapshot->controllerName, "kd-a");
    }
    auto const lines = log.leveledLines();
    EXPECT_EQ(std::ranges::count(lines, "debug: No modalias found for interface: kd-a"), 1)
        << testing::PrintToString(lines);
    for (auto const& line : lines)
        EXPECT_FALSE(line.starts_with("error: ") || line.starts_with("warning: ")) << line;
}

// The worker hands its results over from its own thread and stops when asked,
// without waiting out the second between scans.
TEST_F(InterfaceScanTest, TheWorkerScansUntilStopped) {
    std::mutex mutex;
    std::condition_variable delivered;
    std::vector<ScanResult> results;
    m_machine->run([&] {
        ScanWorker worker(m_resolvers, [&](ScanResult result) {
            std::lock_guard lock(mutex);
            results.push_back(std::move(result));
            delivered.notify_all();
        });
        std::unique_lock lock(mutex);
        delivered.wait(lock, [&] { return !results.empty(); });
        lock.unlock();
        worker.stop();
    });
    std::lock_guard lock(mutex);
    ASSERT_FALSE(results.empty());
    EXPECT_FALSE(results.front().snapshot);
}

}  // namespace
}  // namespace korvi::detection
