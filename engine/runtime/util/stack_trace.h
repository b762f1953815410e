#pragma once

namespace korvi::utils {

// Prints the current call stack, one frame a line, to the standard output stream.
void printStackTrace();

}  // namespace korvi::utils
