#pragma once

#include "controller/engine_event_table.h"

// The speed test and server pool events: each is turned into calls on the
// speed page, its server list, the top bar and the front overlay.
EngineEventTable speedEventTable();
