#include "web_service/sign_in_gate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace korvi {
namespace {

using namespace std::chrono_literals;

class SignInGateTest : public ::testing::Test {
protected:
    std::chrono::milliseconds m_now{1'000'000};
    SignInGate m_gate{[this] { return m_now; }};
};

TEST_F(SignInGateTest, OneSignInIsOpenAtATime) {
    EXPECT_TRUE(m_gate.tryBegin().granted);
    auto const refused = m_gate.tryBegin();
    EXPECT_FALSE(refused.granted);
    EXPECT_EQ(refused.pauseLeft, 0ms) << "refused for the one open, not for a pause";
    m_gate.finish(true);
    EXPECT_TRUE(m_gate.tryBegin().granted) << "a sign-in with a token leaves no pause";
}

// A time-out and an error answer both end a sign-in without a token.
TEST_F(SignInGateTest, EachFailureInARowPausesLongerAndATokenEndsThePause) {
    std::vector<std::chrono::milliseconds> pauses;
    for (int failure = 0; failure < 6; ++failure) {
        ASSERT_TRUE(m_gate.tryBegin().granted) << failure;
        m_gate.finish(false);
        auto const paused = m_gate.tryBegin();
        ASSERT_FALSE(paused.granted);
        pauses.push_back(paused.pauseLeft);
        m_now += 1ms;
        EXPECT_EQ(m_gate.tryBegin().pauseLeft, paused.pauseLeft - 1ms) << "the pause runs on the clock";
        m_now += paused.pauseLeft - 1ms;
    }
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{2s, 4s, 8s, 16s, 30s, 30s}));

    ASSERT_TRUE(m_gate.tryBegin().granted);
    m_gate.finish(true);
    ASSERT_TRUE(m_gate.tryBegin().granted);
    m_gate.finish(false);
    EXPECT_EQ(m_gate.tryBegin().pauseLeft, 2s) << "the count starts again after a token";
}

// A sender that stops mid sign-in learnt nothing of the service.
TEST_F(SignInGateTest, AnAbandonedSignInLeavesThePauseAsItWas) {
    ASSERT_TRUE(m_gate.tryBegin().granted);
    m_gate.abandon();
    ASSERT_TRUE(m_gate.tryBegin().granted);
    m_gate.finish(false);
    m_now += 2s;
    ASSERT_TRUE(m_gate.tryBegin().granted);
    m_gate.abandon();
    EXPECT_TRUE(m_gate.tryBegin().granted) << "no pause after the first failure's";
    m_gate.finish(false);
    EXPECT_EQ(m_gate.tryBegin().pauseLeft, 4s) << "the second failure in a row";
}

TEST_F(SignInGateTest, EveryListenerHearsEachEndUntilItLeaves) {
    int first = 0;
    int second = 0;
    auto const firstId = m_gate.subscribe([&] { ++first; });
    m_gate.subscribe([&] { ++second; });
    ASSERT_TRUE(m_gate.tryBegin().granted);
    m_gate.finish(true);
    m_gate.unsubscribe(firstId);
    ASSERT_TRUE(m_gate.tryBegin().granted);
    m_gate.finish(false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

// Two threads signing in as fast as they can, as the engine's and its host's: the
// one that is refused waits for the listener's news, never for a time.
TEST(SignInGateThreads, TwoThreadsNeverHoldTheTurnAtOnce) {
    SignInGate gate([] { return 0ms; });
    std::mutex mutex;
    std::condition_variable freed;
    std::uint64_t ends = 0;
    gate.subscribe([&] {
        std::lock_guard lock(mutex);
        ++ends;
        freed.notify_all();
    });
    std::atomic<int> open{0};
    std::atomic<int> overlaps{0};
    auto const side = [&] {
        for (int signIn = 0; signIn < 2000;) {
            std::unique_lock lock(mutex);
            auto const seen = ends;
            lock.unlock();
            if (!gate.tryBegin().granted) {
                lock.lock();
                freed.wait(lock, [&] { return ends != seen; });
                continue;
            }
            if (open.fetch_add(1) != 0)
                ++overlaps;
            open.fetch_sub(1);
            gate.finish(true);
            ++signIn;
        }
    };
    std::thread engine(side);
    std::thread host(side);
    engine.join();
    host.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(ends, 4000u);
}

// Unsubscribing from one thread while another ends sign-ins: once unsubscribe has
// returned, the listener's state may go.
TEST(SignInGateThreads, AListenerIsNotCalledOnceUnsubscribed) {
    SignInGate gate([] { return 0ms; });
    std::atomic<bool> stop{false};
    std::thread ender([&] {
        while (!stop.load()) {
            if (gate.tryBegin().granted)
                gate.finish(true);
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto alive = std::make_unique<std::atomic<int>>(0);
        auto const id = gate.subscribe([counter = alive.get()] { counter->fetch_add(1); });
        gate.unsubscribe(id);
        alive.reset();
    }
    stop = true;
    ender.join();
}

}  // namespace
}  // namespace korvi
