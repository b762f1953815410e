#include "test_manager/speed/setup/connection_id.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/util/random.h"

namespace korvi::speed {
namespace {

TEST(ConnectionId, EveryCharacterComesFromTheAlphabet) {
    for (int draw = 0; draw < 1000; ++draw) {
        auto const id = generateConnectionId();
        for (char c : id)
            ASSERT_NE(util::kAlphanumeric.find(c), std::string_view::npos) << std::string(connectionIdText(id));
    }
}

// 62^8 identifiers: a repeat among a few thousand, or a character position that
// never varies, would mean the draws are not independent.
TEST(ConnectionId, DrawsFromSeveralThreadsAtOnceAreIndependent) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<ConnectionId>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kPerThread; ++i)
                drawn[static_cast<std::size_t>(t)].push_back(generateConnectionId());
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::set<std::string> distinct;
    std::vector<std::set<char>> perPosition(8);
    for (auto const& ids : drawn) {
        for (auto const& id : ids) {
            distinct.emplace(connectionIdText(id));
            for (std::size_t p = 0; p < id.size(); ++p)
                perPosition[p].insert(id[p]);
        }
    }
    EXPECT_EQ(distinct.size(), std::size_t{kThreads * kPerThread});
    // With 8000 draws every one of the 62 characters shows up in each position.
    for (auto const& seen : perPosition)
        EXPECT_EQ(seen.size(), util::kAlphanumeric.size());
}

// Characters from the first four bytes' worth of the range (a-d under a plain
// modulo of a byte) would turn up about 5/4 as often as the others.
TEST(ConnectionId, CharactersAreDrawnWithoutModuloBias) {
    std::vector<int> counts(util::kAlphanumeric.size(), 0);
    constexpr int kDraws = 20000;
    for (int draw = 0; draw < kDraws; ++draw)
        for (char c : generateConnectionId())
            ++counts[util::kAlphanumeric.find(c)];
    long low = 0;
    long high = 0;
    for (std::size_t i = 0; i < counts.size(); ++i)
        (i < 4 ? low : high) += counts[i];
    double const lowMean = static_cast<double>(low) / 4;
    double const highMean = static_cast<double>(high) / static_cast<double>(counts.size() - 4);
    // About 2580 each; a bias would put the first four near 3200.
    EXPECT_LT(lowMean / highMean, 1.1);
    EXPECT_GT(lowMean / highMean, 0.9);
}

}  // namespace
}  // namespace korvi::speed
