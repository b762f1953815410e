#pragma once

namespace korvi::util {

// Prints the current call stack, one frame a line, to the standard output stream.
void printStackTrace();

}  // namespace korvi::util
