// Whole lines to stdout, which carries only the ready line(s) and control answers.
#pragma once

#include <string_view>

namespace korvi::testbed {

void writeStdoutLine(std::string_view line);

}  // namespace korvi::testbed
