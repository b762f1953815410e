#pragma once

#include <string>

#include "test_manager/speed/transfer/outcome.h"

namespace korvi::speed::transfer {

// An outcome as the tests compare it: how the phase ended, or the kind of error it failed with.
inline std::string outcomeName(Outcome const& outcome) {
    if (!outcome)
        return std::string(kindName(outcome.error().kind));
    return *outcome == Ending::Completed ? "completed" : "cancelled";
}

}  // namespace korvi::speed::transfer
