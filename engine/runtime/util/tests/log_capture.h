#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvi::util::testing {

// Installs a host log callback that records every line, for one test's lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    std::vector<std::pair<int, std::string>> lines() const;
};

}  // namespace korvi::util::testing
