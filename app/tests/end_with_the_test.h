#pragma once

#include <csignal>

#include <sys/prctl.h>

// For a child process, between fork and exec: the child is sent SIGTERM once the
// test program ends, however it ends, CTest's time-out included, so that what
// the child started is not left running after it.
inline void endWithTheTest() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}
