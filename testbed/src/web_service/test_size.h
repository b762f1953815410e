// How much the browse and streaming tests the service configures cover.
#pragma once

namespace korvi::testbed {

enum class TestSize {
    Short,  // 2 pages and 2 resolutions: the project's tests stay quick
    Full,   // 5 pages and 3 resolutions: as many as the result page's analyses show
};

}  // namespace korvi::testbed
