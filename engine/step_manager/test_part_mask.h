#pragma once

#include <cstdint>

#include "model/core/test_type.h"

namespace korvi::step_manager {

// The parts of one test, one bit each.
using TestPartMask = std::uint32_t;

namespace test_part {
inline constexpr TestPartMask kDownload = 1;
inline constexpr TestPartMask kUpload = 2;
inline constexpr TestPartMask kLatency = 4;
inline constexpr TestPartMask kBrowse = 8;
inline constexpr TestPartMask kStream = 16;
inline constexpr TestPartMask kDownloadFile = 32;
inline constexpr TestPartMask kUploadFile = 64;
// A group is present when the mask has any of its bits.
inline constexpr TestPartMask kSpeedGroup = kDownload | kUpload | kLatency | kDownloadFile | kUploadFile;
inline constexpr TestPartMask kDownloadGroup = kDownload | kDownloadFile;
inline constexpr TestPartMask kUploadGroup = kUpload | kUploadFile;
}  // namespace test_part

// The parts of a test of this type; none for a type outside 1 to 9.
TestPartMask testPartMask(TestType type);

inline bool hasPart(TestPartMask mask, TestPartMask group) {
    return (mask & group) != 0;
}

}  // namespace korvi::step_manager
