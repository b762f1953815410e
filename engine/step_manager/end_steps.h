#pragma once

#include "model/test/test_model.h"

namespace korvi::step_manager {

// The speed part ran to its end: in progress becomes OK; a status that an
// interruption set stays.
void closeSpeedPart(model::TestModel& test);

// The test has reached its end: in progress becomes OK for the test as a whole,
// while a part or sample still in progress never finished and is recorded as
// aborted, since a result may not carry an unfinished status.
void closeTest(model::TestModel& test);

}  // namespace korvi::step_manager
