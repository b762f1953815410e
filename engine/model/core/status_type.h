#pragma once

#include <cstdint>

namespace korvi {

// Status of a test or of one of its parts. Records store any code they are given.
enum class StatusType : std::int32_t {
    inProgress = 1000,
    ok = 1001,
    cancelled = 1002,
    error = 1003,
    failed = 1004,
    timeout = 1005,
    networkDown = 1006,
    networkChanged = 1007,
    skipped = 1008,
    aborted = 1010,
    firstPaintTimeout = 1011,
    disabled = 1012,
};

}  // namespace korvi
