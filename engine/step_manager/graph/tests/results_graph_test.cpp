// The results steps as the step graph of a whole test runs them: the last-result
// event closes every test exactly once, published by the preparation step when the
// series sends nothing.

#include <gtest/gtest.h>

#include "step_manager/graph/tests/runner_fixture.h"

namespace korvi::results {
namespace {

using namespace std::chrono_literals;
using EP = events::EventPosition;

class ResultsGraphTest : public testing::Test, protected step_manager::test::RunnerFixture {};

TEST_F(ResultsGraphTest, LastResultIsAnnouncedOnceWithOrWithoutSending) {
    struct Case {
        bool doNotSend;
        std::vector<EP> closing;
    };
    // No web service in this engine: a series that sends fails its send.
    for (auto const& c : {Case{true, {EP::KorviEventTestResultsPrepare, EP::KorviEventTestLastResultReady}},
                          Case{false,
                               {EP::KorviEventTestResultsPrepare, EP::KorviEventTestResultsSend,
                                EP::KorviEventTestResultsError, EP::KorviEventTestLastResultReady}}}) {
        SCOPED_TRACE(c.doNotSend);
        recorder.positions.clear();
        engine.lastResult.reset();
        options.dontSendResult = c.doNotSend;
        options.scenarioRunId = "series";
        auto runner = makeRunner(step_manager::test::configOfType(TestType::speedLatency));
        auto run = runner->run();
        lastTimer(500ms).timeout();
        ASSERT_TRUE(run.isReady());

        std::vector<EP> closing;
        for (auto position : recorder.positions)
            if (std::ranges::count(std::vector{EP::KorviEventTestResultsPrepare, EP::KorviEventTestResultsSend,
                                               EP::KorviEventTestResultsError, EP::KorviEventTestLastResultReady,
                                               EP::KorviEventTestResultsReady},
                                   position))
                closing.push_back(position);
        EXPECT_EQ(closing, c.closing);
        ASSERT_TRUE(engine.lastResult);
        EXPECT_EQ(engine.lastResult->scenarioRunId, "series");
        EXPECT_EQ(engine.lastResult->globalStatus, StatusType::ok);
    }
}

}  // namespace
}  // namespace korvi::results
