#pragma once

#include <cstdint>

class ApplicationController;
class ControllerFrontEnd;

// The end of a test (37xxx): the finished page makes way, the result goes to
// the history and the results pages, the upload failure is told. Returns false
// when the event belongs to an interrupted test: it then counts as not handled.
bool handleResultsEvent(ApplicationController& controller, ControllerFrontEnd& frontEnd, std::uint32_t code);

// A test part the service disabled: the current results page hides its share and compare tabs.
void hideResultsShareAndCompare();
