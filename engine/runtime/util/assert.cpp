#include "runtime/util/assert.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <boost/stacktrace.hpp>

namespace korvi::util {

void assertionFailed(char const* file, int line, char const* condition, char const* what) noexcept {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, what, condition);
    std::fflush(stderr);
    // Symbolising may itself fail in a broken process; the line above is out already.
    try {
        std::cerr << boost::stacktrace::stacktrace() << std::flush;
    } catch (...) {}
    std::abort();
}

}  // namespace korvi::util
