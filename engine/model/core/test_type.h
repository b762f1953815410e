#pragma once

#include <cstdint>

namespace korvi {

// Kind of a test; 0 stands for no test. Records store any code they are given.
enum class TestType : std::int32_t {
    speedDownload = 1,
    speedUpload = 2,
    speedLatency = 3,
    speed = 4,
    browse = 5,
    streaming = 6,
    full = 7,
    speedDownloadFile = 8,
    speedUploadFile = 9,
};

}  // namespace korvi
