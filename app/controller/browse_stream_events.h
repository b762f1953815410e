#pragma once

#include "controller/engine_event_table.h"

// The browse and streaming test events: the browse and streaming pages follow
// the running test from the engine's snapshot.
EngineEventTable browseStreamEventTable();
