// Ending the program where the user's answer leaves nothing to go on with.
#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the process at once with status 0: nothing is saved and nothing else closes first.
[[noreturn]] inline void endProgramAtOnce() {
    std::fflush(nullptr);
    std::_Exit(0);
}
