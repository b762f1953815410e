// How a browser's program ends: after close, when it ignores the terminate signal,
// when the handle goes without running, and when the program dies under a run.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>

#include "test_support.h"

namespace pageloom::test {
namespace {

using nlohmann::json;

struct EndCase {
    char const* name;
    json script;
    bool run;
    int terminations;
};

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEndTest, HandleGoesOnlyOnceTheProgramHasExited) {
    FakeBrowserDir fake(GetParam().script);
    RecordingListener listener;
    {
        auto created = create(kFakeBrowser, "http://127.0.0.1/", ImageConfig{64, 48}, listener, plainOptions());
        ASSERT_EQ(created.is_error, 0);
        Browser browser = std::move(created.browser);
        listener.browser = &browser;
        if (GetParam().run) {
            listener.runEntered = true;
            browser.run();
        }
        listener.browser = nullptr;
    }
    EXPECT_EQ(fake.terminations(), GetParam().terminations);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEndTest,
    ::testing::Values(EndCase{"ExitsAfterClose", json::object(), true, 0},
                      EndCase{"IgnoresTerminateTwice", {{"stayAfterClose", true}, {"ignoreTerm", 2}}, true, 3},
                      EndCase{"IgnoresTerminateAlways", {{"stayAfterClose", true}, {"ignoreTerm", 1000}}, true, 3},
                      EndCase{"NeverRun", json::object(), false, 1}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ProgramEndTest, AProgramThatNeitherAnswersTheCloseNorHeedsTerminateEndsTheRunAndIsKilled) {
    FakeBrowserDir fake({{"silent", {"Browser.close"}}, {"stayAfterClose", true}, {"ignoreTerm", 1000}});
    LogCapture logs;
    RecordingListener listener;
    runBrowser(kFakeBrowser, "http://127.0.0.1/", listener, plainOptions());

    EXPECT_TRUE(logs.contains("The browser program did not answer the close within 3000 ms"));
    EXPECT_EQ(fake.terminations(), 3);
    ASSERT_GT(fake.pid(), 0);
    EXPECT_EQ(::kill(fake.pid(), 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ProgramEndTest, MovingIntoAHandleEndsTheProgramItHeld) {
    RecordingListener firstListener;
    RecordingListener secondListener;
    auto first = std::make_unique<FakeBrowserDir>();
    auto createdFirst = create(kFakeBrowser, "http://127.0.0.1/", ImageConfig{64, 48}, firstListener, plainOptions());
    ASSERT_EQ(createdFirst.is_error, 0);
    Browser held = std::move(createdFirst.browser);
    {
        FakeBrowserDir second;
        auto createdSecond =
            create(kFakeBrowser, "http://127.0.0.1/", ImageConfig{64, 48}, secondListener, plainOptions());
        ASSERT_EQ(createdSecond.is_error, 0);
        held = std::move(createdSecond.browser);
        EXPECT_EQ(first->terminations(), 1);
        EXPECT_EQ(second.terminations(), 0);
        secondListener.browser = &held;
        held.run();
    }
}

struct DeathCase {
    char const* name;
    json script;
    char const* stopOn;  // the listener stops the run once a call starts so; "" never
    std::vector<std::string> calls;
};

class ProgramDeathTest : public ::testing::TestWithParam<DeathCase> {};

TEST_P(ProgramDeathTest, RunEndsWhenTheProgramGoesAway) {
    FakeBrowserDir fake(GetParam().script);
    LogCapture logs;
    RecordingListener listener;
    listener.stopOn = GetParam().stopOn;
    runBrowser(kFakeBrowser, "http://127.0.0.1/", listener, plainOptions());

    EXPECT_EQ(listener.calls, GetParam().calls);
    EXPECT_TRUE(logs.contains("Sending pipe error: "));
    // Unasked, it says how it ended; asked to close, its end is no news.
    bool const unasked = GetParam().calls.back() != "started";
    EXPECT_EQ(logs.contains("The browser program that went away ended with exit status 0"), unasked);
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, ProgramDeathTest,
    ::testing::Values(
        // Gone before it took the page: the start ends all the same, and the page with it, unmeasured.
        DeathCase{"DiesBeforeTakingThePage", {{"exitOn", "Target.createTarget"}}, "", {"started", "failed 1"}},
        DeathCase{
            "DiesWhileOpeningThePage",
            {{"exitOn", "Page.navigate"}, {"tail", R"({"method":"Runtime.bindingCalled","sessionId":"S1","params":{)"}},
            "started",
            {"started"}},
        // Nobody asked the run to end, so the page the caller waits for has failed,
        // unmeasured: the program went, not the page.
        DeathCase{"DiesWhileLoadingThePage", {{"exitOn", "Page.navigate"}}, "", {"started", "failed 1"}},
        DeathCase{"DiesInsteadOfClosing", {{"exitOn", "Browser.close"}}, "started", {"started"}}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pageloom::test
