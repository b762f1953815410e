// The engine facade started on a machine with no routed interface: the whole test
// program runs inside a network namespace that has only loopback, with the real
// network detector and the stand-in started inside it.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "api/engine_impl.h"
#include "api/tests/engine_test_support.h"
#include "detection/tests/network_namespace.h"
#include "network/http/hostname_resolver.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/util/build_settings.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::api::test {
namespace {

using detection::test::NetworkNamespace;

TEST(OfflineEngineStart, TheHostIsToldTheEngineStartedWithNoDefaultRoute) {
    std::string whyNot;
    auto space = NetworkNamespace::make(whyNot);
    if (!space)
        GTEST_SKIP() << whyNot;
    // The main thread stays inside for good, so every thread the engine starts does too.
    ASSERT_TRUE(space->enter());
    auto started = testbed::TestbedProcess::start({.testHostsNamespace = space->name()});
    ASSERT_TRUE(started) << started.error();
    auto& bed = **started;
    bed.trustCa();
    ASSERT_TRUE(network::http::HostnameResolver::instance().setServers("127.0.0.1:" + std::to_string(bed.dnsPort())));
    auto const local = [](int port) { return "127.0.0.1:" + std::to_string(port); };
    setenv("KORVI_WEB_SERVICE_HOST", local(bed.httpsPort()).c_str(), 1);
    setenv("KORVI_WEB_SERVICE_IPV4_HOST", local(bed.ipv4Port()).c_str(), 1);
    setenv("KORVI_WEB_SERVICE_IPV6_HOST", ("[::1]:" + std::to_string(bed.ipv6Port())).c_str(), 1);
    setenv("KORVI_INFRA_CHECK_HOST", local(bed.checkPort()).c_str(), 1);
    // Addresses beyond loopback, which nothing inside the namespace routes to: the
    // route check finds no default route, as on a machine that is offline.
    setenv("KORVI_ROUTE_RESOLVER_IPV4", "198.18.0.53", 1);
    setenv("KORVI_ROUTE_RESOLVER_IPV6", "2001:db8:ff::53", 1);
    setenv("KORVI_PORT_PROBE_IPV4_HOST", "127.0.0.1", 1);
    setenv("KORVI_PORT_PROBE_IPV6_HOST", "::1", 1);
    ASSERT_EQ(utils::endpointHosts().webService, local(bed.httpsPort()));

    korvi::test::CurrentLoop loop;
    database::testing::TempDirectory directory;
    RecordingDelegate host;
    auto const depthBefore = utils::event_loop::currentDelegateStack().size();
    auto engine = EngineAccess::make();
    engine->setUser("ann", "secret");
    engine->setDelegate(&host);
    engine->setPersistentStoragePath(directory.file("engine.db"));

    engine->startEngine("2.3.4", "2.3", loop.loop().delegate());
    ASSERT_TRUE(loop.runUntil([&] { return host.count(EventPosition::KorviEventEngineStart) == 1; }))
        << "the start still waits for network information";
    EXPECT_TRUE(engine->active());
    EXPECT_EQ(EngineAccess::impl(*engine).state.network.type, korvi::NetworkInterfaceType::none);

    engine->stopEngine();
    ASSERT_TRUE(loop.runUntil([&] { return host.count(EventPosition::KorviEventEngineStop) == 1; }));
    EXPECT_EQ(utils::event_loop::currentDelegateStack().size(), depthBefore);
    engine.reset();
}

}  // namespace
}  // namespace korvi::api::test
