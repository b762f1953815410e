// The control channel: one JSON command per line in, one JSON answer per line out.
#pragma once

#include <string>

namespace korvi::testbed {

class Testbed;

// Applies one command line to the stand-in and returns the answer line.
std::string handleControlLine(Testbed& testbed, std::string const& line);

}  // namespace korvi::testbed
