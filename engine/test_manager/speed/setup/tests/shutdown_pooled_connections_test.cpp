#include "test_manager/speed/setup/shutdown_pooled_connections.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "network/http/tests/fd_connection.h"
#include "runtime/async/sleep_context.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/event_loop/timer.h"

namespace korvi::speed {
namespace {

using namespace std::chrono_literals;
using async::AsyncContext;
using async::ResumeReason;
using async::Task;
using network::http::test::FdConnection;
using network::http::test::SocketPair;

// A pool whose connections are socketpair ends; the test plays the servers.
struct PoolHarness {
    // Adds a pooled connection to a server of its own and gives the server's end.
    SocketPair& addServer() {
        auto& pair = *servers.emplace_back(std::make_unique<SocketPair>());
        auto url = util::Url::parse("http://server" + std::to_string(servers.size()) + ".test/");
        auto lease = pool.insert(*url, network::http::IpFamily::Unspecified);
        lease->setConnection(std::make_shared<FdConnection>(pair.client));
        return pair;
    }

    korvi::test::CurrentLoop loop;
    network::http::HttpConnectionPool pool;
    std::vector<std::unique_ptr<SocketPair>> servers;
    AsyncContext root;
};

// What the server's end reads now: 0 once the client shut its sending side.
long serverRead(SocketPair const& pair) {
    char buffer[64];
    return static_cast<long>(::recv(pair.peer, buffer, sizeof buffer, MSG_DONTWAIT));
}

Task<ResumeReason> sleepUnder(AsyncContext* context) {
    async::SleepContext sleep(std::chrono::minutes(1), context);
    auto reason = co_await sleep;
    co_return reason.value_or(ResumeReason::Finished);
}

TEST(ShutdownPooledConnections, AnEmptyPoolFinishesAtOnce) {
    PoolHarness h;
    auto pass = shutdownPooledConnections(&h.pool, 2, &h.root);
    ASSERT_TRUE(pass.isReady());
    EXPECT_EQ(h.loop.run(std::move(pass)), ResumeReason::Finished);
}

TEST(ShutdownPooledConnections, DrainsEveryConnectionUntilItsServerEndsTheStream) {
    for (std::uint32_t direction : {1U, 2U}) {
        SCOPED_TRACE(direction);
        PoolHarness h;
        auto& first = h.addServer();
        auto& second = h.addServer();
        // Unread answer bytes are read and dropped on the way.
        first.send(std::string(10000, 'x'));
        first.closePeer();
        auto pass = shutdownPooledConnections(&h.pool, direction, &h.root);
        // The second server ends its stream only once it has seen the client's
        // shutdown; it looks again until then, as the pass may come later than
        // the first look on a busy machine.
        bool sawShutdown = false;
        std::shared_ptr<Timer> closer;
        closer = Timer::singleShot(0ms, [&second, &sawShutdown, &closer] {
            if (second.peer < 0)
                return;
            if (serverRead(second) != 0) {
                closer->start(1ms);
                return;
            }
            sawShutdown = true;
            second.closePeer();
        });
        EXPECT_EQ(h.loop.run(std::move(pass)), ResumeReason::Finished);
        if (second.peer >= 0)
            sawShutdown = serverRead(second) == 0;
        EXPECT_TRUE(sawShutdown);
        // With its reading side still open the client waits for the server's end;
        // a client that shut both sides reads its own end at once.
        if (direction == 1) {
            EXPECT_EQ(second.peer, -1);
        }
    }
}

TEST(ShutdownPooledConnections, AServerThatNeverEndsItsStreamCostsTheBoundAndCancelsTheContext) {
    PoolHarness h;
    h.addServer().closePeer();
    auto& silent = h.addServer();
    auto& never = h.addServer();
    auto other = sleepUnder(&h.root);
    // The sending side only, as an upload does: a shut reading side would read as ended.
    auto pass = shutdownPooledConnections(&h.pool, 1, &h.root, 20ms);
    EXPECT_EQ(h.loop.run(std::move(pass)), ResumeReason::Cancelled);
    // Everything else waiting under the context ends as well.
    EXPECT_EQ(h.loop.run(std::move(other)), ResumeReason::Cancelled);
    // The pass stopped at the silent server; the one after it was never shut down.
    EXPECT_EQ(serverRead(silent), 0);
    EXPECT_LT(serverRead(never), 0);
}

TEST(ShutdownPooledConnections, CancellingTheContextEndsThePassAtOnce) {
    PoolHarness h;
    h.addServer();
    auto pass = shutdownPooledConnections(&h.pool, 1, &h.root);
    EXPECT_FALSE(pass.isReady());
    h.root.resume(ResumeReason::Cancelled);
    EXPECT_EQ(h.loop.run(std::move(pass)), ResumeReason::Cancelled);
}

}  // namespace
}  // namespace korvi::speed
