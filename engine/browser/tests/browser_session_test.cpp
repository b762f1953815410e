#include "browser/browser_session.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <unistd.h>

#include "browser/log.h"
#include "browser/module_path.h"
#include "browser/tests/fake_browser.h"
#include "browser/tests/stand_in_suite.h"
#include "browser/tests/trusted_home.h"
#include "browser/warm_up.h"
#include "runtime/async/await_with_timeout.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/util/tests/log_lines.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::browser {
namespace {

using namespace std::chrono_literals;
using korvi::test::CurrentLoop;
using test::FakeBrowser;

constexpr pageloom::ImageConfig kImage{64, 48};

// A listener with a session on the fake or a missing program.
struct Session {
    Session(CurrentLoop& loop, std::string program, AsyncContext* parent = nullptr)
        : listener(loop.loop().delegate(), parent, nullptr),
          session("http://127.0.0.1:9/", kImage, {}, std::move(program), listener, loop.loop().delegate(), parent) {}

    BrowserListenerBase listener;
    BrowserSession session;
};

TEST(BrowserSession, StartsOnItsThreadAndStopsOnRequest) {
    CurrentLoop loop;
    FakeBrowser fake;
    Session run(loop, FakeBrowser::program());
    EXPECT_EQ(loop.run(run.session.waitStarted()), 0);
    EXPECT_NE(run.listener.browser.load(), nullptr);
    EXPECT_EQ(loop.run(run.session.stop()), true);
    EXPECT_EQ(run.listener.browser.load(), nullptr);
    auto const methods = fake.methods();
    EXPECT_NE(std::ranges::find(methods, "Browser.close"), methods.end());
}

TEST(BrowserSession, AMissingProgramFailsTheStartWithOneLineAndStopsWithoutStoppingABrowser) {
    CurrentLoop loop;
    korvi::test::LogLines log(browserLog());
    Session run(loop, "/nonexistent/headless_shell");
    EXPECT_EQ(loop.run(run.session.waitStarted()), 3);
    EXPECT_EQ(loop.run(run.session.stop()), true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Failed to start browser (/nonexistent/headless_shell): 0"}));
}

TEST(BrowserSession, CancellingTheCallersContextEndsTheStartWaitWithCancelled) {
    CurrentLoop loop;
    FakeBrowser fake(nlohmann::json{{"silent", nlohmann::json::array({"Target.createTarget"})}});
    AsyncContext caller;
    Session run(loop, FakeBrowser::program(), &caller);
    auto started = run.session.waitStarted();
    caller.resume(ResumeReason::Cancelled);
    EXPECT_EQ(loop.run(std::move(started)), 1);
    // The program never answered the start but still answers the close.
    EXPECT_EQ(loop.run(run.session.stop()), true);
}

TEST(BrowserSession, ABoundedStopLeavesABrowserThatNeverAnswersAndItsThreadEndsWhenTheProgramDies) {
    CurrentLoop loop;
    FakeBrowser fake(nlohmann::json{{"silent", nlohmann::json::array({"Browser.close"})}, {"stayAfterClose", true}});
    auto run = std::make_shared<Session>(loop, FakeBrowser::program());
    ASSERT_EQ(loop.run(run->session.waitStarted()), 0);
    EXPECT_EQ(loop.run(run->session.stop(50ms)), false);
    run->session.abandon(run);
    // The thread is left with what it uses; it ends once its program has gone.
    FakeBrowser::killAll();
    EXPECT_TRUE(loop.runUntil([&] { return run->session.hasEnded(); }));
}

TEST(WarmUp, AMissingProgramEndsItWithThreeAndNoWarmUpLine) {
    CurrentLoop loop;
    korvi::test::LogLines log(browserLog());
    EXPECT_EQ(loop.run(warmUpBrowser("/nonexistent/headless_shell", nullptr)), 3);
    EXPECT_EQ(log.countStartingWith("Failed to start browser"), 1u);
    EXPECT_EQ(log.countStartingWith("browser warm up"), 0u);
}

TEST(WarmUp, APageThatFailsEndsItWithThreeAndAWarning) {
    CurrentLoop loop;
    korvi::test::LogLines log(browserLog());
    FakeBrowser fake(nlohmann::json{
        {"results", {{"Page.navigate", {{"frameId", "T1"}, {"loaderId", "L1"}, {"errorText", "net::ERR_FAILED"}}}}}});
    EXPECT_EQ(loop.run(warmUpBrowser(FakeBrowser::program(), nullptr)), 3);
    EXPECT_TRUE(log.contains("warning: browser warm up failed"));
    EXPECT_TRUE(log.contains("debug: warming up browser with url " + warmUpPageUrl() + "..."));
}

}  // namespace
}  // namespace korvi::browser

namespace korvi::browser {
namespace {

// Pages of the stand-in over HTTPS in a real browser: its certificate is trusted
// through the home's NSS database, and without that trust the page fails.
class HttpsPageTest : public test::StandInSuite {
protected:
    // The warm-up listener's page outcome for the page.
    int pageOutcome(std::string const& url) {
        CurrentLoop loop;
        WarmUpListener listener(loop.loop().delegate(), nullptr);
        BrowserSession session(url, {128, 128}, {}, findBrowserExecutable().value(), listener, loop.loop().delegate(),
                               nullptr);
        EXPECT_EQ(loop.run(session.waitStarted(), 30s), 0);
        auto const outcome = loop.run(utils::event_loop::awaitWithTimeout(&listener.pageSignal, 20000ms,
                                                                          &listener.pageSignal, ResumeReason::TimedOut),
                                      30s);
        EXPECT_EQ(loop.run(session.stop(), 30s), true);
        return outcome ? signalCode(*outcome) : -1;
    }
};

TEST_F(HttpsPageTest, TheStandInsCertificateIsTrustedOnlyThroughTheHomesDatabase) {
    std::string const url = s_bed->url(testbed::kHttps, "/browse/page");
    {
        test::TrustedHome home(s_bed->caFile());
        ASSERT_TRUE(home.ready());
        EXPECT_EQ(pageOutcome(url), 0);
    }
    {
        test::TrustedHome elsewhere(s_bed->caFile() + ".missing");
        EXPECT_EQ(pageOutcome(url), 3);
    }
}

}  // namespace
}  // namespace korvi::browser
