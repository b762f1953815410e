#pragma once

#include <cstdint>
#include <string_view>

namespace korvi::async {

// Why a wait on an asynchronous context ended.
enum class ResumeReason : std::int32_t {
    Finished = 0,
    Cancelled = 1,
    TimedOut = 2,
    Error = 3,
    OtherReason = 4,
};

std::string_view resumeReasonName(ResumeReason reason);

}  // namespace korvi::async
