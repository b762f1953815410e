// The content transform against a direct OpenSSL computation: counters, carries
// and ranges that start inside a block.

#include "database/content_cipher.h"

#include <gtest/gtest.h>

#include "database/tests/byte_pattern.h"
#include "database/tests/reference_cipher.h"

namespace korvi::database {
namespace {

using testing::Block;
using testing::pattern;
using testing::referenceCipher;

Block baseFrom(std::uint64_t low, std::uint64_t high) {
    Block base;
    for (std::size_t i = 0; i < 8; ++i) {
        base[i] = static_cast<std::uint8_t>(low >> (8 * i));
        base[8 + i] = static_cast<std::uint8_t>(high >> (8 * i));
    }
    return base;
}

struct CounterCase {
    std::uint64_t low;
    std::uint64_t high;
    std::uint64_t index;
    std::uint64_t expectedLow;
    std::uint64_t expectedHigh;
};

class CounterBlockTest : public ::testing::TestWithParam<CounterCase> {};

TEST_P(CounterBlockTest, AddsTheIndexAsA128BitLittleEndianNumber) {
    auto const& c = GetParam();
    EXPECT_EQ(counterBlock(baseFrom(c.low, c.high), c.index), baseFrom(c.expectedLow, c.expectedHigh));
}

INSTANTIATE_TEST_SUITE_P(Cases, CounterBlockTest,
                         ::testing::Values(CounterCase{5, 9, 0, 5, 9}, CounterCase{5, 9, 3, 8, 9},
                                           CounterCase{~0ULL, 4, 1, 0, 5},        // carry into the high half
                                           CounterCase{~0ULL - 1, 4, 3, 1, 5},    // carry with a remainder
                                           CounterCase{~0ULL, ~0ULL, 1, 0, 0}));  // wraps modulo 2^128

struct RangeCase {
    std::uint64_t offset;
    std::size_t size;
};

class CipherContentTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CipherContentTest, MatchesTheKeystreamOfEachBlocksOwnCounter) {
    auto const& c = GetParam();
    auto const base = baseFrom(0xfffffffffffffffeULL, 0x0123456789abcdefULL);
    auto const plain = pattern(c.size, 7);
    auto bytes = plain;
    ASSERT_TRUE(cipherContent(base, c.offset, bytes));
    EXPECT_EQ(bytes, referenceCipher(base, c.offset, plain));
    ASSERT_TRUE(cipherContent(base, c.offset, bytes));
    EXPECT_EQ(bytes, plain);
}

INSTANTIATE_TEST_SUITE_P(Ranges, CipherContentTest,
                         ::testing::Values(RangeCase{0, 16}, RangeCase{0, 1}, RangeCase{4096, 4096}, RangeCase{24, 8},
                                           RangeCase{24, 24}, RangeCase{16, 16}, RangeCase{5, 3}, RangeCase{31, 50}));

TEST(CipherContent, ReadsBackAnyPartOfAWrittenRangeAtItsOwnOffset) {
    // SQLite reads single fields of what it wrote whole (journal headers, the change
    // counter at offset 24); those reads must give back what was written.
    auto const base = baseFrom(0xffffffffffffffffULL, 42);
    auto const plain = pattern(512, 7);
    auto stored = plain;
    ASSERT_TRUE(cipherContent(base, 0, stored));
    for (std::uint64_t const start : {8u, 12u, 20u, 24u, 100u, 509u}) {
        std::vector<std::uint8_t> field(stored.begin() + static_cast<std::ptrdiff_t>(start),
                                        stored.begin() + static_cast<std::ptrdiff_t>(start + 3));
        ASSERT_TRUE(cipherContent(base, start, field));
        EXPECT_EQ(field,
                  std::vector<std::uint8_t>(plain.begin() + static_cast<std::ptrdiff_t>(start),
                                            plain.begin() + static_cast<std::ptrdiff_t>(start + 3)))
            << "at offset " << start;
    }
}

TEST(CipherContent, EmptyRangeIsLeftAlone) {
    std::vector<std::uint8_t> none;
    EXPECT_TRUE(cipherContent(baseFrom(1, 2), 24, none));
}

}  // namespace
}  // namespace korvi::database
