#include "web_service/authentication/token_timing.h"

#include <gtest/gtest.h>

namespace korvi::web_service {
namespace {

using namespace std::chrono_literals;

struct DelayCase {
    std::int64_t expirationTime;
    std::int64_t safetyInterval;
    std::int64_t now;
    std::chrono::milliseconds delay;
};

TEST(TokenTiming, RenewalStartsSafetyIntervalBeforeExpiryAndNeverWraps) {
    std::int64_t const now = 1'700'000'000;
    DelayCase const cases[] = {
        {now + 3600, 300, now, 3300s},  // a fresh token of an hour
        {now + 301, 300, now, 1s},
        {now + 300, 300, now, 0ms},   // received right at the start of its window
        {now + 100, 300, now, 0ms},   // remaining time below the safety interval
        {now - 5000, 300, now, 0ms},  // long expired
        {0, 0, now, 0ms},             // a stored row of zeros
    };
    for (auto const& c : cases)
        EXPECT_EQ(renewalDelay(c.expirationTime, c.safetyInterval, c.now), c.delay)
            << c.expirationTime << " " << c.safetyInterval << " " << c.now;
}

TEST(TokenTiming, RetryPeriodIsTheIntervalInMillisecondsAndAtLeastASecond) {
    EXPECT_EQ(retryPeriod(60), 60s);
    EXPECT_EQ(retryPeriod(1), 1s);
    EXPECT_EQ(retryPeriod(0), 1s);
    EXPECT_EQ(retryPeriod(-5), 1s);
}

}  // namespace
}  // namespace korvi::web_service
