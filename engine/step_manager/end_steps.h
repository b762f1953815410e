#pragma once

#include "model/test/test_model.h"
#include "step_manager/plain_step.h"

namespace korvi::step_manager {

// The speed part ran to its end: in progress becomes OK; a status that an
// interruption set stays.
void closeSpeedPart(model::TestModel& test);

// The test has reached its end: in progress becomes OK for the test as a whole,
// while a part or sample still in progress never finished and is recorded as
// aborted, since a result may not carry an unfinished status.
void closeTest(model::TestModel& test);

// Marks the speed part finished after its last measurement. Engine thread only.
class SpeedEndStep final : public PlainStep<15, TestPhase::Speed> {
public:
    using PlainStep::PlainStep;

    Task<StepResult> process() override;
};

// Where every test ends, however it went: closes the test's statuses and takes
// the end snapshots of the network and the location for the result. Engine
// thread only.
class TestEndStep final : public PlainStep<36, TestPhase::Finishing> {
public:
    using PlainStep::PlainStep;

    Task<StepResult> process() override;
};

}  // namespace korvi::step_manager
