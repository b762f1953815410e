// The first steps of a streaming test run one after another on the stand-in, as a
// step graph chains them, up to the resolution loop.

#include "step_manager/placeholder_step.h"
#include "test_manager/stream/fetch/stream_fetch_step.h"
#include "test_manager/stream/fetch/stream_get_config_step.h"
#include "test_manager/stream/fetch/stream_route_steps.h"
#include "test_manager/stream/fetch/tests/stream_step_fixture.h"

namespace korvi::stream {
namespace {

using Names = std::vector<std::string>;

class StreamPartTest : public test::StreamStepTest {
protected:
    // Steps 22 to 29 as a streaming test registers them, and the resolution loop
    // ending the run.
    step_manager::LoopOutcome runPart() {
        add<StreamGetConfigStep>(25, streamRun, &component(), false, std::function<void()>(),
                                 StreamTestKind::StreamOnly);
        add<StreamFetchSelectStep>(0, streamRun);
        add<StreamFetchStep>(0, streamRun, &component());
        add<StreamAnalyzeStep>(0, streamRun);
        add<StreamFetchMpdStep>(0, streamRun, &component());
        add<StreamAnalyzeMpdStep>(0);
        add<step_manager::PlaceholderStep<32, step_manager::TestPhase::Stream>>(0, "StreamSetConfigStep", StepType{0});
        auto outcome = m_loop.run(manager->run());
        EXPECT_TRUE(outcome) << "the part did not end";
        return outcome.value_or(step_manager::LoopOutcome::Failed);
    }
};

TEST_F(StreamPartTest, PageWithAManifestGoesThroughTheManifestStepsToTheResolutionLoop) {
    engine.test->config.metadata = "stream:page:dash";

    EXPECT_EQ(runPart(), step_manager::LoopOutcome::Ended);

    // The selection step leaves no event of its own between the configuration and the fetch.
    EXPECT_EQ(
        eventNames(),
        (Names{"KorviEventTestStreamGetConfig", "KorviEventTestStreamGetConfigReady", "KorviEventTestStreamFetch",
               "KorviEventTestStreamFetchReady", "KorviEventTestStreamAnalyze", "KorviEventTestStreamAnalyzeReady",
               "KorviEventTestStreamFetchMpd", "KorviEventTestStreamFetchMpdReady", "KorviEventTestStreamAnalyzeMpd",
               "KorviEventTestStreamAnalyzeMpdReady"}));
    EXPECT_EQ(streamRun.resolutionStreams.size(), 2u);
    EXPECT_EQ(engine.test->config.stream.resolutions, (std::vector<std::uint16_t>{240, 360}));
}

TEST_F(StreamPartTest, PageWithoutAManifestGoesStraightToTheResolutionLoop) {
    EXPECT_EQ(runPart(), step_manager::LoopOutcome::Ended);
    EXPECT_EQ(
        eventNames(),
        (Names{"KorviEventTestStreamGetConfig", "KorviEventTestStreamGetConfigReady", "KorviEventTestStreamFetch",
               "KorviEventTestStreamFetchReady", "KorviEventTestStreamAnalyze", "KorviEventTestStreamAnalyzeReady"}));
    EXPECT_EQ(streamRun.resolutionStreams.size(), 2u);
}

}  // namespace
}  // namespace korvi::stream
