// The engine facade started on a machine with no routed interface: the whole test
// program runs inside a network namespace that has only loopback, with the real
// network detector and the stand-in started inside it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "api/engine_impl.h"
#include "api/tests/engine_test_support.h"
#include "detection/tests/network_namespace.h"
#include "process/tests/offline_stand_in.h"
#include "runtime/event_loop/tests/loop_test_support.h"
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
    auto started = process::test::startOfflineStandIn(space->name());
    ASSERT_TRUE(started) << started.error();

    korvi::test::CurrentLoop loop;
    database::testing::TempDirectory directory;
    RecordingDelegate host;
    auto const depthBefore = event_loop::currentDelegateStack().size();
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
    EXPECT_EQ(event_loop::currentDelegateStack().size(), depthBefore);
    engine.reset();
}

}  // namespace
}  // namespace korvi::api::test
