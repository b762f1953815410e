#include "test_manager/speed/transfer/outcome.h"

namespace korvi::speed::transfer {

std::string outcomeName(Outcome const& outcome) {
    if (!outcome)
        return std::string(kindName(outcome.error().kind));
    return *outcome == Ending::Completed ? "completed" : "cancelled";
}

}  // namespace korvi::speed::transfer
