#pragma once

#include <vector>

#include "model/test/test_samples.h"

// The sums over the window of a bitrate sample list that ends at one index:
// that sample and up to 15 before it.
struct SampleWindow {
    double rateSum = 0;
    double durationSum = 0;
};

SampleWindow sampleWindow(std::vector<korvi::TestBitrateSample> const& samples, std::size_t index);
// The first index of the window that ends at index.
std::size_t sampleWindowStart(std::size_t index);
