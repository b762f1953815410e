#include "web_service/retry_backoff.h"

#include <algorithm>

namespace korvi::web_service {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kFirstWait = 2s;
constexpr std::chrono::milliseconds kLongestWait = 30s;

}  // namespace

std::chrono::milliseconds retryBackoff(unsigned failures) {
    if (failures == 0)
        return 0ms;
    // Past a few doublings the bound holds anyway; the shift stays far from overflowing.
    unsigned const doublings = std::min(failures - 1, 8u);
    return std::min(kFirstWait * (1 << doublings), kLongestWait);
}

}  // namespace korvi::web_service
