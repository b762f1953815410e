#pragma once

#include "controller/engine_event_table.h"

// The end of a test: the finished page makes way, the result goes to the
// history and the results pages, the upload failure is told. An event of an
// interrupted test is ignored.
EngineEventTable resultsEventTable();

// A test part the service disabled: the current results page hides its share and compare tabs.
void hideResultsShareAndCompare();
