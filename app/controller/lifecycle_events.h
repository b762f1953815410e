#pragma once

#include "controller/engine_event_table.h"

// The engine's start, stop and critical error, and a test's start, interruption,
// disabling and end: the start-up sequence, the controller's test state and the
// notices that follow them.
EngineEventTable lifecycleEventTable();
